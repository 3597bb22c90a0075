// A host calls the plug-in from its own thread while the plug-in's own message thread, inside the
// bundle, runs whatever the plug-in does there (the editor's ticks): creating, preparing at new rates,
// releasing and deleting on the host's thread must never race it.
#include "host/BuiltPlugin.h"
#include "support/AllocationCounter.h"
#include "support/ForkCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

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
bool processesFinite (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer,
                      juce::MidiBuffer& midi)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));

    midi.clear();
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
    juce::MidiBuffer midi;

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
            ASSERT_TRUE (processesFinite (*instance, buffer, midi)) << "round " << round;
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
            juce::MidiBuffer midi;
            while (running)
            {
                {
                    const juce::ScopedLock lock (instance->getCallbackLock());
                    if (! processesFinite (*instance, buffer, midi))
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

// What the calling thread has used so far: its own CPU time, the page faults it took and the times it
// gave up the processor to wait.
struct ThreadUsage
{
    double cpuSeconds = 0.0;
    long faults = 0;
    long waits = 0;
};

ThreadUsage threadUsage()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return { static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec),
             usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw };
}

// What the audio thread did inside its blocks while the editor opened and closed beside it. The host's
// own side of a block may call the heap (the framework's VST3 host does, the same calls every block):
// what counts is a block calling it more often than the blocks before the editor first opened.
struct BlockRecord
{
    std::vector<double> cpuSeconds;
    int heapCallsBefore = 0;
    int blocksWithMoreHeapCalls = 0;
    long faults = 0;
    long waits = 0;

    void add (const ThreadUsage& before, const ThreadUsage& after, int heapCalls)
    {
        if (cpuSeconds.size() == cpuSeconds.capacity())
            return;
        cpuSeconds.push_back (after.cpuSeconds - before.cpuSeconds);
        blocksWithMoreHeapCalls += heapCalls > heapCallsBefore ? 1 : 0;
        faults += after.faults - before.faults;
        waits += after.waits - before.waits;
    }
};

std::string describe (BlockRecord& record, double blockDuration)
{
    auto& seconds = record.cpuSeconds;
    std::sort (seconds.begin(), seconds.end());
    std::ostringstream text;
    text << seconds.size() << " blocks, CPU median " << 1.0e6 * seconds[seconds.size() / 2] << " us, 99.9 % "
         << 1.0e6 * seconds[seconds.size() * 999 / 1000] << " us, worst " << 1.0e6 * seconds.back()
         << " us (block " << 1.0e6 * blockDuration << " us); blocks with more heap calls than before "
         << record.blocksWithMoreHeapCalls << " (before: " << record.heapCallsBefore << "), page faults "
         << record.faults << ", waits " << record.waits;
    return text.str();
}

// What the audio thread does in each block while the editor opens and closes beside it, as a host shows
// and hides the plug-in's window. Work switched on with the editor would show on the audio thread as a
// heap call (a buffer or an analyzer set up there), a wait (a lock the editor's side holds, or a page
// fault stalled behind the process's memory map) or a long block. The first two must never happen; the
// CPU time per block, which the machine's own noise lengthens now and then, is printed for the record.
// Nor may the plug-in start a child process in the host's process: the fork copies the host's memory map
// while its threads' page faults wait, and every page the audio thread writes next faults once more.
TEST_P (HostThreads, OpeningTheEditorCostsTheAudioThreadNothingABlockCouldNotice)
{
    constexpr double sampleRate = 88200.0;
    constexpr int smallBlock = 64;
    constexpr int cycles = 8;
    constexpr int warmUpBlocks = 32;
    juce::String error;
    auto instance = formats.createPluginInstance (description, sampleRate, smallBlock, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay (sampleRate, smallBlock);
    // A host's own windowing, which may start child processes as it comes up, is up long before it shows
    // a plug-in's editor.
    juce::Desktop::getInstance();
    ASSERT_TRUE (test::countForks());
    const int forksBefore = test::forksSoFar;

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    BlockRecord record;
    record.cpuSeconds.reserve (1 << 20);
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, smallBlock);
            juce::MidiBuffer midi;
            while (running)
            {
                const juce::ScopedLock lock (instance->getCallbackLock());
                const auto before = threadUsage();
                const test::ScopedAllocationCount count;
                processesFinite (*instance, buffer, midi);
                const int heapCalls = count.heapCalls();
                const auto after = threadUsage();
                if (blocks < warmUpBlocks)
                    record.heapCallsBefore = heapCalls;
                else
                    record.add (before, after, heapCalls);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

    while (blocks < warmUpBlocks)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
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

    const int childProcesses = test::forksSoFar - forksBefore;
    const auto figures =
        describe (record, smallBlock / sampleRate) + "; child processes " + std::to_string (childProcesses);
    std::printf ("%s\n", figures.c_str());
    if (test::canCountAllocations())
    {
        EXPECT_EQ (record.blocksWithMoreHeapCalls, 0) << figures;
    }
    EXPECT_EQ (record.waits, 0) << figures;
    EXPECT_EQ (childProcesses, 0) << figures;
}

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info)
{
    return info.param.formatName;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostThreads, ::testing::ValuesIn (bundles), bundleName);
} // namespace
