#pragma once

#include "dsp/BiquadDesign.h"
#include "dsp/StereoFrame.h"

// A transposed-direct-form-II biquad over the four lanes of a vector. An EQ stage has one set of
// coefficients for the left and right lanes; the engine's pipeline packs two stages into one. Per
// lane it performs exactly the arithmetic of the framework's second-order IIR filter, so each
// channel's output is identical to a scalar filter's.
class StereoBiquad
{
public:
    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        b0 = splat (c.b0);
        b1 = splat (c.b1);
        b2 = splat (c.b2);
        a1 = splat (c.a1);
        a2 = splat (c.a2);
    }

    void reset() noexcept
    {
        state1 = StereoFrame {};
        state2 = StereoFrame {};
    }

    StereoFrame process (StereoFrame input) noexcept
    {
        const StereoFrame output = (b0 * input) + state1;
        state1 = (b1 * input) - (a1 * output) + state2;
        state2 = (b2 * input) - (a2 * output);
        return output;
    }

private:
    template <int, bool>
    friend class StagePipeline;

    StereoFrame b0 = splat (1.0f), b1 {}, b2 {}, a1 {}, a2 {};
    StereoFrame state1 {}, state2 {};
};
