/*
 * Checks the reader behind StateDocument::parseUtf8 against juce's own writer and parser. A tree
 * written by juce in three layouts must read back equivalent both to itself and to what
 * juce::parseXML makes of the same bytes. One table of accepted inputs is checked by writing each
 * result back on one line. Another table of inputs, including nesting and attribute counts one
 * past XmlReader's limits, must each give null. The limits come from XmlReader's constants, so the
 * edge cases move with them.
 */
#include "input/XmlReader.h"
#include "input/StateDocument.h"
#include "support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the size explicitly rather than relying on a terminator, so bytes after a zero byte still
// reach the reader, as TextEndsAtAZeroByte needs.
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return StateDocument::parseUtf8 (text.data(), static_cast<int> (text.size()));
}

// Concatenates part the given number of times; zero or a negative count gives an empty string.
std::string repeated (const std::string& part, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += part;
    return result;
}

// Strings the framework writes escaped: markup characters, line ends, a control character, characters
// beyond ASCII. A text's carriage returns are written as they are and read as line ends, as XML says.
const juce::String awkwardText =
    juce::String::fromUTF8 ("a&b<c>d\"e'f\ng\th\x01i \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5");
// Used only as an attribute value, since a text element holding a carriage return would read back
// as a line feed and fail the equivalence checks.
const juce::String awkwardAttribute = awkwardText + "\r\n";

// Documents as the framework writes them read back into the same tree, and into what the framework's
// own parser makes of them.
TEST (XmlReader, ReadsWhatTheFrameworkWrites)
{
    // 23 children: even ones hold the awkward text, odd ones a plain one, and each gets an
    // attribute from 0.1 * i, so escaped and plain content alternate.
    juce::XmlElement root ("ZorPRESET");
    for (int i = 0; i < 23; ++i)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("ID", "band" + juce::String (i));
        child->setAttribute ("ValueFloat", 0.1 * i);
        child->setAttribute ("Odd", awkwardAttribute);
        child->addTextElement (i % 2 == 0 ? awkwardText : juce::String ("Band 1 Freq"));
    }
    // No attributes and no children, so the writer emits a self-closing tag.
    root.createNewChildElement ("Empty");

    const auto format = juce::XmlElement::TextFormat();
    // A wrap length of 10 splits each element's attributes over several lines, adding line ends
    // and indentation between them.
    auto wrapped = format;
    wrapped.lineWrapLength = 10;
    for (const auto& text : { root.toString (format.singleLine().withoutHeader()), root.toString (format),
                              root.toString (wrapped) })
    {
        const auto bytes = text.toStdString();
        const auto read = parse (bytes);
        ASSERT_NE (read, nullptr) << bytes;
        // False means attribute order counts, so the reader must keep attributes in document
        // order.
        EXPECT_TRUE (read->isEquivalentTo (&root, false)) << bytes;

        // The reader must agree with juce's parser on the same bytes, not only with the tree the
        // bytes came from.
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr);
        EXPECT_TRUE (read->isEquivalentTo (framework.get(), false)) << bytes;
    }
}

TEST (XmlReader, AcceptedDocuments)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* expected; // the tree, as the framework writes it on one line
    };
    // Exactly deepestNesting levels, the most allowed; RefusedDocuments uses one more.
    const std::string deepest =
        repeated ("<a>", XmlReader::deepestNesting) + repeated ("</a>", XmlReader::deepestNesting);
    // Distinct names x0, x1 and so on, so no attribute is dropped as a repeat and the count is
    // exactly mostAttributes.
    std::string mostAttributes = "<a";
    for (int i = 0; i < XmlReader::mostAttributes; ++i)
        mostAttributes += " x" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    mostAttributes += "/>";

    // Expected trees show the rules: CR LF and a lone CR in text both become LF, a comment joins
    // the texts around it, CDATA keeps CR LF, and of two attributes with one name the first is
    // kept.
    const Case cases[] = {
        { "prolog and epilog",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><?pi x?> <r/> trailing <junk",
          "<r/>" },
        { "text across a comment, line ends", "<r>a\r\nb<!-- x -->c\rd</r>", "<r>a\nbc\nd</r>" },
        { "white space alone is no text", "<r>  \r\n<a/>\t</r>", "<r><a/></r>" },
        { "CDATA kept as it is", "<r><![CDATA[<&>\r\n]]></r>", "<r>&lt;&amp;&gt;\r\n</r>" },
        { "references", "<r a='&quot;&apos;&#65;&#x42;&#x1F3B5;'>&lt;&amp;&gt;</r>",
          "<r a=\"&quot;'AB&#127925;\">&lt;&amp;&gt;</r>" },
        { "quotes of either kind, space around =", "<r a = 'x\"' b=\"y'\"/>", "<r a=\"x&quot;\" b=\"y'\"/>" },
        { "the first of repeated attributes", "<r a=\"1\" a=\"2\"/>", "<r a=\"1\"/>" },
        { "end tag with space", "<r><a></a ></r >", "<r><a/></r>" },
        { "the deepest nesting", deepest, nullptr },
        { "the most attributes", mostAttributes, nullptr },
    };

    const auto oneLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = parse (c.text);
        ASSERT_NE (read, nullptr);
        // The limit cases only have to parse; their trees are too large to spell out.
        if (c.expected != nullptr)
        {
            EXPECT_EQ (read->toString (oneLine), juce::String::fromUTF8 (c.expected));
        }
    }
}

// Texts the framework's parser loops on, asserts on or reads past markup for, and texts that are no
// well-formed document: all refused.
TEST (XmlReader, RefusedDocuments)
{
    const std::string tooDeep =
        repeated ("<a>", XmlReader::deepestNesting + 1) + repeated ("</a>", XmlReader::deepestNesting + 1);
    std::string tooManyAttributes = "<a";
    // The <= gives mostAttributes + 1 attributes, one past the limit.
    for (int i = 0; i <= XmlReader::mostAttributes; ++i)
        tooManyAttributes += " x" + std::to_string (i) + "=\"\"";
    tooManyAttributes += "/>";

    const std::pair<const char*, std::string> cases[] = {
        { "an entity that is not declared", "<r>&x;</r>" },
        { "an ampersand alone", "<r>a & b</r>" },
        { "an unknown entity hiding markup", "<r><a>&x</a><?p?>y;</a></r>" },
        { "an entity in an attribute, reaching past the quote", "<r a=\"&x\"/><b c=\";\"/>" },
        { "a character reference to NUL", "<r>&#0;</r>" },
        { "a character reference to a surrogate", "<r>&#xD800;</r>" },
        { "a character reference beyond Unicode", "<r>&#x110000;</r>" },
        { "a character reference without digits", "<r>&#;&#x;</r>" },
        { "a character reference without its end", "<r>&#65</r>" },
        { "a document type", "<!DOCTYPE r [<!ENTITY a \"b\">]><r>&a;</r>" },
        { "a processing instruction in an element", "<r><?p x?>text</r>" },
        { "markup declaration in an element", "<r><!ELEMENT x></r>" },
        { "a comment closed in its own opening", "<r><!--><a b=\"--><?p?>x\"/></r>" },
        { "a comment never closed", "<r><!-- </r>" },
        { "CDATA never closed", "<r><![CDATA[x</r>" },
        { "CDATA outside the element", "<![CDATA[x]]><r/>" },
        { "an end tag of another name", "<r><a></b></r>" },
        { "an end tag of a longer name", "<r><a></ab></r>" },
        { "an element never closed", "<r><a/>" },
        { "text before the element", "x<r/>" },
        { "nothing", "" },
        { "white space alone", " \r\n" },
        { "a name the framework refuses", "<1r/>" },
        { "an attribute name the framework refuses", "<r 1a=\"x\"/>" },
        { "a tag with no name", "< r/>" },
        { "an unquoted attribute", "<r a=1/>" },
        { "an attribute without a value", "<r a/>" },
        { "an attribute never closed", "<r a=\"x/>" },
        { "a declaration of another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>" },
        { "a processing instruction never closed", "<?xml version=\"1.0\"<r/>" },
        { "nested too deep", tooDeep },
        { "too many attributes", tooManyAttributes },
        { "bytes that are not UTF-8", "<r a=\"\xff\"/>" },
        { "the framework's parser loops on this",
          test::contentOf (
              juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile ("settings/found-settings-hang.xml")) },
    };

    for (const auto& [name, text] : cases)
        EXPECT_EQ (parse (text), nullptr) << name;
}

// The framework's strings end at a zero byte: what follows one is never read.
TEST (XmlReader, TextEndsAtAZeroByte)
{
    // Seven bytes: a whole document, a zero byte, then a byte that is not UTF-8 and an open tag;
    // only the document before the zero is read.
    const std::string text ("<r/>\0\xff<", 7);
    EXPECT_NE (parse (text), nullptr);
    // Here the zero falls inside the element, so the text ends before the end tag and the element
    // is never closed.
    EXPECT_EQ (parse (std::string ("<r>\0</r>", 8)), nullptr);
}
} // namespace
