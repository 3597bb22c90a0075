#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reads the small XML documents that come from outside (a host's saved state, the settings file) into
// the framework's element tree, without the framework's own parser: that one loops without end, exhausts
// the stack or asserts on some malformed texts, and follows entity declarations.
//
// One pass over the bytes, no backtracking: the time is linear in the size of the text. What it accepts
// is the markup the framework writes and any well-formed document of the same shape:
// - before the document element: white space, comments and processing instructions (an XML declaration
//   may only name a UTF encoding); no document type declaration; a leading byte order mark is skipped;
// - elements nested no deeper than `deepestNesting`, each with at most `mostAttributes` attributes,
//   closed by an end tag of the same name or written empty; names are valid XML names;
// - attribute values in single or double quotes; text, comments and CDATA sections inside elements;
// - the five predefined entities and character references to any character but NUL.
// Whatever follows the document element is ignored, as the framework's parser does. Text is stored as
// the framework's parser stores it: line ends as "\n", text of white space alone dropped, CDATA kept as
// it is. Of repeated attributes the first is kept.
namespace XmlReader
{
constexpr int deepestNesting = 32;
constexpr int mostAttributes = 32;

// The document element of `size` bytes of UTF-8 text, or nothing when the text is not such a document.
// The caller has checked that the bytes are valid UTF-8.
std::unique_ptr<juce::XmlElement> parse (const char* text, std::size_t size);
} // namespace XmlReader
