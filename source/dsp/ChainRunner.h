#pragma once

#include "dsp/AnalyzerFeed.h"
#include "dsp/MeterBank.h"
#include "dsp/StereoBiquad.h"

#include <array>

// Which build of the per-frame code runs a block: the baseline one, which every x86-64 processor runs,
// or the one built for AVX2, whose meters follow all five levels in one vector. Both give the same
// output and meter values, bit for bit.
enum class ChainCode
{
    baseline,
    avx2
};

// The fastest code this processor runs.
ChainCode fastestChainCode() noexcept;

// The stages a block runs through, in order, and the output gain: on the last stage's input, or on
// the output when `gainOnOutput`.
struct ChainStages
{
    static constexpr int maxStages = 6;

    std::array<StereoBiquad*, maxStages> stages {};
    int numStages = 0;
    float gain = 1.0f;
    bool gainOnOutput = true;
};

// Where a block's frames go besides the output: the analyzer's feed, before or after the EQ (or
// neither), and the meters.
struct TapTargets
{
    AnalyzerFeed::AudioSide& feed;
    bool beforeEq, afterEq;
    MeterBank& meters;
};

// Audio thread: one pass over a block, in place, with `code`: the stages, the analyzer's taps before
// and after them, and the meters on the input and the output. `right` may be null (mono).
void runStages (ChainCode code, float* left, float* right, int numSamples, const ChainStages& chain,
                const TapTargets& targets) noexcept;

// The same with the EQ off: the audio passes unchanged and the output meters fall towards silence.
void runBypassed (ChainCode code, float* left, float* right, int numSamples,
                  const TapTargets& targets) noexcept;
