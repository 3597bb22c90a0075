// CPU per second of stereo 48 kHz audio of the built LV2 plug-in, with and without a preamp, and of
// another maker's parametric equalizer, all hosted through the framework's LV2 format in this one
// program, in 512-sample blocks. Each EQ runs the same six filters (high-pass, low shelf, two bells,
// high shelf, low-pass) with its meters and analyzer as they are by default. The CPU time is the
// process's, so that work a plug-in hands to threads of its own counts too.
#include "MedianRuns.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iomanip>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto peerUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";
constexpr auto peerName = "Peer";
constexpr int preampRow = 1;
// What the benchmark library appends to the name of a benchmark timed with the process's CPU time.
constexpr auto processTimeSuffix = "/process_time";

enum class Shape
{
    highPass,
    lowShelf,
    bell,
    highShelf,
    lowPass
};

struct Stage
{
    Shape shape;
    float hertz;
    float decibels;
    float q;
    // The peer's quality factor for the same response: its pass filters are plain second order (our
    // fixed Q of 0.5) at 0 and resonate above it. The level table printed at the start shows the match.
    float peerQ;
};

constexpr Stage stages[] = {
    { Shape::highPass, 40.0f, 0.0f, 0.5f, 0.0f },     { Shape::lowShelf, 120.0f, 3.0f, 1.0f, 1.0f },
    { Shape::bell, 1000.0f, -4.0f, 1.0f, 1.0f },      { Shape::bell, 4200.0f, 5.0f, 1.0f, 1.0f },
    { Shape::highShelf, 8500.0f, -2.0f, 1.0f, 1.0f }, { Shape::lowPass, 15000.0f, 0.0f, 0.5f, 0.0f }
};

// Frequencies at which the start-up table compares the EQs' levels.
constexpr float probeFrequencies[] = { 30.0f, 120.0f, 1000.0f, 4200.0f, 8500.0f, 17000.0f };

using ParameterMap = std::map<juce::String, juce::AudioProcessorParameter*>;

ParameterMap parametersByName (juce::AudioPluginInstance& instance)
{
    ParameterMap byName;
    for (auto* parameter : instance.getParameters())
        byName[parameter->getName (64)] = parameter;
    return byName;
}

void setText (const ParameterMap& parameters, const juce::String& name, const juce::String& text)
{
    const auto found = parameters.find (name);
    if (found == parameters.end())
        throw std::runtime_error ("no parameter " + name.toStdString());
    found->second->setValue (found->second->getValueForText (text));
}

// Our control ports take real units, set by their texts; the four bands keep their factory types (low
// shelf, two peaks, high shelf).
void setUpOurs (juce::AudioPluginInstance& instance, bool withPreamp)
{
    const auto parameters = parametersByName (instance);
    const auto real = [&parameters] (const juce::String& name, double value)
    { setText (parameters, name, juce::String (value)); };
    real ("Active", 1.0);
    real ("HiPass Freq", stages[0].hertz);
    real ("LoPass Freq", stages[5].hertz);
    for (int band = 1; band <= 4; ++band)
    {
        const auto& stage = stages[band];
        const auto prefix = "Band " + juce::String (band);
        real (prefix + " Freq", stage.hertz);
        real (prefix + " Gain", stage.decibels);
        real (prefix + " Q", stage.q);
        real (prefix + " Active", 1.0);
    }
    real ("Preamp Type", withPreamp ? preampRow : 0);
}

// The peer's control ports: filter i of 16 by type, mode (bilinear transform), slope, frequency, linear
// gain and quality factor, set by their texts.
void setUpPeer (juce::AudioPluginInstance& instance)
{
    const auto parameters = parametersByName (instance);
    const std::map<Shape, const char*> typeNames { { Shape::highPass, "Hi-pass" },
                                                   { Shape::lowShelf, "Lo-shelf" },
                                                   { Shape::bell, "Bell" },
                                                   { Shape::highShelf, "Hi-shelf" },
                                                   { Shape::lowPass, "Lo-pass" } };
    for (size_t i = 0; i < std::size (stages); ++i)
    {
        const auto& stage = stages[i];
        const auto suffix = " " + juce::String (i);
        setText (parameters, "Filter type" + suffix, typeNames.at (stage.shape));
        setText (parameters, "Filter mode" + suffix, "RLC (BT)");
        setText (parameters, "Filter slope" + suffix, "x1");
        setText (parameters, "Frequency" + suffix, juce::String (stage.hertz));
        setText (parameters, "Gain" + suffix, juce::String (juce::Decibels::decibelsToGain (stage.decibels)));
        setText (parameters, "Quality factor" + suffix, juce::String (stage.peerQ));
    }
}

struct HostedEq
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    void process() { instance->processBlock (buffer, midi); }

    void fillBuffer()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float value = 0.5f * std::sin (0.05f * static_cast<float> (i));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, -value);
        }
    }

    // Level of the left output against the input for a steady sine, in dB.
    double levelAt (float hertz)
    {
        constexpr int settleBlocks = 40, measuredBlocks = 10;
        double in = 0.0, out = 0.0;
        for (int block = 0, n = 0; block < settleBlocks + measuredBlocks; ++block)
        {
            double blockIn = 0.0;
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const auto value =
                    0.25f * std::sin (juce::MathConstants<float>::twoPi * hertz * static_cast<float> (n) /
                                      static_cast<float> (sampleRate));
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
                blockIn += static_cast<double> (value) * value;
            }
            process();
            if (block >= settleBlocks)
            {
                in += blockIn;
                out += std::pow (static_cast<double> (buffer.getRMSLevel (0, 0, blockSize)), 2.0) * blockSize;
            }
        }
        return 10.0 * std::log10 (out / in);
    }
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats,
                                                 juce::AudioPluginFormat& format, const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);
    for (const auto* type : types)
    {
        if (type->fileOrIdentifier != uri)
            continue;

        juce::String error;
        auto instance = formats.createPluginInstance (*type, sampleRate, blockSize, error);
        if (instance == nullptr)
            throw std::runtime_error ("cannot create " + uri.toStdString() + ": " + error.toStdString());
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }
    throw std::runtime_error ("no LV2 plug-in " + uri.toStdString());
}

void runHosted (benchmark::State& state, HostedEq& eq)
{
    eq.fillBuffer();
    for (auto _ : state)
    {
        eq.process();
        benchmark::DoNotOptimize (eq.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

// After the usual table: each EQ's median CPU time per second of audio, and its ratio to the peer's.
class CpuReporter : public bench::MedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        constexpr double blockSeconds = blockSize / sampleRate;
        const auto cpuPerSecond = [] (const Run& run) {
            return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit) / blockSeconds;
        };

        auto& out = GetOutputStream();
        out << "\nMedian CPU seconds per second of stereo 48 kHz audio:\n";
        const auto peer = medians.find (std::string (peerName) + processTimeSuffix);
        for (const auto& [name, run] : medians)
        {
            out << "  " << std::left << std::setw (16) << run.run_name.function_name << std::right
                << std::fixed << std::setprecision (6) << std::setw (10) << cpuPerSecond (run);
            if (peer != medians.end())
                out << std::setprecision (2) << std::setw (8)
                    << cpuPerSecond (run) / cpuPerSecond (peer->second) << " x peer";
            out << "\n";
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::AudioPluginFormat* lv2 = nullptr;
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            lv2 = format;
    if (lv2 == nullptr)
    {
        std::cerr << "the host has no LV2 format\n";
        return 1;
    }

    // The framework's LV2 host finds a bundle only by searching its folder; the system's bundles come too.
    lv2->searchPathsForPlugins (
        juce::FileSearchPath (juce::File (ZT_LV2_BUNDLE).getParentDirectory().getFullPathName()), false);

    std::map<std::string, HostedEq> eqs;
    try
    {
        for (const bool withPreamp : { false, true })
        {
            auto& eq = eqs[withPreamp ? "OursWithPreamp" : "Ours"];
            eq.instance = load (formats, *lv2, ZT_LV2_URI);
            setUpOurs (*eq.instance, withPreamp);
        }
        eqs[peerName].instance = load (formats, *lv2, peerUri);
        setUpPeer (*eqs[peerName].instance);
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << "\n";
        return 1;
    }

    std::cerr << "Levels in dB at";
    for (const auto hertz : probeFrequencies)
        std::cerr << std::setw (9) << hertz;
    std::cerr << " Hz\n";
    for (auto& [name, eq] : eqs)
    {
        std::cerr << "  " << std::left << std::setw (16) << name << std::right << std::fixed
                  << std::setprecision (2);
        for (const auto hertz : probeFrequencies)
            std::cerr << std::setw (9) << eq.levelAt (hertz);
        std::cerr << "\n";
    }

    for (auto& [name, eq] : eqs)
        benchmark::RegisterBenchmark (name.c_str(),
                                      [&eq = eq] (benchmark::State& state) { runHosted (state, eq); })
            ->MeasureProcessCPUTime();

    CpuReporter reporter;
    return bench::runWithRepeats (argc, argv, reporter);
}
