#pragma once

#include "model/PreampTable.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Conversions between the host's normalised values and real units, in single precision.
namespace ParameterConversion
{
constexpr float silenceDecibels = -100.0f;

// Gains above this would overflow the designs and the output; it mirrors the -100 dB floor.
constexpr float loudestDecibels = 100.0f;

constexpr float lowestQ = 0.01f;

inline float amplitudeFromDecibels (float decibels) noexcept
{
    if (decibels <= silenceDecibels)
        return 0.0f;

    return std::pow (10.0f, std::min (decibels, loudestDecibels) * 0.05f);
}

// Truncation toward zero that saturates instead of overflowing for values beyond the int range.
inline int truncateToInt (float value) noexcept
{
    if (! (value > static_cast<float> (INT_MIN)))
        return INT_MIN;
    if (! (value < static_cast<float> (INT_MAX)))
        return INT_MAX;
    return static_cast<int> (value);
}

// A parameter whose real value is linear in the host's normalised value.
struct LinearRange
{
    float scale;
    float offset;

    constexpr float toReal (float v) const noexcept { return v * scale + offset; }
    constexpr float toNormalised (float real) const noexcept { return (real - offset) / scale; }
};

constexpr LinearRange masterGainRange { 24.0f, -12.0f };  // dB
constexpr LinearRange frequencyRange { 19980.0f, 20.0f }; // Hz
constexpr LinearRange bandGainRange { 48.0f, -24.0f };    // dB
constexpr LinearRange qRange { 9.9f, 0.1f };

inline int typeCode (float v) noexcept
{
    return truncateToInt (v + v);
}
inline float normalisedType (int type) noexcept
{
    return static_cast<float> (type) * 0.5f;
}

constexpr int numPreampRows = static_cast<int> (preampIRs.size());

// Rows outside the preamp table are limited to its ends.
inline int preampRow (float v) noexcept
{
    return std::clamp (truncateToInt (v * static_cast<float> (numPreampRows)), 0, numPreampRows - 1);
}
inline float normalisedPreampRow (int row) noexcept
{
    return static_cast<float> (row) * (1.0f / static_cast<float> (numPreampRows));
}

inline bool switchOn (float v) noexcept
{
    return v > 0.0f;
}
inline float normalisedSwitch (bool on) noexcept
{
    return on ? 1.0f : 0.0f;
}
} // namespace ParameterConversion
