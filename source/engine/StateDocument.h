#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the plug-in's state container: the framework's XML-in-binary format, unwrapped exactly as
// the framework does it, but refusing documents whose parsing could exhaust the stack (deep nesting,
// self-referencing entities), since a state blob comes from outside.
namespace StateDocument
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

// True when the text has no DTD and nests no deeper than any document this plug-in writes needs.
bool isSafeToParse (const juce::String& xmlText);
} // namespace StateDocument
