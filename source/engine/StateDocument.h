#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the plug-in's state container: the framework's XML-in-binary format, unwrapped exactly as
// the framework does it. A state blob comes from outside, and the framework's XML parser can exhaust
// the stack on deep nesting, recurse without end on self-referencing entities and loop without end
// on some malformed tags; so only text that is well-formed at the level of its markup reaches it.
namespace StateDocument
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

// One linear pass over the markup: every tag, comment, processing instruction and CDATA section is
// closed, attribute values are quoted, there is no DTD, and elements nest no deeper than 32.
bool isSafeToParse (const juce::String& xmlText);
} // namespace StateDocument
