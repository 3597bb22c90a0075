#pragma once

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

inline float masterGainDecibels (float v) noexcept
{
    return v * 24.0f - 12.0f;
}
inline float normalisedMasterGain (float decibels) noexcept
{
    return (decibels + 12.0f) / 24.0f;
}

inline float frequencyHertz (float v) noexcept
{
    return v * 19980.0f + 20.0f;
}
inline float normalisedFrequency (float hertz) noexcept
{
    return (hertz - 20.0f) / 19980.0f;
}

inline float bandGainDecibels (float v) noexcept
{
    return v * 48.0f - 24.0f;
}
inline float normalisedBandGain (float decibels) noexcept
{
    return (decibels + 24.0f) / 48.0f;
}

inline float qValue (float v) noexcept
{
    return v * 9.9f + 0.1f;
}
inline float normalisedQ (float q) noexcept
{
    return (q - 0.1f) / 9.9f;
}

inline int typeCode (float v) noexcept
{
    return truncateToInt (v + v);
}
inline float normalisedType (int type) noexcept
{
    return static_cast<float> (type) * 0.5f;
}

constexpr int numPreampRows = 8;

// Rows outside the preamp table are limited to its ends.
inline int preampRow (float v) noexcept
{
    return std::clamp (truncateToInt (v * 8.0f), 0, numPreampRows - 1);
}
inline float normalisedPreampRow (int row) noexcept
{
    return static_cast<float> (row) * 0.125f;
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
