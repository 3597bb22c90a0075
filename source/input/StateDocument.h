#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading XML documents that come from outside: the plug-in's state container (the framework's
// XML-in-binary format, unwrapped exactly as the framework does it) and the settings file. The text
// is read by `XmlReader`, never by the framework's own parser.
namespace StateDocument
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

// The document in `sizeInBytes` bytes of UTF-8 text, which ends early at a zero byte; nothing when the
// bytes are not UTF-8 or not a document `XmlReader` accepts.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* text, int sizeInBytes);
} // namespace StateDocument
