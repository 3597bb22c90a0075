#pragma once

#include "dsp/BiquadDesign.h"
#include "dsp/StereoBiquad.h"
#include "model/FilterType.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// One filtering stage of the EQ: a second-order section of a selectable type applied to the left and
// right channels with one shared set of coefficients.
//
// Threads: the design fields are written by the engine's setters, on the message thread, a host's
// automation thread or the audio thread itself (hosts that apply automation inside the block). No
// thread waits for another: updateCoefficients() stores a request, and whichever thread is installing
// designs from the current fields until no request is left; a thread that finds another installing
// leaves its request to it. The installed set reaches the audio thread through three slots handed over
// by atomic exchanges, and readers through a sequence count. The filter history belongs to the audio
// thread alone.
class EQFilter
{
public:
    // Stores the sample rate and type, sets 10 kHz, Q 0.5, unity gain, active, clears the history
    // and designs. Called before any audio runs.
    void prepare (double sampleRate, int type);

    // Designs from the current fields and installs the result, here or on the thread installing now.
    // Allocation-free and wait-free; safe on any thread.
    void updateCoefficients() noexcept;

    // How many designs updateCoefficients has been asked for so far.
    std::uint64_t getNumDesigns() const noexcept { return designGeneration.load (std::memory_order_relaxed); }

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

    // Designs and installs while requests are pending; by the thread that holds `installing`.
    void installRequested() noexcept;
    // Publishes a set to readers and hands it to the audio thread; by the thread that holds `installing`.
    void install (const BiquadCoefficients& coefficients) noexcept;

    std::atomic<bool> installRequest { false };
    std::atomic<bool> installing { false };

    // The installed set for readers: odd while a set is being written.
    std::atomic<std::uint32_t> installedSequence { 0 };
    std::array<std::atomic<float>, 5> installed { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f } }; // b0, b1, b2, a1, a2

    // The handover: the installing side fills its slot and swaps it with the middle one, marked new;
    // the audio thread swaps its slot with the middle one when that is marked new.
    static constexpr int newSetMark = 4;
    BiquadCoefficients slots[3];
    int installSlot = 1;               // the installing thread's
    std::atomic<int> middleSlot { 2 }; // slot index, plus newSetMark
    int audioSlot = 0;                 // audio thread only

    std::atomic<std::uint64_t> designGeneration { 0 };
    std::atomic<bool> historyResetRequested { false };

    StereoBiquad biquad; // audio thread only
};
