// Cost of the EQ per stereo frame, in 512-sample blocks at 48 kHz, against a plain loop of six stereo
// biquads with the same coefficients. The level meters always run; the analyzer feed and the preamp
// are added step by step. The ratios are printed after the run.
#include "engine/ZorParameter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class Chain
{
    eqOff,
    sixStages,
    sixStagesWithAnalyzer,
    sixStagesWithAnalyzerAndPreamp
};

struct Setup
{
    explicit Setup (Chain chain)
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

        fillBuffer();

        if (chain == Chain::sixStagesWithAnalyzerAndPreamp)
        {
            // The response loads on the convolution's background thread: 200 ms is ample.
            engine.setPreampType (1);
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            fillBuffer();
        }
    }

    void fillBuffer()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float value = 0.5f * std::sin (0.05f * float (i));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, -value);
        }
    }

    ZorTaveloAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void setFrameCounter (benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter (
        double (state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runProcessor (benchmark::State& state, Chain chain)
{
    Setup setup (chain);
    for (auto _ : state)
    {
        setup.processor.processBlock (setup.buffer, setup.midi);
        benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    setFrameCounter (state);
}

void EqOff (benchmark::State& state)
{
    runProcessor (state, Chain::eqOff);
}

void AllSixStages (benchmark::State& state)
{
    runProcessor (state, Chain::sixStages);
}

void SixStagesMetersAnalyzer (benchmark::State& state)
{
    runProcessor (state, Chain::sixStagesWithAnalyzer);
}

void SixStagesMetersAnalyzerPreamp (benchmark::State& state)
{
    runProcessor (state, Chain::sixStagesWithAnalyzerAndPreamp);
}

// The reference: six transposed-direct-form-II biquads per channel, written as plainly as possible.
void PlainSixBiquads (benchmark::State& state)
{
    Setup setup (Chain::sixStages);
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
            for (int i = 0; i < blockSize; ++i)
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
    setFrameCounter (state);
}

BENCHMARK (EqOff);
BENCHMARK (AllSixStages);
BENCHMARK (SixStagesMetersAnalyzer);
BENCHMARK (SixStagesMetersAnalyzerPreamp);
BENCHMARK (PlainSixBiquads);

// Prints the usual table, then each benchmark's time against the plain biquad loop.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = times.find ("PlainSixBiquads");
        if (reference == times.end())
            return;

        GetOutputStream() << "\nTime relative to PlainSixBiquads:\n";
        for (const auto& [name, time] : times)
            GetOutputStream() << "  " << name << ": " << time / reference->second << "\n";
    }

private:
    std::map<std::string, double> times;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
