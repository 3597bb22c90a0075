#pragma once

#include "input/NumberReader.h"

#include <cmath>
#include <limits>
#include <string>

// What NumberReader must give for a text, checked against the framework's readers wherever those are
// defined and keep every digit. Shared by the number fuzzer and the replay of its corpus in the unit
// tests.
namespace numberOracle
{
inline bool isAsciiDigit (char c)
{
    return c >= '0' && c <= '9';
}

inline bool isAsciiSpace (char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Printable ASCII and ASCII whitespace only: the framework classifies other characters through the
// C library's locale.
inline bool isPlainAscii (const std::string& text)
{
    for (const char c : text)
        if (! isAsciiSpace (c) && (c < 0x20 || c > 0x7e))
            return false;
    return true;
}

// Whether the framework's decimal reader reads the text exactly and without overflow: at most 18
// digits after leading zeros (it drops the rest, counting fraction zeros), at most 8 exponent digits
// (more overflow its int) and an exponent from -308 to 309 (beyond, it gives 0 or inf at once).
inline bool frameworkReadsDoubleExactly (const std::string& text)
{
    if (! isPlainAscii (text))
        return false;

    std::size_t i = 0;
    const auto n = text.size();
    const auto at = [&] (std::size_t k) { return k < n ? text[k] : '\0'; };

    while (isAsciiSpace (at (i)))
        ++i;
    if (at (i) == '+' || at (i) == '-')
        ++i;

    int digits = 0;
    for (bool significant = false; isAsciiDigit (at (i)); ++i)
    {
        significant = significant || at (i) != '0';
        digits += significant ? 1 : 0;
    }
    if (at (i) == '.')
        for (++i; isAsciiDigit (at (i)); ++i)
            ++digits;

    if (digits > 18)
        return false;
    if (at (i) != 'e' && at (i) != 'E')
        return true;

    ++i;
    const bool negative = at (i) == '-';
    if (at (i) == '+' || negative)
        ++i;

    long exponent = 0;
    for (int exponentDigits = 0; isAsciiDigit (at (i)); ++i)
    {
        exponentDigits += exponent != 0 || at (i) != '0' ? 1 : 0;
        if (exponentDigits > 8)
            return false;
        exponent = exponent * 10 + (at (i) - '0');
    }
    exponent = negative ? -exponent : exponent;
    return exponent >= -308 && exponent <= 309;
}

// Whether the framework's integer reader (the C library's atoi) reads the text without overflow.
inline bool frameworkReadsIntExactly (const std::string& text)
{
    if (! isPlainAscii (text))
        return false;

    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace (text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    std::size_t digits = 0;
    while (i + digits < text.size() && isAsciiDigit (text[i + digits]))
        ++digits;
    return digits <= 9;
}

inline bool sameNumber (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}

// An empty string when NumberReader reads the text as it must, else what is wrong.
inline std::string check (const std::string& text)
{
    // Made as the XML parser makes attribute values: decoded, not copied byte for byte (the
    // framework's plain copy overruns its buffer on overlong UTF-8 sequences).
    const auto value = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    const double number = NumberReader::readDouble (value);
    const float single = NumberReader::readFloat (value);
    const int integer = NumberReader::readInt (value);

    if (frameworkReadsDoubleExactly (text) && ! sameNumber (number, value.getDoubleValue()))
        return "readDouble " + std::to_string (number) + ", framework " +
               std::to_string (value.getDoubleValue());

    const auto largest = static_cast<double> (std::numeric_limits<float>::max());
    const float infinity = std::numeric_limits<float>::infinity();
    const float expectedSingle =
        std::abs (number) > largest ? (number > 0 ? infinity : -infinity) : static_cast<float> (number);
    if (! sameNumber (single, expectedSingle))
        return "readFloat " + std::to_string (single) + " for " + std::to_string (number);

    if (frameworkReadsIntExactly (text) && integer != value.getIntValue())
        return "readInt " + std::to_string (integer) + ", framework " + std::to_string (value.getIntValue());

    return {};
}
} // namespace numberOracle
