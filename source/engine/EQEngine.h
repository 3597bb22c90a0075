#pragma once

#include "EQFilter.h"
#include "EQSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

// The DSP engine: the settings record, six filters and the signal chain. One engine exists per
// processor and is rebuilt when the sample rate or block size changes.
//
// Setters take real units, apply the value, record it in `settings` and report the parameter's
// normalised value through `parameterListener` while `notifyParameterChanges` is set. Host changes
// enter through setParameterNormalised, which applies without reporting, so nothing echoes back.
class EQEngine
{
public:
    static constexpr int numBands = 4;

    EQEngine (float sampleRate, int blockSize);

    EQEngine (const EQEngine&) = delete;
    EQEngine& operator= (const EQEngine&) = delete;

    std::function<void (int index, float normalisedValue)> parameterListener;
    std::atomic<bool> notifyParameterChanges{ true };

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

    float getParameterNormalised (int index) const noexcept;
    void setParameterNormalised (int index, float value);

    void resetToDefaults (bool report);
    void resetState (bool clearAnalyzer);

    // Audio thread: processes the buffer in place. Never allocates and never waits for another thread.
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    static juce::String getFilterTypeName (int type);

    float getSampleRate() const noexcept { return sampleRate; }

    EQFilter bands[numBands];
    EQFilter hiPass;
    EQFilter loPass;

    std::atomic<float> masterGain{ 1.0f }; // linear
    std::atomic<bool> masterActive{ false };
    std::atomic<int> soloBand{ -1 };

    EQSettings settings = defaultSettings;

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

    template <typename Visitor>
    void forEachFilter (Visitor&& visit)
    {
        for (auto& band : bands)
            visit (band);
        visit (hiPass);
        visit (loPass);
    }

    float sampleRate;
};
