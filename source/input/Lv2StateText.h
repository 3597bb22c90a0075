#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The text an LV2 host hands back as the plug-in's saved state: the state's size in bytes, a dot, then
// the state in the framework's base64 form ("1876.xyz..."), as the framework's LV2 client writes it.
// The framework's own decoder sizes its block from that number as given: a damaged or hostile "-1."
// asks for every byte the address space has, a large one for gigabytes. Here the number must be
// plain digits and no larger than the text after the dot can hold.
namespace Lv2StateText
{
// Decodes `size` bytes at `text` (ending early at a zero byte) into `state`; false, with `state` left
// alone, when the text is not ASCII, has no dot, or its size does not fit the text.
bool decode (const char* text, std::size_t size, juce::MemoryBlock& state);
} // namespace Lv2StateText
