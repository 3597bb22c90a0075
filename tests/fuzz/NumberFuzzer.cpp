#include "FuzzerSupport.h"
#include "NumberOracle.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Any UTF-8 text as a number from outside: the reader must be free of undefined behaviour and read
// what numberOracle::check demands.
namespace
{
constexpr std::size_t maxInputBytes = 1 << 12;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::failOnMarker (data, size);
    const auto* text = reinterpret_cast<const char*> (data);
    if (size > maxInputBytes || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size)))
        return -1; // attribute values reach the reader as checked UTF-8

    const auto problem = numberOracle::check (std::string (text, size));
    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
