#pragma once

#include "EQFilter.h"
#include "EQSettings.h"
#include "LevelFollower.h"
#include "PreampConvolver.h"
#include "PreampResponses.h"
#include "SettingsRecord.h"
#include "display/Analyzer.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The DSP engine: the settings record, the preamp convolution, six filters, the signal chain, the
// meters and the analyzer feed. One engine exists per processor and is rebuilt when the sample rate
// or block size changes.
//
// Setters take real units, apply the value, record it in `settings` and report the parameter's
// normalised value through `parameterListener` while `notifyParameterChanges` is set. Host changes
// enter through setParameterNormalised, which applies without reporting, so nothing echoes back.
class EQEngine
{
public:
    static constexpr int numBands = 4;

    // The published meter values, in order.
    enum Meter
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight,
        phase,
        numMeters
    };

    EQEngine (float sampleRate, int blockSize);

    EQEngine (const EQEngine&) = delete;
    EQEngine& operator= (const EQEngine&) = delete;

    std::function<void (int index, float normalisedValue)> parameterListener;
    std::atomic<bool> notifyParameterChanges { true };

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

    // A band dragged on the curve: its frequency, gain and activation at once. Switches the EQ on if it
    // is off, and reports master_active first, then the band's gain, frequency and activation.
    void moveBand (int band, float hertz, float decibels, bool activate);

    // Momentary solo, not a parameter: returns the soloed band, or -1.
    int setBandSolo (int band, bool on);

    // Release time of all five meter followers; their attack times stay 10 ms (levels) and 50 ms (phase).
    void setMeterReleaseTime (float milliseconds);

    void getMeterValues (float& inL, float& inR, float& outL, float& outR, float& phaseValue) const noexcept;

    float getParameterNormalised (int index) const noexcept;
    void setParameterNormalised (int index, float value);

    void resetToDefaults (bool report);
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

    const std::unique_ptr<Analyzer> analyzer;

    std::atomic<bool> preampBypassed { true };
    // Every preamp row's response prepared for this session, and the convolution of the selected one.
    const PreampResponses preampResponses;
    PreampConvolver preampConvolver;

    EQFilter bands[numBands];
    EQFilter hiPass;
    EQFilter loPass;

    // Room for the curve editor's response; the engine itself never uses it.
    std::array<float, 600> response {};

    std::atomic<float> masterGain { 1.0f }; // linear
    std::atomic<bool> masterActive { false };
    std::atomic<int> soloBand { -1 };

    std::atomic<bool> analyzerOn { true };
    std::atomic<bool> analyzerPre { false };

    std::array<LevelFollower, numMeters> followers;
    std::array<std::atomic<float>, numMeters> meterValues {};

private:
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
    void report (int index);
    void resetAllHistories() noexcept;
    void zeroMeterValues() noexcept;

    // Audio thread.
    void loadRequestedPreamp() noexcept;
    void runPreamp (float* const* channels, int numChannels, int numSamples) noexcept;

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

    // Silence for processSilence: two channels of the prepared block size.
    std::vector<float> silence;
    std::array<float*, 2> silenceChannels {};

    // A preamp row whose response the audio thread has still to switch to, or -1. Only the audio thread
    // touches the convolution: it takes the prepared response at the start of its next block.
    std::atomic<int> preampRowToLoad { -1 };
};
