#pragma once

#include <juce_core/juce_core.h>

// Numbers in text that comes from outside the program: a host's saved state, the settings file, the
// text a host gives for a parameter value. For a well-formed number the result is what the
// framework's own readers give, except where they drop digits (after the 18th, or below 1e-308):
// there it is the exactly rounded value, which as a float is the same. For any other text the result
// is still defined: exponents and digit runs of any length saturate instead of overflowing.
namespace NumberReader
{
// The decimal number at the start of `text` after any whitespace: an optional sign, then "inf" or
// "nan" in any case, or digits with at most one point and an optional exponent ("e", an optional
// sign, digits). Text after the number is ignored and text without one reads as 0. A magnitude
// beyond what a double holds reads as +-inf, one below its smallest step as +-0.
double readDouble (const juce::String& text) noexcept;

// readDouble, with magnitudes beyond what a float holds read as +-inf.
float readFloat (const juce::String& text) noexcept;

// The decimal integer at the start of `text` after any whitespace: an optional sign, then digits.
// Text after the digits is ignored, text without digits reads as 0, and values beyond an int's range
// saturate at its limits.
int readInt (const juce::String& text) noexcept;
} // namespace NumberReader
