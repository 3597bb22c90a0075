#pragma once

#include "BiquadDesign.h"
#include "FilterType.h"
#include "StereoBiquad.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// One filtering stage of the EQ: a second-order section of a selectable type applied to the left and
// right channels with one shared set of coefficients.
//
// Threads: the design fields are written by the engine's setters (message thread or a host's
// automation thread). updateCoefficients() designs outside the lock and only installs the result
// under it; the audio thread picks an installed set up at the start of its next block with a
// try-lock, so it never waits, and the filter history belongs to the audio thread alone.
class EQFilter
{
public:
    // Stores the sample rate and type, sets 10 kHz, Q 0.5, unity gain, active, clears the history
    // and designs. Called before any audio runs.
    void prepare (double sampleRate, int type);

    // Designs from the current fields and installs the result. Allocation-free; safe on any thread.
    void updateCoefficients() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    // The installed coefficients, which both channels use.
    BiquadCoefficients getCoefficients() const noexcept;

    double getMagnitudeForFrequency (double frequency) const noexcept;

    // Asks the audio thread to clear both channels' history before its next block.
    void resetHistory() noexcept { historyResetRequested.store (true, std::memory_order_release); }

    // Audio thread: takes up newly installed coefficients and pending history resets.
    void beginBlock() noexcept;

    // Audio thread: the stage itself (coefficients and history), for the engine's pipeline.
    StereoBiquad& getBiquad() noexcept { return biquad; }

    std::atomic<int> type { FilterType::bandPass };
    std::atomic<int> savedType { FilterType::bandPass }; // restored when a solo ends
    std::atomic<float> frequency { 10000.0f };           // Hz
    std::atomic<float> q { 0.5f };
    std::atomic<float> gain { 1.0f }; // linear; 0 stands for -100 dB and below
    std::atomic<bool> active { true };
    std::atomic<bool> solo { false };

private:
    double sampleRate = 44100.0;

    juce::CriticalSection lock; // guards the installed set below
    BiquadCoefficients installed;
    std::uint64_t installedGeneration = 0;
    std::atomic<bool> installedChanged { false };

    std::atomic<std::uint64_t> designGeneration { 0 };
    std::atomic<bool> historyResetRequested { false };

    StereoBiquad biquad; // audio thread only
};
