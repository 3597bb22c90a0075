#include "FuzzerSupport.h"
#include "screens/ZorHtmlTextEdit.h"

#include <cstddef>
#include <cstdint>

// Any UTF-8 text given to the HTML view must parse without a crash, a sanitizer report or a failed
// assertion, and leave character positions that fit the text.
namespace
{
constexpr std::size_t maxInputBytes = 1 << 16;
ZorHtmlTextEdit* view = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    view = new ZorHtmlTextEdit(); // lives as long as the framework
    view->setSize (400, 300);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::failOnMarker (data, size);
    const auto* text = reinterpret_cast<const char*> (data);
    if (size > maxInputBytes || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return -1; // the program only ever shows its own pages, which are UTF-8

    view->clear (true);
    view->appendHtml (juce::String::fromUTF8 (text, (int) size));

    const auto length = view->editor->getTotalNumChars();
    for (const auto& link : view->getLinks())
        if (link.range.getStart() < 0 || link.range.getEnd() > length)
            std::abort();

    return 0;
}
