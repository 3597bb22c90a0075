/*
 * Checks that audio processing makes no heap calls. With the master switch, both filters and all
 * four bands enabled, blocks are processed inside a test::ScopedAllocationCount, and its count
 * must stay at zero. Some cases run a second thread that meanwhile changes parameters, solo states
 * or preamp rows. Where the sanitizers own the allocator, allocations cannot be counted, so those
 * cases either skip or run only for the data races the sanitizers detect.
 */
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

namespace
{
class RealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every stage is switched on so that the counted blocks pass through the filters and every
        // band.
        processor.prepareToPlay (48000.0, blockSize);
        auto& engine = *processor.getEngine();
        engine.setMasterActive (true);
        engine.setHighPassFrequency (40.0f);
        engine.setLowPassFrequency (15000.0f);
        for (int band = 0; band < 4; ++band)
            engine.setBandActive (band, true);
    }

    int heapCallsWhileProcessing (int numBlocks, bool bypassed)
    {
        // The buffer is made before counting starts and reused for every block, so only the
        // processing calls are counted.
        auto buffer = test::makeSine (440.0, 48000.0, blockSize);
        juce::MidiBuffer midi;
        const test::ScopedAllocationCount count;

        for (int i = 0; i < numBlocks; ++i)
        {
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        return count.heapCalls();
    }

    // Processes while another thread repeats `step`; under the sanitizers, which own the allocator, only
    // for the data races they look for.
    void expectNoHeapCallsWhileProcessingAlongside (int numBlocks, const std::function<void()>& step)
    {
        // The flag is atomic because this thread clears it while the other thread reads it in its
        // loop.
        std::atomic<bool> running { true };
        std::thread other (
            [&]
            {
                while (running)
                    step();
            });

        const int heapCalls = heapCallsWhileProcessing (numBlocks, false);
        // The other thread is stopped and joined before the count is checked, and processing is
        // already done by then.
        running = false;
        other.join();

        // The number counted only means something where counting works, so it is checked only
        // there.
        if (test::canCountAllocations())
        {
            EXPECT_EQ (heapCalls, 0);
        }
    }

    static constexpr int blockSize = 512;
    ZorTaveloAudioProcessor processor;
};

TEST_F (RealtimeSafety, ProcessingNeverTouchesTheHeap)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers own the allocator";

    EXPECT_EQ (heapCallsWhileProcessing (2000, false), 0);
    EXPECT_EQ (heapCallsWhileProcessing (200, true), 0);
}

TEST_F (RealtimeSafety, ProcessingNeverTouchesTheHeapWhileParametersChange)
{
    std::mt19937 random (1234);
    std::uniform_int_distribution<size_t> whichParameter (0, ParameterIndex::count - 1);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    expectNoHeapCallsWhileProcessingAlongside (
        4000,
        [&]
        {
            processor.parameters[whichParameter (random)]->setValue (value (random));
            // Taking the index modulo 4 folds any parameter index into a band from 0 to 3.
            processor.getEngine()->setBandSolo (int (whichParameter (random) % 4), value (random) > 0.5f);
        });
}

// Loading preamp responses happens on the audio thread's side of the convolution: wait-free, no heap.
TEST_F (RealtimeSafety, SwitchingPreampResponsesNeverTouchesTheHeap)
{
    int row = 1;
    expectNoHeapCallsWhileProcessingAlongside (
        3000,
        [&]
        {
            processor.parameters[ParameterIndex::preampType]->setValue (float (row) / 8.0f);
            // Cycles through rows 1 to 7: after row 7, 7 % 7 + 1 = 1 wraps back to the first row.
            row = row % 7 + 1;
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        });
}

// Host automation may arrive on the audio thread itself: applying it must not touch the heap either.
TEST_F (RealtimeSafety, ApplyingHostValuesNeverTouchesTheHeap)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers own the allocator";

    const test::ScopedAllocationCount count;

    // Twenty rounds set every parameter to 0.0, 0.1 … 0.9 twice over, all from the counting
    // thread.
    for (int round = 0; round < 20; ++round)
        for (auto* parameter : processor.parameters)
            parameter->setValue (float (round % 10) / 10.0f);

    EXPECT_EQ (count.heapCalls(), 0);
}
} // namespace
