#include "input/NumberReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace
{
using Text = juce::String::CharPointerType;

// Digits kept for the conversion: more than the 767 significant digits the exactly rounded reading of
// any double can depend on. Further integer digits only scale the number; further fraction digits
// are dropped.
constexpr std::size_t maxSignificantDigits = 800;

// Decimal orders of magnitude beyond which no double is left: the largest is about 1.8e308, the
// smallest step about 4.9e-324.
constexpr std::int64_t highestOrder = 310;
constexpr std::int64_t lowestOrder = -324;

// Exponent digits stop counting here; any exponent this large saturates the result anyway.
constexpr std::int64_t exponentCap = 1'000'000'000;

constexpr double infinity = std::numeric_limits<double>::infinity();

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Whether the text starts with the three lower-case letters of `word`, in any case.
bool startsWithWord (Text p, const char* word)
{
    for (int i = 0; i < 3; ++i, ++p)
        if ((*p | 0x20) != static_cast<juce::juce_wchar> (word[i]))
            return false;

    return true;
}

// Reads an optional sign and moves past it; true for a minus.
bool readSign (Text& p)
{
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    return negative;
}

// The value of an exponent part ("e", an optional sign, digits) at p, or 0 when there is none.
std::int64_t readExponent (Text p)
{
    if (*p != 'e' && *p != 'E')
        return 0;

    ++p;
    const bool negative = readSign (p);
    std::int64_t exponent = 0;

    for (; isDigit (*p); ++p)
        exponent = std::min (exponent * 10 + static_cast<std::int64_t> (*p - '0'), exponentCap);

    return negative ? -exponent : exponent;
}

// The significant digits of a number (no leading zeros), with the power of ten they are scaled by.
struct Decimal
{
    std::array<char, maxSignificantDigits + 32> text {};
    std::size_t digits = 0;
    std::int64_t exponent = 0;
    bool found = false;

    void add (juce::juce_wchar digit, bool afterPoint)
    {
        found = true;

        if (digits == 0 && digit == '0')
            exponent -= afterPoint ? 1 : 0;
        else if (digits < maxSignificantDigits)
        {
            text[digits++] = static_cast<char> (digit);
            exponent -= afterPoint ? 1 : 0;
        }
        else if (! afterPoint)
            ++exponent;
    }

    // The magnitude, from a standard conversion of a token of bounded length.
    double magnitude() const
    {
        if (digits == 0)
            return 0.0;

        const auto order = static_cast<std::int64_t> (digits) + exponent;
        if (order > highestOrder)
            return infinity;
        if (order < lowestOrder)
            return 0.0;

        auto token = text;
        auto* end = token.data() + digits;
        *end++ = 'e';
        end = std::to_chars (end, token.data() + token.size(), exponent).ptr;

        double value = 0.0;
        if (std::from_chars (token.data(), end, value).ec == std::errc::result_out_of_range)
            return order > 0 ? infinity : 0.0;

        return value;
    }
};
} // namespace

double NumberReader::readDouble (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = readSign (p);

    if (startsWithWord (p, "inf"))
        return negative ? -infinity : infinity;
    if (startsWithWord (p, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    Decimal decimal;
    for (; isDigit (*p); ++p)
        decimal.add (*p, false);

    if (*p == '.')
        for (++p; isDigit (*p); ++p)
            decimal.add (*p, true);

    if (! decimal.found)
        return 0.0;

    decimal.exponent += readExponent (p);
    const double magnitude = decimal.magnitude();
    return negative ? -magnitude : magnitude;
}

float NumberReader::readFloat (const juce::String& text) noexcept
{
    const double value = readDouble (text);
    if (std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();

    return static_cast<float> (value);
}

int NumberReader::readInt (const juce::String& text) noexcept
{
    constexpr auto largest = static_cast<std::int64_t> (std::numeric_limits<int>::max());
    constexpr auto smallest = static_cast<std::int64_t> (std::numeric_limits<int>::min());

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = readSign (p);
    std::int64_t value = 0;

    for (; isDigit (*p); ++p)
        value = std::min (value * 10 + static_cast<std::int64_t> (*p - '0'), -smallest);

    return static_cast<int> (std::clamp (negative ? -value : value, smallest, largest));
}
