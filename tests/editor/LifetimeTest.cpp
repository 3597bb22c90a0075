// Engine lifetimes and threads: replaced engines are freed only once nothing can reach them, while the
// host prepares from other threads, audio runs, automation arrives and the editor opens and closes.
// Meant to be run repeated under AddressSanitizer and ThreadSanitizer.

#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"
#include "support/OpenEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
struct Configuration
{
    double sampleRate;
    int blockSize;
};

constexpr int hostPaceMs = 25;

constexpr Configuration configurations[] = {
    { 44100.0, 128 }, { 48000.0, 256 }, { 96000.0, 64 }, { 88200.0, 512 }, { 32000.0, 1 }
};
} // namespace

// The release returns only once the Use that could hold the replaced engine has closed, and the engine
// stays usable until then.
TEST (Lifetime, AReplacedEngineWaitsForEveryUseThatCouldHoldIt)
{
    EngineOwner owner (std::make_unique<EQEngine> (48000.0f, 64));
    auto* first = owner.current();
    std::atomic<bool> opened { false }, released { false }, usedAfterRelease { false };

    std::thread audio (
        [&]
        {
            const EngineOwner::Use use (owner);
            EXPECT_EQ (&*use, first);
            opened = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            use->processSilence (2, 64); // AddressSanitizer checks this engine is alive
            usedAfterRelease = released.load();
        });

    while (! opened)
        std::this_thread::yield();
    owner.install (std::make_unique<EQEngine> (96000.0f, 64));
    owner.releaseUnreachable();
    released = true;
    audio.join();

    EXPECT_FALSE (usedAfterRelease.load()) << "released while a Use could still hold the engine";
    EXPECT_EQ (owner.numEngines(), 1u);
    EXPECT_NE (owner.current(), first);
}

TEST (Lifetime, TheEditorsEngineIsKeptUntilTheEditorIsRebound)
{
    EngineOwner owner (std::make_unique<EQEngine> (48000.0f, 64));
    auto* bound = owner.bindEditor();

    owner.install (std::make_unique<EQEngine> (44100.0f, 64));
    owner.install (std::make_unique<EQEngine> (96000.0f, 64));
    owner.releaseUnreachable();
    EXPECT_EQ (owner.numEngines(), 2u) << "the editor's and the current engine stay, the middle one goes";
    EXPECT_EQ (bound->getSampleRate(), 48000.0f);

    owner.bindEditor();
    owner.releaseUnreachable();
    EXPECT_EQ (owner.numEngines(), 1u);
}

// A second replacement that arrives between the editor's rebind and the release must not free the
// engine the editor was just bound to.
TEST (Lifetime, EditorNeverHoldsAFreedEngineWhileTheHostKeepsPreparing)
{
    ZorTaveloAudioProcessor processor;
    test::OpenEditor open (processor);
    std::atomic<bool> running { true };
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                const auto& c = configurations[static_cast<size_t> (i) % std::size (configurations)];
                processor.prepareToPlay (c.sampleRate, c.blockSize);
            }
            running = false;
        });

    // Each pump runs the editor's timers against the engine it is bound to.
    while (running)
        test::pumpMessages (1);
    host.join();

    EXPECT_TRUE (test::pumpUntil ([&] { return open.screen().engine == processor.getEngine(); }));
    EXPECT_EQ (processor.numLiveEngines(), 1u);
}

// Everything at once, as a host under load may do it: two threads preparing in turn with different
// rates and block sizes, an audio thread processing (also bypassed), automation from another thread,
// and the editor opening and closing with its timers running.
TEST (Lifetime, HostThreadsAudioAutomationAndEditorTogether)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::mutex turn;
    std::atomic<int> preparations { 0 };

    const auto prepareInTurn = [&] (int offset)
    {
        for (int i = offset; running; i += 2)
        {
            {
                const std::lock_guard<std::mutex> lock (turn);
                const auto& c = configurations[static_cast<size_t> (i) % std::size (configurations)];
                processor.prepareToPlay (c.sampleRate, c.blockSize);
                ++preparations;
            }
            // Paced like a host reconfiguring as fast as a user can click, not faster than engines can
            // be freed.
            std::this_thread::sleep_for (std::chrono::milliseconds (hostPaceMs));
        }
    };

    std::thread hostA (prepareInTurn, 0), hostB (prepareInTurn, 1);
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 300);
            juce::MidiBuffer midi;
            for (int block = 0; running; ++block)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (i % 2, i, std::sin (0.05f * static_cast<float> (i)) * 0.5f);

                if (block % 7 == 0)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }
        });
    std::thread automation (
        [&]
        {
            juce::Random random (3);
            while (running)
            {
                auto* parameter =
                    processor.parameters[static_cast<size_t> (random.nextInt (ParameterIndex::count))];
                parameter->setValue (random.nextFloat());
            }
        });

    for (int cycle = 0; cycle < 5; ++cycle)
    {
        test::OpenEditor open (processor);
        test::pumpMessages (60);
        open.screen().knobPanel->repaint();
    }

    running = false;
    for (auto* thread : { &hostA, &hostB, &audio, &automation })
        thread->join();

    EXPECT_GT (preparations.load(), 0);
    EXPECT_TRUE (test::pumpUntil ([&] { return processor.numLiveEngines() == 1; }));
}

namespace
{
// Audio on a thread of its own, from start() to stop(), as a host's audio callback.
class AudioThread
{
public:
    explicit AudioThread (ZorTaveloAudioProcessor& p)
        : processor (p)
    {
    }

    ~AudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                while (running)
                {
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (i % 2, i, 0.25f);
                    processor.processBlock (buffer, midi);
                }
            });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    ZorTaveloAudioProcessor& processor;
    std::atomic<bool> running { false };
    std::thread thread;
};
} // namespace

// As in a host: the message thread (this test's thread) runs the editor's ticks, which follow the
// processor's engine, while another thread plays the host and a third plays audio. The host creates the
// processor, prepares it, opens the editor (under the message manager's lock, as the VST3 wrapper does),
// releases it and prepares it at another rate with the editor open, restores a state while audio runs,
// closes the editor and deletes the processor: nothing of ours may be left running or freed twice.
TEST (Lifetime, AHostOnItsOwnThreadNeverRacesTheMessageThread)
{
    constexpr int rounds = 12;
    std::atomic<bool> hostDone { false };
    std::thread host (
        [&]
        {
            juce::MemoryBlock state;
            for (int round = 0; round < rounds; ++round)
            {
                const auto& first = configurations[static_cast<size_t> (round) % std::size (configurations)];
                const auto& second =
                    configurations[static_cast<size_t> (round + 1) % std::size (configurations)];
                auto processor = std::make_unique<ZorTaveloAudioProcessor>();
                processor->prepareToPlay (first.sampleRate, first.blockSize);
                AudioThread audio (*processor);
                audio.start();

                std::unique_ptr<juce::AudioProcessorEditor> editor;
                {
                    const juce::MessageManagerLock lock;
                    editor.reset (processor->createEditorIfNeeded());
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (hostPaceMs));

                audio.stop();
                processor->releaseResources();
                processor->prepareToPlay (second.sampleRate, second.blockSize);
                audio.start();
                if (state.isEmpty())
                    processor->getStateInformation (state);
                processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                std::this_thread::sleep_for (std::chrono::milliseconds (hostPaceMs));

                {
                    const juce::MessageManagerLock lock;
                    processor->editorBeingDeleted (editor.get());
                    editor.reset();
                }
                audio.stop();
                processor.reset();
            }
            hostDone = true;
        });

    while (! hostDone)
        test::pumpMessages (1);
    host.join();
}
