#include "StateDocument.h"

#include <cstring>

namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
constexpr int deepestNesting = 32;

using Text = juce::String::CharPointerType;

bool isNameCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

// Moves past the next occurrence of `terminator`; false when there is none.
bool skipPast (Text& p, const char* terminator)
{
    const int index = p.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;

    p += index + static_cast<int> (std::strlen (terminator));
    return true;
}

// Past a name as the framework's parser reads it; false unless it is also a name the framework
// accepts for an element or an attribute (it asserts so when it makes one).
bool skipName (Text& p)
{
    const auto start = p;
    while (isNameCharacter (*p))
        ++p;

    return juce::XmlElement::isValidXmlName (juce::String (start, p));
}

// Past the '?' of a processing instruction. The XML declaration may only name a UTF encoding: the
// text has been read as UTF-8 (the framework's parser asserts so).
bool skipProcessingInstruction (Text& p)
{
    const int length = p.indexOf (juce::CharPointer_ASCII ("?>"));
    if (length < 0)
        return false;

    const juce::String instruction (p, static_cast<size_t> (length));
    p += length + 2;

    if (! instruction.startsWith ("?xml"))
        return true;

    const auto encoding = instruction.fromFirstOccurrenceOf ("encoding", false, true)
                              .fromFirstOccurrenceOf ("=", false, false)
                              .fromFirstOccurrenceOf ("\"", false, false)
                              .upToFirstOccurrenceOf ("\"", false, false)
                              .trim();
    return encoding.isEmpty() || encoding.startsWithIgnoreCase ("utf-");
}

// Past the '<' of a start tag: the name, quoted attributes, then ">" or "/>".
bool skipStartTag (Text& p, bool& selfClosing)
{
    if (! skipName (p))
        return false;

    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (*p == '>')
        {
            ++p;
            selfClosing = false;
            return true;
        }

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            selfClosing = true;
            return true;
        }

        if (! skipName (p))
            return false;

        p.incrementToEndOfWhitespace();
        if (*p != '=')
            return false;
        ++p;
        p.incrementToEndOfWhitespace();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        const int end = p.indexOf (quote);
        if (end < 0)
            return false;
        p += end + 1;
    }
}
} // namespace

bool StateDocument::isSafeToParse (const juce::String& xmlText)
{
    int depth = 0;

    for (auto p = xmlText.getCharPointer(); ! p.isEmpty();)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;
        bool closed = true;
        bool selfClosing = false;

        // Processing instructions stand outside the elements: inside one, the framework's parser can
        // loop without end on them.
        if (*p == '?')
            closed = depth == 0 && skipProcessingInstruction (p);
        else if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            closed = skipPast (p, "-->");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            closed = depth > 0 && skipPast (p, "]]>");
        else if (*p == '!')
            return false; // a document type declaration, or other markup that is not ours
        else if (*p == '/')
        {
            ++p;
            closed = skipName (p) && skipPast (p, ">") && --depth >= 0;
        }
        else
        {
            closed = skipStartTag (p, selfClosing);
            if (closed && ! selfClosing && ++depth > deepestNesting)
                return false;
        }

        if (! closed)
            return false;
    }

    return depth == 0;
}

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
    // A document this program writes is UTF-8; other bytes are not decoded at all.
    if (text == nullptr || sizeInBytes <= 0 || ! juce::CharPointer_UTF8::isValidString (text, sizeInBytes))
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, sizeInBytes);

    if (! isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}
