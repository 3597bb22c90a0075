#include "input/Lv2StateText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
constexpr int bitsPerCharacter = 6;

// The size written before the dot: plain decimal digits, no sign, within what a state's size can be.
bool readSize (const char* first, const char* last, std::uint64_t& value)
{
    constexpr std::uint64_t largest = static_cast<std::uint64_t> (std::numeric_limits<int>::max());
    if (first == last)
        return false;

    value = 0;
    for (const char* c = first; c != last; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t> (*c - '0');
        if (value > largest)
            return false;
    }
    return true;
}
} // namespace

bool Lv2StateText::decode (const char* text, std::size_t size, juce::MemoryBlock& state)
{
    if (text == nullptr)
        return false;

    const char* const end = std::find (text, text + size, '\0');
    if (std::any_of (text, end, [] (char c) { return static_cast<unsigned char> (c) >= 0x80; }))
        return false;

    const char* const dot = std::find (text, end, '.');
    std::uint64_t stateSize = 0;
    if (dot == end || ! readSize (text, dot, stateSize))
        return false;

    // Each character after the dot carries six bits; the framework writes just enough of them.
    const auto characters = static_cast<std::uint64_t> (end - dot - 1);
    if (stateSize * 8 > characters * bitsPerCharacter)
        return false;

    return state.fromBase64Encoding (juce::String (text, static_cast<std::size_t> (end - text)));
}
