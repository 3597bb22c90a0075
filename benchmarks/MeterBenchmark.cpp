// Cost of the meters per stereo frame: the four level followers and the phase follower over one
// 512-sample block of a stereo signal, as the engine runs them after the EQ: four lanes at a time
// (every processor) and eight (processors with AVX2).
#include "dsp/ChainRunner.h"
#include "dsp/MeterBankWidePass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int framesPerBlock = 512;

using Frames = std::vector<std::pair<StereoFrame, StereoFrame>>;

template <typename Pass>
[[gnu::always_inline]] inline void meterBlock (MeterBank& meters, const Frames& frames) noexcept
{
    Pass pass (meters);
    for (const auto& [input, output] : frames)
        pass.add (input, output);
    pass.publish();
}

[[gnu::target ("avx2")]] void meterBlockWide (MeterBank& meters, const Frames& frames) noexcept
{
    meterBlock<MeterBank::WidePass> (meters, frames);
}

template <void (*runBlock) (MeterBank&, const Frames&) noexcept>
void meterFrames (benchmark::State& state)
{
    MeterBank meters (48000.0f);
    meters.setReleaseTime (1000.0f);

    // Input and output of both channels, the output a little quieter and out of phase on the right.
    Frames frames (framesPerBlock);
    for (int i = 0; i < framesPerBlock; ++i)
    {
        const float value = 0.5f * std::sin (0.05f * static_cast<float> (i));
        frames[static_cast<size_t> (i)] = { StereoFrame { value, -value },
                                            StereoFrame { 0.8f * value, -0.7f * value } };
    }

    for (auto _ : state)
    {
        runBlock (meters, frames);
        benchmark::DoNotOptimize (meters.getValue (MeterBank::phase));
    }

    state.counters["ns_per_frame"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * framesPerBlock,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MeterPass (benchmark::State& state)
{
    meterFrames<meterBlock<MeterBank::Pass>> (state);
}

void MeterWidePass (benchmark::State& state)
{
    if (fastestChainCode() != ChainCode::avx2)
        state.SkipWithError ("this processor has no AVX2");
    else
        meterFrames<meterBlockWide> (state);
}

BENCHMARK (MeterPass);
BENCHMARK (MeterWidePass);
} // namespace
