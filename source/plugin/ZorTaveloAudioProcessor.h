#pragma once

#include "engine/EQEngine.h"
#include "model/ParameterTable.h"
#include "plugin/EngineOwner.h"
#include "plugin/ParameterEdits.h"
#include "plugin/ZorParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <mutex>

// The plug-in's processor: adapts the host interface to the EQ engine, keeps the 23 host parameters,
// which drive the engine (never the other way), and rebuilds the engine when the audio configuration
// changes. A new engine starts from the parameters and the engine switches kept here.
class ZorTaveloAudioProcessor : public juce::AudioProcessor
{
public:
    // The host parameter class, known by the processor's name as well.
    using ZorParameter = ::ZorParameter;

    ZorTaveloAudioProcessor();
    ~ZorTaveloAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    // Mono or stereo, the same on input and output: the channels the engine processes.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The current engine; never null. For the message thread: other threads reach the engine only
    // through an EngineOwner::Use.
    EQEngine* getEngine() const noexcept { return engines.current(); }

    // Any thread, the audio thread included (wait-free): the current engine's meter values, in the order
    // MeterBank publishes them.
    std::array<float, MeterBank::numMeters> meterValues() const noexcept;

    // Message thread (or a thread holding its lock), for the editor: binds it to the current engine,
    // which stays alive until the editor is bound to another one or lets go of it, and frees the engine
    // it was bound to before unless that is still current. Nothing tells the editor of a new engine:
    // it compares its engine with getEngine() on its own ticks, so no work of ours is ever posted to
    // the message thread, where it could outlive the processor.
    EQEngine* bindEditorToEngine();
    void unbindEditorFromEngine();

    // The host parameters, for the editor's edits (ParameterEdits).
    ParameterEdits::Parameters getHostParameters() const;

    // Message thread: the engine's switches that are not host parameters. They go to the current
    // engine and to every engine made later.
    void setAnalyzerOn (bool on);
    void setAnalyzerPre (bool pre);
    void setMeterReleaseTime (float milliseconds);

    // How many engines are alive, the current one included; for tests.
    size_t numLiveEngines() const { return engines.numEngines(); }

    static int findParameterIndex (const juce::String& id);

    std::array<ZorParameter*, ParameterIndex::count> parameters {};

private:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBlockSize = 256;

    // Gives an engine the parameters' values and the engine switches.
    void applySettingsTo (EQEngine& engine) const;
    std::unique_ptr<EQEngine> makeEngine (double sampleRate, int maximumBlockSize);
    // Installs a new engine unless the configuration is the one the current engine was made for.
    bool replaceEngineFor (double sampleRate, int maximumBlockSize);
    void notifyHostOfAllParameters();

    // Hosts may prepare from any thread; one preparation at a time.
    std::mutex prepareLock;
    double currentSampleRate = defaultSampleRate;
    int currentBlockSize = defaultBlockSize;

    // The engine switches: any thread reads them when it makes or prepares an engine.
    std::atomic<bool> analyzerOn { true };
    std::atomic<bool> analyzerPre { false };
    std::atomic<float> meterReleaseMilliseconds { 1000.0f };

    EngineOwner engines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorTaveloAudioProcessor)
};
