#pragma once

#include <cstddef>
#include <optional>

// The two parts of a state the VST3 client hands over: the plug-in's own state, then the trailer the
// framework's VST3 client appends when it saves. The trailer, from its end backwards: the 15 bytes
// "JUCEPrivateData" (no NUL), the length L of the private data (8 bytes, little-endian), the private
// data itself (L bytes: a value tree "JUCEPrivateData" holding one property "Bypass", a bool), and 8
// zero bytes that come right after the plug-in's state.
//
// The trailer is read without trusting any of it: no byte outside the given ones is ever read, and the
// private data is read only when it has exactly that shape.
namespace Vst3StateTrailer
{
struct Parts
{
    // The plug-in's own state is the first `stateSize` bytes; never more than were given.
    std::size_t stateSize = 0;

    // The host's bypass the trailer stored; nothing when the state has no trailer, when its private
    // data is not exactly the shape above, or when its length does not fit in front of it.
    std::optional<bool> bypass;
};

// Splits `size` bytes at `data`. Without the marker at their end, they are all the plug-in's state. With
// the marker but a length that leaves no room for the private data and the zero bytes (a damaged
// project), the state is every byte before the length field: the plug-in's reader ignores what follows
// its own document, so the user's values still load, without the bypass.
Parts split (const void* data, std::size_t size) noexcept;
} // namespace Vst3StateTrailer
