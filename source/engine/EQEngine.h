#pragma once

#include "dsp/AnalyzerFeed.h"
#include "dsp/ChainRunner.h"
#include "dsp/EQFilter.h"
#include "dsp/MeterBank.h"
#include "dsp/PreampConvolver.h"
#include "dsp/PreampResponses.h"
#include "engine/SettingsRecord.h"
#include "model/EQSettings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// The DSP engine: the settings record, the preamp convolution, six filters, the signal chain, the
// meters and the analyzer feed. One engine exists per processor and is rebuilt when the sample rate
// or block size changes. Its state is its own: callers change it through the operations below and read
// it through copies and const views.
//
// The host parameters drive it through setParameterNormalised, which applies exactly the real value the
// normalised one stands for; the setters in real units apply a value the same way, for the engine's own
// reset and for tests. Nothing here writes a host parameter: values flow from the parameters to the
// engine only, and every change is recorded in the settings record for the editor to follow.
class EQEngine
{
public:
    static constexpr int numBands = EQSettings::numBands;

    EQEngine (float sampleRate, int blockSize);

    EQEngine (const EQEngine&) = delete;
    EQEngine& operator= (const EQEngine&) = delete;

    void setMasterActive (bool on);
    void setMasterGain (float decibels);
    void setBandFrequency (int band, float hertz);
    void setBandGain (int band, float decibels);
    void setBandQ (int band, float q);
    void setBandType (int band, int type);
    void setBandActive (int band, bool on);
    void setHighPassFrequency (float hertz);
    void setLowPassFrequency (float hertz);
    void setPreampType (int row);

    // Momentary solo, not a parameter: returns the soloed band, or -1.
    int setBandSolo (int band, bool on);

    // Release time of all five meter followers; their attack times stay as the meters define them.
    void setMeterReleaseTime (float milliseconds) noexcept { meters.setReleaseTime (milliseconds); }

    // The analyzer's switches: on and off (off clears its buffers), and the tap before or after the EQ.
    void setAnalyzerOn (bool on) noexcept;
    void setAnalyzerPre (bool pre) noexcept;
    bool isAnalyzerOn() const noexcept { return analyzerOn.load (std::memory_order_relaxed); }
    bool isAnalyzerPre() const noexcept { return analyzerPre.load (std::memory_order_relaxed); }

    void getMeterValues (float& inL, float& inR, float& outL, float& outR, float& phaseValue) const noexcept;

    // At or below this the high-pass is out of the chain; at or above the next, the low-pass.
    static constexpr float highPassOffHertz = 20.0f;
    static constexpr float lowPassOffHertz = 20000.0f;

    float getParameterNormalised (int index) const noexcept;
    void setParameterNormalised (int index, float value);

    void resetToDefaults();
    void resetState (bool clearAnalyzer);

    // Audio thread: processes the buffer in place. Never allocates and never waits for another thread.
    // Input samples that are not finite are taken as silence.
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void processChannels (float* const* channels, int numChannels, int numSamples) noexcept;

    // Audio thread: runs the engine on that much silence of its own, so that meters and filters decay
    // while the host bypasses the plug-in.
    void processSilence (int numChannels, int numSamples) noexcept;

    // Any thread: a copy of every parameter in real units.
    EQSettings getSettings() const noexcept { return settings.load(); }

    static juce::String getFilterTypeName (int type);

    float getSampleRate() const noexcept { return sampleRate; }

    // The build of the per-frame code that runs the chain: the fastest this processor runs, unless a
    // test chooses the other to compare them. Any thread; the next block uses it.
    void setChainCode (ChainCode code) noexcept { chainCode.store (code, std::memory_order_relaxed); }

    // Views for the editor and the tests: the filters, the solo, the meters, the analyzer's feed and the
    // prepared preamp responses.
    const EQFilter& getBand (int band) const noexcept { return bands[band]; }
    const EQFilter& getHighPass() const noexcept { return hiPass; }
    const EQFilter& getLowPass() const noexcept { return loPass; }
    int getSoloBand() const noexcept { return soloBand.load (std::memory_order_relaxed); }
    const MeterBank& getMeters() const noexcept { return meters; }
    AnalyzerFeed& getAnalyzerFeed() noexcept { return analyzerFeed; }
    const PreampResponses& getPreampResponses() const noexcept { return preampResponses; }

    // The magnitude of the displayed chain at `count` frequencies from `firstFrequency` in steps of
    // `frequencyStep`: the stages the audio path applies, except that a soloed band is shown without
    // the high-pass and low-pass; neither the output gain nor the preamp is part of it.
    void evaluateResponse (float firstFrequency, float frequencyStep, float* magnitudes,
                           int count) const noexcept;

private:
    // How a host parameter reaches the engine: the operation that applies its real value
    // (realFromNormalised) to one element of its group (a band, or the only one).
    struct ParameterSetter
    {
        int firstIndex;
        void (*apply) (EQEngine& engine, int element, float value);
    };

    // The stages one block runs through, in order: high-pass, the soloed band or the active bands,
    // low-pass. The output gain comes before the low-pass, or on the output without it.
    static_assert (ChainStages::maxStages == 2 + numBands);

    enum class AnalyzerTap
    {
        none,
        beforeEq,
        afterEq
    };

    static const ParameterSetter& setterFor (int parameterIndex) noexcept;
    void setParameter (int parameterIndex, float value);

    void applyMasterActive (bool on);
    void applyMasterGain (float decibels);
    void applyBandFrequency (int band, float hertz);
    void applyBandGain (int band, float decibels);
    void applyBandQ (int band, float q);
    void applyBandType (int band, int type);
    void applyBandActive (int band, bool on);
    void applyHighPassFrequency (float hertz);
    void applyLowPassFrequency (float hertz);
    void applyPreampType (int row);

    void endSolo();
    void resetAllHistories() noexcept;

    // Audio thread.
    void loadRequestedPreamp() noexcept;
    void runPreamp (float* const* channels, int numChannels, int numSamples) noexcept;

    // The stages a block runs through, in order: the high-pass above its off frequency, the soloed band
    // alone or else every active band, the low-pass below its off frequency. The displayed response
    // leaves the two pass filters out while a band is soloed.
    enum class StageUse
    {
        audio,
        display
    };
    template <typename Engine, typename Visit>
    static void forEachStage (Engine& engine, StageUse use, Visit&& visit) noexcept;

    ChainStages selectStages() noexcept;
    AnalyzerTap selectAnalyzerTap() const noexcept;
    void runChain (float* left, float* right, int numSamples, AnalyzerTap tap) noexcept;

    template <typename Visitor>
    void forEachFilter (Visitor&& visit)
    {
        for (auto& band : bands)
            visit (band);
        visit (hiPass);
        visit (loPass);
    }

    float sampleRate;
    int maximumBlockSize;

    SettingsRecord settings { defaultSettings };

    std::atomic<bool> preampBypassed { true };
    // Every preamp row's response prepared for this session, and the convolution of the selected one.
    const PreampResponses preampResponses;
    PreampConvolver preampConvolver;

    EQFilter bands[numBands];
    EQFilter hiPass;
    EQFilter loPass;

    std::atomic<float> masterGain { 1.0f }; // linear
    std::atomic<bool> masterActive { false };
    std::atomic<int> soloBand { -1 };

    std::atomic<ChainCode> chainCode { fastestChainCode() };
    MeterBank meters;
    AnalyzerFeed analyzerFeed;
    std::atomic<bool> analyzerOn { true };
    std::atomic<bool> analyzerPre { false };

    // Silence for processSilence: two channels of the prepared block size.
    std::vector<float> silence;
    std::array<float*, 2> silenceChannels {};

    // A preamp row whose response the audio thread has still to switch to, or -1. Only the audio thread
    // touches the convolution: it takes the prepared response at the start of its next block.
    std::atomic<int> preampRowToLoad { -1 };
};
