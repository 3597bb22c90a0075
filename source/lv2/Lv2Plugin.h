#pragma once

#include "lv2/Lv2PortTable.h"
#include "plugin/ZorTaveloAudioProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// One instance of the LV2 plug-in: the processor behind the LV2 ports. Each block, a control port the
// host has moved since the block before sets its parameter (in real units, within the port's range);
// ports the host left alone change nothing, so that a restored state stays as restored. The meters are
// written to their output ports after each block. run() allocates nothing, locks nothing and waits for
// nothing. The saved state is the processor's, stored as the framework's LV2 client stored it (the same
// key and text), so that sessions saved with either load in the other.
class Lv2Plugin
{
public:
    // An instance for the host's features: null when the host has no URID map.
    static Lv2Plugin* create (double sampleRate, const LV2_Feature* const* features);

    Lv2Plugin (double sampleRate, int maximumBlockSize, const LV2_URID_Map& map);
    ~Lv2Plugin();

    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    ZorTaveloAudioProcessor& getProcessor() noexcept { return *processor; }

    // Any thread: whether the host has moved a parameter's port to `portValue` and run() has not yet
    // applied it (it differs from the value run() last saw at that port).
    bool isPending (int parameterIndex, float portValue) const noexcept;

    // Any thread: how many run() calls have ended so far (wrapping).
    std::uint32_t completedRuns() const noexcept { return runsEnded.load (std::memory_order_acquire); }

private:
    void applyMovedPorts() noexcept;
    void process (std::uint32_t offset, int numSamples) noexcept;
    void writeMeters() noexcept;

    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<ZorTaveloAudioProcessor> processor;
    const ParameterEdits::Parameters parameters;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;

    std::array<float*, Lv2Ports::audioPorts.size()> audio {};
    std::array<const float*, ParameterIndex::count> controls {};
    std::array<std::atomic<float>, ParameterIndex::count> lastSeen {};
    const float* enabled = nullptr;
    std::array<float*, Lv2Ports::meterPorts.size()> meters {};
    std::atomic<std::uint32_t> runsEnded { 0 };

    const LV2_URID stateKey;
    const LV2_URID stringType;
};
