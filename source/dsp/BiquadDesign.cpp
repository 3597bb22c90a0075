/*
 * Turns a filter's type, frequency, Q, gain and sample rate into biquad coefficients normalised to
 * a0 = 1, and evaluates the magnitude those coefficients produce. designBiquad rejects bad input
 * and limits the frequency. It takes the framework's array designs for the low-pass, high-pass and
 * band-pass types and the cookbook formulas below for the other types. Every design passes through
 * normalise, which divides by a0 and gives nothing when any coefficient is not finite.
 */
#include "dsp/BiquadDesign.h"

#include "model/FilterType.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <complex>

namespace
{
// 2π in single precision, matching the float arithmetic of the cookbook formulas.
constexpr float twoPi = 6.2831855f;
constexpr float lowestDesignFrequency = 2.0f;
constexpr double highestDesignFraction = 0.499; // of the sample rate

// Stands in for a linear gain of 0 (-100 dB and below), whose square root would divide by zero.
const float smallestAmplitude = std::pow (10.0f, -100.0f / 40.0f);

using RawCoefficients = std::array<float, 6>; // b0, b1, b2, a0, a1, a2

// The check after the division catches overflow and NaN, for example from inputs too large for
// float. A design that fails it is refused rather than run.
std::optional<BiquadCoefficients> normalise (const RawCoefficients& raw) noexcept
{
    // Same arithmetic as the framework's coefficient constructor: multiply by 1 / a0.
    const float a0Inverse = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
    const BiquadCoefficients result { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse,
                                      raw[4] * a0Inverse, raw[5] * a0Inverse };

    for (const float c : { result.b0, result.b1, result.b2, result.a1, result.a2 })
        if (! std::isfinite (c))
            return std::nullopt;

    return result;
}

RawCoefficients designPeakOrShelf (int type, float frequency, float q, float linearGain,
                                   double sampleRate) noexcept
{
    // A is the square root of the linear gain, floored at 10^-2.5 ≈ 0.00316. A linear gain of 4
    // (about +12 dB) gives A = 2. A gain of 0 takes the floor, which keeps the alpha / A term
    // finite.
    const float A = std::max (std::sqrt (linearGain), smallestAmplitude);
    const float w0 = twoPi * frequency / static_cast<float> (sampleRate);
    const float c = std::cos (w0);
    const float s = std::sin (w0);

    // For the peak, alpha = sin(w0) / (2q). At w0 the cookbook peak's gain is A² = linearGain.
    if (type == FilterType::peak)
    {
        const float alpha = s / (2.0f * q);
        return {
            1.0f + alpha * A, -2.0f * c, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * c, 1.0f - alpha / A
        };
    }

    // k = sqrt(A) · sin(w0) / q, which is 2 · sqrt(A) · alpha. Every type that is neither peak nor
    // low shelf falls to the high-shelf formula at the end.
    const float k = std::sqrt (A) * s / q;

    if (type == FilterType::lowShelf)
        return { A * ((A + 1.0f) - (A - 1.0f) * c + k), 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c),
                 A * ((A + 1.0f) - (A - 1.0f) * c - k), (A + 1.0f) + (A - 1.0f) * c + k,
                 -2.0f * ((A - 1.0f) + (A + 1.0f) * c), (A + 1.0f) + (A - 1.0f) * c - k };

    return { A * ((A + 1.0f) + (A - 1.0f) * c + k), -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c),
             A * ((A + 1.0f) + (A - 1.0f) * c - k), (A + 1.0f) - (A - 1.0f) * c + k,
             2.0f * ((A - 1.0f) - (A + 1.0f) * c),  (A + 1.0f) - (A - 1.0f) * c - k };
}
} // namespace

float limitDesignFrequency (float frequency, double sampleRate) noexcept
{
    // At 48 kHz the highest frequency is 23952 Hz. A stored 1 Hz is designed at 2 Hz.
    const auto highest = static_cast<float> (sampleRate * highestDesignFraction);
    return std::min (std::max (frequency, lowestDesignFrequency), highest);
}

std::optional<BiquadCoefficients> designBiquad (const BiquadDesignInput& input) noexcept
{
    // The comparisons are written negated, as in ! (q > 0), so that NaN fails them too. A linear
    // gain of exactly 0 is accepted.
    if (! FilterType::isValid (input.type) || ! (input.sampleRate > 0.0) ||
        ! std::isfinite (input.frequency) || ! (input.q > 0.0f) || ! std::isfinite (input.q) ||
        ! (input.linearGain >= 0.0f) || ! std::isfinite (input.linearGain))
        return std::nullopt;

    const float frequency = limitDesignFrequency (input.frequency, input.sampleRate);
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    switch (input.type)
    {
        case FilterType::lowPass:
            return normalise (Designs::makeLowPass (input.sampleRate, frequency, input.q));
        case FilterType::highPass:
            return normalise (Designs::makeHighPass (input.sampleRate, frequency, input.q));
        case FilterType::bandPass:
            return normalise (Designs::makeBandPass (input.sampleRate, frequency, input.q));
        default:
            return normalise (
                designPeakOrShelf (input.type, frequency, input.q, input.linearGain, input.sampleRate));
    }
}

double BiquadCoefficients::getMagnitudeForFrequency (double frequency, double sampleRate) const noexcept
{
    // z1 = e^(-jω) with ω = 2πf / fs, and the magnitude is |b0 + b1 z1 + b2 z1²| / |1 + a1 z1 + a2
    // z1²|. At f = 0, z1 = 1, so the result is |b0 + b1 + b2| / |1 + a1 + a2|.
    const std::complex<double> z1 =
        std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto numerator =
        static_cast<double> (b0) + static_cast<double> (b1) * z1 + static_cast<double> (b2) * z2;
    const auto denominator = 1.0 + static_cast<double> (a1) * z1 + static_cast<double> (a2) * z2;
    return std::abs (numerator / denominator);
}
