#include "input/StateDocument.h"

#include "input/XmlReader.h"

#include <cstring>

namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
} // namespace

std::unique_ptr<juce::XmlElement> StateDocument::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength =
        static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (textLength <= 0)
        return {};

    return parseUtf8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, textLength));
}

std::unique_ptr<juce::XmlElement> StateDocument::parseUtf8 (const char* text, int sizeInBytes)
{
    if (text == nullptr || sizeInBytes <= 0)
        return {};

    // The framework's strings end at a zero byte, and so does a document read into one.
    const auto size = static_cast<int> (::strnlen (text, static_cast<size_t> (sizeInBytes)));

    // A document this program writes is UTF-8; other bytes are not decoded at all.
    if (! juce::CharPointer_UTF8::isValidString (text, size))
        return {};

    return XmlReader::parse (text, static_cast<size_t> (size));
}
