// Cost of the EQ per stereo frame against a plain loop of six stereo biquads with the same
// coefficients (512-sample blocks at 48 kHz). The level meters always run; the analyzer feed and the
// preamp are added step by step, the full chain also at 64-sample blocks and at 96 kHz, and the block
// in which the preamp changes response is timed on its own, as is the preamp's convolver alone. The
// six stages alone, with and without the meters, give the meters' share. Every benchmark reports its
// median over the repeats; the table after the run gives each in ns per stereo frame and against the
// plain loop.
#include "MedianRuns.h"
#include "dsp/ChainRunner.h"
#include "dsp/PreampConvolver.h"
#include "dsp/PreampResponses.h"
#include "dsp/StagePipeline.h"
#include "plugin/ZorTaveloAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iomanip>
#include <map>

namespace
{
constexpr int defaultRate = 48000;
constexpr int defaultBlockSize = 512;
constexpr int firstPreampRow = 1;
constexpr int numPreampResponses = 7;
constexpr auto framesCounter = "ns_per_frame";

enum class Chain
{
    eqOff,
    sixStages,
    sixStagesWithAnalyzer,
    sixStagesWithAnalyzerAndPreamp
};

struct Setup
{
    Setup (Chain chain, int sampleRate, int blockSize)
        : buffer (2, blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        auto& engine = *processor.getEngine();
        engine.setAnalyzerOn (chain == Chain::sixStagesWithAnalyzer ||
                              chain == Chain::sixStagesWithAnalyzerAndPreamp);

        if (chain != Chain::eqOff)
        {
            engine.setMasterActive (true);
            engine.setHighPassFrequency (40.0f);
            engine.setLowPassFrequency (15000.0f);
            const float gains[] = { 3.0f, -4.0f, 5.0f, -2.0f };
            for (int band = 0; band < 4; ++band)
            {
                engine.setBandActive (band, true);
                engine.setBandGain (band, gains[band]);
            }
        }

        if (chain == Chain::sixStagesWithAnalyzerAndPreamp)
        {
            // The response is installed by the first block after the request.
            engine.setPreampType (firstPreampRow);
            processor.processBlock (buffer, midi);
        }

        fillBuffer();
    }

    void fillBuffer()
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float value = 0.5f * std::sin (0.05f * static_cast<float> (i));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, -value);
        }
    }

    ZorTaveloAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

void setFrameCounter (benchmark::State& state, int blockSize)
{
    state.counters[framesCounter] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runProcessor (benchmark::State& state, Chain chain, int sampleRate, int blockSize)
{
    Setup setup (chain, sampleRate, blockSize);
    for (auto _ : state)
    {
        setup.processor.processBlock (setup.buffer, setup.midi);
        benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    setFrameCounter (state, blockSize);
}

// (a)
void EqOff (benchmark::State& state)
{
    runProcessor (state, Chain::eqOff, defaultRate, defaultBlockSize);
}

// (b)
void AllSixStages (benchmark::State& state)
{
    runProcessor (state, Chain::sixStages, defaultRate, defaultBlockSize);
}

// (d)
void SixStagesMetersAnalyzer (benchmark::State& state)
{
    runProcessor (state, Chain::sixStagesWithAnalyzer, static_cast<int> (state.range (0)),
                  static_cast<int> (state.range (1)));
}

// (e)
void SixStagesMetersAnalyzerPreamp (benchmark::State& state)
{
    runProcessor (state, Chain::sixStagesWithAnalyzerAndPreamp, static_cast<int> (state.range (0)),
                  static_cast<int> (state.range (1)));
}

// (f) The chain of (e), timed only over the blocks in which the preamp takes a newly selected response
// (or, for comparison in the same conditions, the ordinary block after each of them).
void timePreampSwitches (benchmark::State& state, bool switchBlock)
{
    const int blockSize = static_cast<int> (state.range (1));
    Setup setup (Chain::sixStagesWithAnalyzerAndPreamp, static_cast<int> (state.range (0)), blockSize);
    auto& engine = *setup.processor.getEngine();
    int row = firstPreampRow;
    double timedSeconds = 0.0;

    for (auto _ : state)
    {
        row = row % numPreampResponses + 1;
        engine.setPreampType (row);

        for (const bool timed : { switchBlock, ! switchBlock })
        {
            const auto start = std::chrono::steady_clock::now();
            setup.processor.processBlock (setup.buffer, setup.midi);
            benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
            benchmark::ClobberMemory();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            if (timed)
            {
                state.SetIterationTime (elapsed.count());
                timedSeconds += elapsed.count();
            }
        }
    }
    // Seconds per frame, as the rate counters of the other benchmarks give it.
    state.counters[framesCounter] =
        benchmark::Counter (timedSeconds / (static_cast<double> (state.iterations()) * blockSize));
}

void PreampSwitchBlock (benchmark::State& state)
{
    timePreampSwitches (state, true);
}

void PreampBlockAfterSwitch (benchmark::State& state)
{
    timePreampSwitches (state, false);
}

// (c) The reference: six transposed-direct-form-II biquads per channel, written as plainly as possible.
void PlainSixBiquads (benchmark::State& state)
{
    Setup setup (Chain::sixStages, defaultRate, defaultBlockSize);
    auto& engine = *setup.processor.getEngine();
    const BiquadCoefficients sections[6] = {
        engine.getHighPass().getCoefficients(), engine.getBand (0).getCoefficients(),
        engine.getBand (1).getCoefficients(),   engine.getBand (2).getCoefficients(),
        engine.getBand (3).getCoefficients(),   engine.getLowPass().getCoefficients()
    };
    float s1[2][6] = {}, s2[2][6] = {};

    for (auto _ : state)
    {
        juce::ScopedNoDenormals noDenormals;
        for (int channel = 0; channel < 2; ++channel)
        {
            float* samples = setup.buffer.getWritePointer (channel);
            for (int i = 0; i < defaultBlockSize; ++i)
            {
                float x = samples[i];
                for (int k = 0; k < 6; ++k)
                {
                    const auto& c = sections[k];
                    const float y = c.b0 * x + s1[channel][k];
                    s1[channel][k] = c.b1 * x - c.a1 * y + s2[channel][k];
                    s2[channel][k] = c.b2 * x - c.a2 * y;
                    x = y;
                }
                samples[i] = x;
            }
        }
        benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    setFrameCounter (state, defaultBlockSize);
}

// The meters' share of the chain: the six stages of (b), run by the code the engine picks for this
// processor, without and with the meters (and with the analyzer off). The difference between the two
// is what the meters cost per frame.
class SixStages
{
public:
    SixStages()
        : setup (Chain::sixStages, defaultRate, defaultBlockSize)
        , meters (static_cast<float> (defaultRate))
        , analyzerFeed (static_cast<float> (defaultRate))
    {
        auto& engine = *setup.processor.getEngine();
        const EQFilter* filters[] = { &engine.getHighPass(), &engine.getBand (0), &engine.getBand (1),
                                      &engine.getBand (2),   &engine.getBand (3), &engine.getLowPass() };
        for (size_t s = 0; s < biquads.size(); ++s)
        {
            biquads[s].setCoefficients (filters[s]->getCoefficients());
            chain.stages[s] = &biquads[s];
        }
        chain.numStages = static_cast<int> (biquads.size());
        chain.gain = juce::Decibels::decibelsToGain (engine.getSettings().masterGain);
        chain.gainOnOutput = false;
        meters.setReleaseTime (1000.0f);
    }

    template <typename RunBlock>
    void run (benchmark::State& state, RunBlock&& runBlock)
    {
        for (auto _ : state)
        {
            juce::ScopedNoDenormals noDenormals;
            runBlock (setup.buffer.getWritePointer (0), setup.buffer.getWritePointer (1));
            benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        setFrameCounter (state, defaultBlockSize);
    }

    Setup setup;
    std::array<StereoBiquad, 6> biquads;
    ChainStages chain;
    MeterBank meters;
    AnalyzerFeed analyzerFeed;
};

// The stages alone, as the engine's code for this processor builds them.
struct NoTaps
{
    void both (StereoFrame, StereoFrame) noexcept {}
    void inputOnly (StereoFrame) noexcept {}
    void outputOnly (StereoFrame) noexcept {}
};

[[gnu::always_inline]] inline void runStagesOnly (float* left, float* right,
                                                  const ChainStages& chain) noexcept
{
    NoTaps taps;
    StagePipeline<6, false> (chain.stages.data(), chain.gain).run (left, right, defaultBlockSize, taps);
}

[[gnu::target ("avx2")]] void runStagesOnlyAvx2 (float* left, float* right, const ChainStages& chain) noexcept
{
    runStagesOnly (left, right, chain);
}

void SixStagesNoMeters (benchmark::State& state)
{
    SixStages stages;
    const bool avx2 = fastestChainCode() == ChainCode::avx2;
    stages.run (state,
                [&stages, avx2] (float* left, float* right)
                {
                    if (avx2)
                        runStagesOnlyAvx2 (left, right, stages.chain);
                    else
                        runStagesOnly (left, right, stages.chain);
                });
}

void SixStagesMeters (benchmark::State& state)
{
    SixStages stages;
    const TapTargets targets { stages.analyzerFeed.audio(), false, false, stages.meters };
    const ChainCode code = fastestChainCode();
    stages.run (state, [&stages, &targets, code] (float* left, float* right)
                { runStages (code, left, right, defaultBlockSize, stages.chain, targets); });
}

// The preamp's own share of (e): its convolver alone, at the same sessions, on the same block of noise
// each time (copying it in costs about 0.1 ns per frame).
void PreampAlone (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (1));
    const PreampResponses responses (static_cast<double> (state.range (0)), blockSize);
    PreampConvolver convolver (responses.getPartitionSize(), responses.getMaximumPartitions());
    convolver.setResponse (responses.find (firstPreampRow));

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (channel, i, random.nextFloat() - 0.5f);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        convolver.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    setFrameCounter (state, blockSize);
}

// The full chain at the sessions the goals name: 48 kHz in 512- and 64-sample blocks, 96 kHz in 512.
void sessions (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "rate", "block" });
    benchmark->Args ({ defaultRate, defaultBlockSize })
        ->Args ({ defaultRate, 64 })
        ->Args ({ 96000, defaultBlockSize });
}

BENCHMARK (EqOff);
BENCHMARK (AllSixStages);
BENCHMARK (PlainSixBiquads);
BENCHMARK (SixStagesNoMeters);
BENCHMARK (SixStagesMeters);
BENCHMARK (SixStagesMetersAnalyzer)->Apply (sessions);
BENCHMARK (SixStagesMetersAnalyzerPreamp)->Apply (sessions);
BENCHMARK (PreampAlone)->Apply (sessions);
BENCHMARK (PreampSwitchBlock)
    ->Args ({ defaultRate, defaultBlockSize })
    ->ArgNames ({ "rate", "block" })
    ->UseManualTime();
BENCHMARK (PreampBlockAfterSwitch)
    ->Args ({ defaultRate, defaultBlockSize })
    ->ArgNames ({ "rate", "block" })
    ->UseManualTime();

// After the usual table, each benchmark's median: ns per stereo frame where it counts frames, and its
// ratio to the plain biquad loop, per frame (or per iteration for the display and editor benchmarks).
class RatioReporter : public bench::MedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = medians.find ("PlainSixBiquads");
        if (reference == medians.end())
            return;

        auto& out = GetOutputStream();
        out << "\nMedians against PlainSixBiquads (c):\n" << std::fixed << std::setprecision (2);
        for (const auto& [name, run] : medians)
        {
            constexpr double nanoseconds = 1.0e9;
            out << "  " << std::left << std::setw (56) << name << std::right;
            if (const auto frames = run.counters.find (framesCounter); frames != run.counters.end())
                out << std::setw (9) << frames->second.value * nanoseconds << " ns/frame" << std::setw (9)
                    << frames->second.value / reference->second.counters.at (framesCounter).value
                    << " x (c)\n";
            else
                out << std::setw (27) << seconds (run) / seconds (reference->second) << " x (c)\n";
        }
    }

private:
    static double seconds (const Run& run)
    {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
    }
};
} // namespace

int main (int argc, char** argv)
{
    RatioReporter reporter;
    return bench::runWithRepeats (argc, argv, reporter);
}
