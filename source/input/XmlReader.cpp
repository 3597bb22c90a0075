/*
 * Turns UTF-8 XML text into the framework's element tree with one pointer that only moves forward
 * and never reads past the end of the text. Reader::document skips a byte order mark and the
 * prolog. Then element reads a start tag and its attributes, recurses through readContent and
 * readChild, and checks the end tag. Text runs collect raw bytes, with references decoded into
 * UTF-8, and become strings only when a run ends. The first mismatch returns nothing all the way
 * up, and elements built so far are freed by their owning pointers.
 */
#include "input/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The highest Unicode code point; character references above it are refused while their digits are
// still being read.
constexpr juce::uint32 lastCodePoint = 0x10ffff;

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes that end a name; no valid XML name holds one.
bool endsName (char c)
{
    // A zero byte ends a name as well, since strchr also matches the string's own terminator.
    return isSpace (c) || std::strchr ("=></?\"'&;", c) != nullptr;
}

// Refuses NUL, values past the last code point, and the surrogates D800 to DFFF, which UTF-8
// cannot encode; "&#xD800;" fails the document.
bool isCharacterReference (juce::uint32 code)
{
    return code != 0 && code <= lastCodePoint && (code < 0xd800 || code > 0xdfff);
}

void appendUtf8 (std::string& out, juce::uint32 code)
{
    char bytes[4];
    const auto length =
        juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (static_cast<juce::juce_wchar> (code));
    juce::CharPointer_UTF8 (bytes).write (static_cast<juce::juce_wchar> (code));
    out.append (bytes, length);
}

// The declaration names no encoding, or a UTF one: the text has been read as UTF-8.
bool namesUtfEncoding (const std::string& declaration)
{
    // Takes the text after the first "encoding" in any case, then after "=", then between the next
    // two double quotes, trimmed: ' version="1.0" encoding="UTF-8"' gives "UTF-8". Without an
    // encoding each step yields an empty string, which is accepted.
    const auto encoding = juce::String::fromUTF8 (declaration.data(), static_cast<int> (declaration.size()))
                              .fromFirstOccurrenceOf ("encoding", false, true)
                              .fromFirstOccurrenceOf ("=", false, false)
                              .fromFirstOccurrenceOf ("\"", false, false)
                              .upToFirstOccurrenceOf ("\"", false, false)
                              .trim();
    return encoding.isEmpty() || encoding.startsWithIgnoreCase ("utf-");
}

juce::String textOf (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

using Children = std::vector<std::unique_ptr<juce::XmlElement>>;

// Holds the read position p in the fixed range up to end. Each method moves p only over bytes it
// has accepted, and a false or null result is never recovered from.
class Reader
{
public:
    Reader (const char* text, std::size_t size)
        : p (text)
        , end (text + size)
    {
    }

    std::unique_ptr<juce::XmlElement> document()
    {
        if (startsWith ("\xef\xbb\xbf"))
            p += 3;

        // Text of white space alone fails here. A document type declaration fails one step later,
        // because element reads "!DOCTYPE" as a name and that is not a valid XML name.
        if (! skipProlog() || ! startsWith ("<"))
            return {};

        // The document element has depth 1 and each child one more, so with deepestNesting at 32
        // an element at depth 33 fails before its name is read.
        return element (1);
    }

private:
    const char* p;
    const char* const end;

    bool startsWith (const char* prefix) const
    {
        const auto length = std::strlen (prefix);
        return static_cast<std::size_t> (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    bool skip (const char* prefix)
    {
        if (! startsWith (prefix))
            return false;
        p += std::strlen (prefix);
        return true;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    // Moves past the next `terminator`; false when none follows.
    bool skipPast (const char* terminator)
    {
        const auto* found = std::search (p, end, terminator, terminator + std::strlen (terminator));
        if (found == end)
            return false;
        p = found + std::strlen (terminator);
        return true;
    }

    // White space, comments and processing instructions before the document element.
    bool skipProlog()
    {
        for (;;)
        {
            skipSpace();
            if (skip ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (skip ("<?"))
            {
                if (! skipProcessingInstruction())
                    return false;
            }
            else
                return true;
        }
    }

    bool skipProcessingInstruction()
    {
        const auto* target = p;
        while (p < end && ! endsName (*p))
            ++p;

        const std::string name (target, p);
        const auto* body = p;
        if (name.empty() || ! skipPast ("?>"))
            return false;

        return name != "xml" || namesUtfEncoding (std::string (body, p - 2));
    }

    bool readName (juce::String& name)
    {
        const auto* start = p;
        while (p < end && ! endsName (*p))
            ++p;

        name = juce::String::fromUTF8 (start, static_cast<int> (p - start));
        return juce::XmlElement::isValidXmlName (name);
    }

    // At '&': appends the character that the entity or character reference stands for.
    bool readReference (std::string& out)
    {
        static constexpr struct
        {
            const char* entity;
            char character;
        } predefined[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' },
        };

        // Each entity is matched with its "&" and ";", so "&amp" without the semicolon falls
        // through and fails below.
        for (const auto& entry : predefined)
            if (skip (entry.entity))
            {
                out += entry.character;
                return true;
            }

        // A bare "&" or any other named entity fails the document, so no declared entity is ever
        // expanded.
        if (! skip ("&#"))
            return false;

        const bool hexadecimal = skip ("x");
        juce::uint32 code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int digit =
                hexadecimal ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p))
                            : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0)
                return false;

            code = code * (hexadecimal ? 16u : 10u) + static_cast<juce::uint32> (digit);
            // Checking after every digit keeps code at most 0x10FFFF before the next
            // multiplication, so it cannot overflow; "&#x110000;" fails at its last digit.
            if (code > lastCodePoint)
                return false;
        }

        // "&#;" fails for want of digits and "&#0;" because it is NUL, while "&#65;" appends "A".
        if (! skip (";") || digits == 0 || ! isCharacterReference (code))
            return false;

        appendUtf8 (out, code);
        return true;
    }

    bool readQuotedValue (juce::String& value)
    {
        // The value ends only at the same kind of quote, so the other kind is kept as a plain
        // character. References are decoded, and other bytes, line ends included, are copied
        // unchanged.
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const char quote = *p++;
        std::string bytes;

        while (p < end && *p != quote)
        {
            if (*p != '&')
                bytes += *p++;
            else if (! readReference (bytes))
                return false;
        }

        if (p == end)
            return false;

        ++p;
        value = textOf (bytes);
        return true;
    }

    // The attributes up to the end of the start tag; `isEmpty` tells whether it ended with "/>".
    bool readAttributes (juce::XmlElement& element, bool& isEmpty)
    {
        // count is the number of attributes already read, so the check below refuses the 33rd
        // before reading its name.
        for (int count = 0;; ++count)
        {
            skipSpace();
            isEmpty = skip ("/>");
            if (isEmpty || skip (">"))
                return true;

            juce::String name, value;
            if (count == XmlReader::mostAttributes || ! readName (name))
                return false;

            skipSpace();
            if (! skip ("="))
                return false;
            skipSpace();

            if (! readQuotedValue (value))
                return false;

            // A repeated name is still read and counted, but its value is dropped and the first
            // one stays.
            if (! element.hasAttribute (name))
                element.setAttribute (juce::Identifier (name), value);
        }
    }

    // A run of text becomes a text element unless it is white space alone.
    static void endText (std::string& text, Children& children)
    {
        // Called before each child, CDATA section and end tag, so text between them becomes
        // separate text elements in document order.
        const auto content = textOf (text);
        if (content.containsNonWhitespaceChars())
            children.emplace_back (juce::XmlElement::createTextElement (content));
        text.clear();
    }

    bool readCData (Children& children)
    {
        const auto* start = p;
        if (! skipPast ("]]>"))
            return false;

        // p - 3 leaves out "]]>". The bytes are kept without decoding, and even an empty section
        // becomes a text element.
        children.emplace_back (juce::XmlElement::createTextElement (
            juce::String::fromUTF8 (start, static_cast<int> (p - 3 - start))));
        return true;
    }

    // The element's children up to its end tag; stops at the "</" that begins it.
    bool readContent (Children& children, int depth)
    {
        std::string text;

        while (p < end)
        {
            if (*p == '&')
            {
                if (! readReference (text))
                    return false;
            }
            else if (*p == '\r')
            {
                text += '\n';
                if (++p < end && *p == '\n')
                    ++p;
            }
            else if (*p != '<')
                text += *p++;
            else if (skip ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                endText (text, children);
                return true;
            }
            else
            {
                endText (text, children);
                // Any other "<", such as "<?" or "<!DOCTYPE", goes to readChild and fails at its
                // name.
                if (skip ("<![CDATA[") ? ! readCData (children) : ! readChild (children, depth))
                    return false;
            }
        }

        return false;
    }

    bool readChild (Children& children, int depth)
    {
        auto child = element (depth + 1);
        if (child == nullptr)
            return false;

        children.push_back (std::move (child));
        return true;
    }

    // At the '<' of a start tag: the element, through its end tag.
    std::unique_ptr<juce::XmlElement> element (int depth)
    {
        ++p;
        const auto* nameStart = p;
        juce::String tag;
        bool isEmpty = false;

        if (depth > XmlReader::deepestNesting || ! readName (tag))
            return {};

        const std::string name (nameStart, p);
        auto result = std::make_unique<juce::XmlElement> (tag);

        if (! readAttributes (*result, isEmpty))
            return {};

        if (isEmpty)
            return result;

        // Children stay owned here until the end tag matches, so a failure frees them along with
        // result.
        Children children;
        if (! readContent (children, depth) || ! skip ("</") || ! skip (name.c_str()))
            return {};

        // White space may come before ">": for an element a, "</a >" closes it, while "</ab>"
        // fails here, at the b.
        skipSpace();
        if (! skip (">"))
            return {};

        // Prepending from the last keeps adding children linear in their number.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            result->prependChildElement (child->release());

        return result;
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> XmlReader::parse (const char* text, std::size_t size)
{
    if (text == nullptr)
        return {};

    return Reader (text, size).document();
}
