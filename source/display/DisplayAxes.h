#pragma once

#include "dsp/AnalyzerFeed.h"
#include "model/ParameterConversion.h"

#include <cmath>

// The axes shared by the grid, the analyzer and the EQ curve: ten octaves from the lowest band
// frequency, 20 Hz (x = 0), to 20480 Hz (x = width); the band gain range, +24 dB (top) to -24 dB
// (bottom); the analyzer's span, 0 dB (top) to -72 dB.
namespace DisplayAxes
{
inline constexpr float lowestFrequency = ParameterConversion::frequencyRange.toReal (0.0f);
inline constexpr float octaves = 10.0f;
inline constexpr float topGain = ParameterConversion::bandGainRange.toReal (1.0f);
inline constexpr float gainSpan = ParameterConversion::bandGainRange.scale;

inline float frequencyToX (float frequency, float width) noexcept
{
    return width * std::log (frequency / lowestFrequency) / std::log (2.0f) / octaves;
}

inline float xToFrequency (float x, float width) noexcept
{
    return lowestFrequency * std::pow (2.0f, octaves * x / width);
}

inline float gainToY (float decibels, float height) noexcept
{
    return height * (topGain - decibels) / gainSpan;
}

inline float yToGain (float y, float height) noexcept
{
    return topGain - gainSpan * y / height;
}

inline float levelToY (float decibels, float height) noexcept
{
    return height * (-decibels) / AnalyzerFeed::spanDecibels;
}
} // namespace DisplayAxes
