#include "StateDocument.h"

namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
constexpr int deepestNesting = 32;
} // namespace

bool StateDocument::isSafeToParse (const juce::String& xmlText)
{
    if (xmlText.containsIgnoreCase ("<!DOCTYPE") || xmlText.containsIgnoreCase ("<!ENTITY"))
        return false;

    // An upper bound on the element depth the parser will reach: every "<" that may open an element
    // counts one level down, every "</" or "/>" one level up.
    int depth = 0;
    juce::juce_wchar previous = 0;

    for (auto p = xmlText.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (previous == '<' && c != '/' && c != '?' && c != '!')
        {
            if (++depth > deepestNesting)
                return false;
        }
        else if ((previous == '<' && c == '/') || (previous == '/' && c == '>'))
        {
            --depth;
        }

        previous = c;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> StateDocument::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength =
        static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (textLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const int length = juce::jmin (sizeInBytes - 8, textLength);

    // A document this plug-in writes is UTF-8; other bytes are not decoded at all.
    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, length);

    if (! isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}
