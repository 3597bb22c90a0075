#include "input/Vst3StateTrailer.h"

#include <cstdint>
#include <string_view>

namespace
{
constexpr std::string_view marker { "JUCEPrivateData" };
constexpr std::string_view treeType { "JUCEPrivateData" };
constexpr std::string_view bypassProperty { "Bypass" };
constexpr std::size_t int64Size = 8;

// The value tree's codes for a bool's value.
constexpr unsigned char boolTrue = 2;
constexpr unsigned char boolFalse = 3;

// Reads a value tree's binary form front to back and never past its end; every read that does not
// find what it expects fails, and all later reads fail too.
class Cursor
{
public:
    Cursor (const unsigned char* start, std::size_t size) noexcept
        : next (start)
        , left (size)
    {
    }

    // A NUL-terminated string that equals `expected`.
    bool string (std::string_view expected) noexcept
    {
        if (! ok || left < expected.size() + 1 ||
            std::string_view (reinterpret_cast<const char*> (next), expected.size()) != expected ||
            next[expected.size()] != 0)
            return fail();
        advance (expected.size() + 1);
        return true;
    }

    // A compressed int (a count byte of at most 4, then that many little-endian bytes; bit 7 of the
    // count byte makes it negative) that equals `expected`.
    bool compressedInt (std::uint32_t expected) noexcept
    {
        if (! ok || left < 1)
            return fail();
        const auto count = static_cast<std::size_t> (next[0]);
        if (count > 4 || left < count + 1)
            return fail();
        std::uint32_t value = 0;
        for (std::size_t i = count; i > 0; --i)
            value = (value << 8) | next[i];
        advance (count + 1);
        return value == expected || fail();
    }

    std::optional<unsigned char> byte() noexcept
    {
        if (! ok || left < 1)
        {
            fail();
            return std::nullopt;
        }
        const auto value = next[0];
        advance (1);
        return value;
    }

    bool atEnd() const noexcept { return ok && left == 0; }

private:
    void advance (std::size_t count) noexcept
    {
        next += count;
        left -= count;
    }

    bool fail() noexcept
    {
        ok = false;
        return false;
    }

    const unsigned char* next;
    std::size_t left;
    bool ok = true;
};

// The bypass in private data of exactly the framework's shape: the tree's type, one property "Bypass"
// holding a bool (a value of one byte: its code), no children, nothing after.
std::optional<bool> readBypass (const unsigned char* data, std::size_t size) noexcept
{
    Cursor cursor (data, size);
    const bool header = cursor.string (treeType) && cursor.compressedInt (1) &&
                        cursor.string (bypassProperty) && cursor.compressedInt (1);
    const auto code = header ? cursor.byte() : std::nullopt;
    if (! code.has_value() || (*code != boolTrue && *code != boolFalse) || ! cursor.compressedInt (0) ||
        ! cursor.atEnd())
        return std::nullopt;
    return *code == boolTrue;
}

std::uint64_t readLittleEndian64 (const unsigned char* bytes) noexcept
{
    std::uint64_t value = 0;
    for (std::size_t i = int64Size; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}
} // namespace

namespace Vst3StateTrailer
{
Parts split (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < marker.size() + int64Size ||
        std::string_view (reinterpret_cast<const char*> (bytes + size - marker.size()), marker.size()) !=
            marker)
        return { bytes == nullptr ? 0 : size, std::nullopt };

    // Every byte in front of the length field; the private data and the zero bytes must fit in there.
    const auto front = size - marker.size() - int64Size;
    const auto length = readLittleEndian64 (bytes + front);
    if (front < int64Size || length > front - int64Size)
        return { front, std::nullopt };

    const auto privateStart = front - static_cast<std::size_t> (length);
    return { privateStart - int64Size, readBypass (bytes + privateStart, static_cast<std::size_t> (length)) };
}
} // namespace Vst3StateTrailer
