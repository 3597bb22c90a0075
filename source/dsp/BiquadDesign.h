#pragma once

#include <optional>

// One second-order section, normalised so that a0 = 1 (y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2).
struct BiquadCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;

    // Magnitude of the response at a frequency, evaluated in double precision.
    double getMagnitudeForFrequency (double frequency, double sampleRate) const noexcept;
};

struct BiquadDesignInput
{
    int type;          // FilterType code
    float frequency;   // Hz, as stored; limited to the designable range here
    float q;           // > 0
    float linearGain;  // amplitude factor; 0 stands for -100 dB and below
    double sampleRate; // Hz
};

// Designs the section for a filter type: the peaking and shelving equalizer designs of the audio-EQ
// cookbook in single precision, and the framework's low-pass, high-pass and band-pass designs.
// Gives nothing for an unknown type code or when the inputs make no finite design.
// Never allocates, so it may run on any thread.
std::optional<BiquadCoefficients> designBiquad (const BiquadDesignInput& input) noexcept;

// The frequency a design actually uses: at least 2 Hz, and just below half the sample rate, where
// the designs would otherwise turn unstable.
float limitDesignFrequency (float frequency, double sampleRate) noexcept;
