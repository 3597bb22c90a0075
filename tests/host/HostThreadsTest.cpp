// A host calls the plug-in from its own thread while the plug-in's own message thread, inside the
// bundle, runs whatever the plug-in does there (the editor's ticks): creating, preparing at new rates,
// releasing and deleting on the host's thread must never race it.
#include "host/BuiltPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
using test::Bundle;

constexpr int blockSize = 256;
// After the second preparation the host processes blocks for a while, up to a little longer than a
// timer of the plug-in's message thread might wait, so that whatever the preparation left for that
// thread runs while the host processes and deletes.
constexpr int longestProcessingMs = 32;
constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
constexpr int numRates = static_cast<int> (std::size (rates));

const Bundle bundles[] = { test::vst3Bundle(), test::lv2Bundle() };

double rateFor (int round)
{
    return rates[round % numRates];
}

// One block of a sine through the instance; whether everything that came out is finite.
bool processesFinite (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));

    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

class HostThreads : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        formats.addDefaultFormats();
        const auto found = test::findBuiltPlugin (formats, GetParam());
        ASSERT_TRUE (found.has_value());
        description = *found;
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->enableAllBuses();
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

// What a host does when the user changes the sample rate and then removes the plug-in or closes the
// session, over and over.
TEST_P (HostThreads, CreatePrepareReleasePrepareAgainProcessAndDeleteManyTimes)
{
    constexpr int rounds = 500;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int round = 0; round < rounds; ++round)
    {
        auto instance = create (rateFor (round));
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rateFor (round), blockSize);
        instance->releaseResources();
        instance->prepareToPlay (rateFor (round + 1), blockSize);
        const auto until =
            juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (round % longestProcessingMs);
        do
            ASSERT_TRUE (processesFinite (*instance, buffer)) << "round " << round;
        while (juce::Time::getMillisecondCounter() < until);
    }
}

// The editor is open and audio runs on a thread of its own while the host prepares at a new rate, under
// the instance's callback lock as the framework's audio player does.
TEST_P (HostThreads, PreparesAtNewRatesWithTheEditorOpenWhileAudioRuns)
{
    constexpr int rounds = 200;
    auto instance = create (rateFor (0));
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rateFor (0), blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> running { true }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            while (running)
            {
                {
                    const juce::ScopedLock lock (instance->getCallbackLock());
                    if (! processesFinite (*instance, buffer))
                        finite = false;
                }
                ++blocks;
                std::this_thread::yield();
            }
        });

    for (int round = 1; round <= rounds; ++round)
    {
        {
            const juce::ScopedLock lock (instance->getCallbackLock());
            instance->prepareToPlay (rateFor (round), blockSize);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    running = false;
    audio.join();
    editor.reset();
    instance.reset();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), rounds);
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

// What the audio thread spends on each block while the editor opens and closes beside it, as a host
// shows and hides the plug-in's window: opening the editor must cost a block nothing it could notice.
TEST_P (HostThreads, OpeningTheEditorCostsTheAudioThreadNothingABlockCouldNotice)
{
    constexpr double sampleRate = 88200.0;
    constexpr int smallBlock = 64;
    constexpr int cycles = 8;
    juce::String error;
    auto instance = formats.createPluginInstance (description, sampleRate, smallBlock, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay (sampleRate, smallBlock);

    std::atomic<bool> running { true };
    std::vector<double> blockSeconds;
    blockSeconds.reserve (1 << 20);
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, smallBlock);
            while (running)
            {
                const double before = threadCpuSeconds();
                {
                    const juce::ScopedLock lock (instance->getCallbackLock());
                    processesFinite (*instance, buffer);
                }
                if (blockSeconds.size() < blockSeconds.capacity())
                    blockSeconds.push_back (threadCpuSeconds() - before);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    running = false;
    audio.join();

    // The audio thread's own CPU time, not wall time: what the block itself did, whatever else ran. Work
    // switched on with the editor would cost every opening (eight here) a block of milliseconds. Blocks
    // stay far below their duration: all but one in a thousand under half of it, in a Debug build on a
    // busy machine too (an optimised build stays under a third of it), and the worst, which the machine's
    // own noise may lengthen now and then, under two.
    std::sort (blockSeconds.begin(), blockSeconds.end());
    const double blockDuration = smallBlock / sampleRate;
    const double nearlyWorst = blockSeconds[blockSeconds.size() * 999 / 1000];
    std::ostringstream figures;
    figures << blockSeconds.size() << " blocks, median " << 1.0e6 * blockSeconds[blockSeconds.size() / 2]
            << " us, 99.9 % " << 1.0e6 * nearlyWorst << " us, worst " << 1.0e6 * blockSeconds.back()
            << " us, block " << 1.0e6 * blockDuration << " us";
    std::printf ("%s\n", figures.str().c_str());
    EXPECT_LT (nearlyWorst, 0.5 * blockDuration) << figures.str();
    EXPECT_LT (blockSeconds.back(), 2.0 * blockDuration) << figures.str();
}

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info)
{
    return info.param.formatName;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostThreads, ::testing::ValuesIn (bundles), bundleName);
} // namespace
