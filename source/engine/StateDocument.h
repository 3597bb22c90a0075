#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading XML documents that come from outside: the plug-in's state container (the framework's
// XML-in-binary format, unwrapped exactly as the framework does it) and the settings file. The
// framework's XML parser can exhaust the stack on deep nesting, recurse without end on
// self-referencing entities and loop without end on some malformed tags; so only text that is
// well-formed at the level of its markup reaches it.
namespace StateDocument
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

// The document in `sizeInBytes` bytes of UTF-8 text, or nothing when the bytes are not UTF-8 or the
// markup fails isSafeToParse.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* text, int sizeInBytes);

// One linear pass over the markup: every tag, comment, processing instruction and CDATA section is
// closed, names are valid XML names, attribute values are quoted, there is no DTD, processing
// instructions stand outside the elements, an XML declaration names no encoding but UTF, and
// elements nest no deeper than 32.
bool isSafeToParse (const juce::String& xmlText);
} // namespace StateDocument
