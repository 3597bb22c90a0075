#pragma once

#include <cmath>

// The axes shared by the grid, the analyzer and the EQ curve: ten octaves from 20 Hz (x = 0) to
// 20480 Hz (x = width); EQ gain +24 dB (top) to -24 dB (bottom); analyzer level 0 dB (top) to -72 dB.
namespace DisplayAxes
{
inline float frequencyToX (float frequency, float width) noexcept
{
    return width * std::log (frequency / 20.0f) / std::log (2.0f) / 10.0f;
}

inline float xToFrequency (float x, float width) noexcept
{
    return 20.0f * std::pow (2.0f, 10.0f * x / width);
}

inline float gainToY (float decibels, float height) noexcept
{
    return height * (24.0f - decibels) / 48.0f;
}

inline float yToGain (float y, float height) noexcept
{
    return 24.0f - 48.0f * y / height;
}

inline float levelToY (float decibels, float height) noexcept
{
    return height * (-decibels) / 72.0f;
}
} // namespace DisplayAxes
