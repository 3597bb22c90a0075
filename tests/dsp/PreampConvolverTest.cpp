#include "dsp/PreampConvolver.h"
#include "dsp/PreampResponses.h"
#include "engine/EQEngine.h"
#include "support/AllocationCounter.h"
#include "support/SignalHelpers.h"
#include "support/Waiting.h"

#include <BinaryData.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
constexpr int firstRow = 1;
constexpr int lastRow = 7;

juce::AudioBuffer<float> noise (int numChannels, int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (numChannels, length);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            buffer.setSample (channel, i, value (random));
    return buffer;
}

// Samples [from, from + length) of each channel of `input` convolved with the same channel of `response`,
// in double precision, the input before `from` taken as it is and before 0 as silence.
std::vector<std::vector<double>> directConvolution (const juce::AudioBuffer<float>& input,
                                                    const juce::AudioBuffer<float>& response, int from,
                                                    int length)
{
    std::vector<std::vector<double>> output (static_cast<size_t> (input.getNumChannels()),
                                             std::vector<double> (static_cast<size_t> (length)));
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
        {
            double sum = 0.0;
            for (int k = 0; k < response.getNumSamples() && k <= from + i; ++k)
                sum += static_cast<double> (response.getSample (channel, k)) *
                       input.getSample (channel, from + i - k);
            output[static_cast<size_t> (channel)][static_cast<size_t> (i)] = sum;
        }
    return output;
}

// The largest difference of `heard` from `expected` relative to the largest expected sample, in dB.
double errorDecibels (const juce::AudioBuffer<float>& heard, const std::vector<std::vector<double>>& expected,
                      int heardFrom = 0)
{
    double largestError = 0.0, largestValue = 0.0;
    for (size_t channel = 0; channel < expected.size(); ++channel)
        for (size_t i = 0; i < expected[channel].size(); ++i)
        {
            const double value = expected[channel][i];
            const double sample =
                heard.getSample (static_cast<int> (channel), heardFrom + static_cast<int> (i));
            largestError = std::max (largestError, std::abs (sample - value));
            largestValue = std::max (largestValue, std::abs (value));
        }
    return test::toDecibels (largestError / largestValue);
}

// Runs channels 0 and (unless mono) 1 of the buffer through the convolver in blocks of `blockSize`.
void convolveInBlocks (PreampConvolver& convolver, juce::AudioBuffer<float>& buffer, int blockSize, bool mono)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, buffer.getNumSamples() - start);
        convolver.process (buffer.getWritePointer (0, start),
                           mono ? nullptr : buffer.getWritePointer (1, start), length);
    }
}

struct ConvolutionCase
{
    double sampleRate;
    int preparedBlockSize;
    int hostBlockSize;
    int row;
    bool mono;
};

// Blocks of one sample, odd lengths, the prepared size and more than it; partitions from the smallest to
// the largest; responses of one to eight partitions; both channels and the left one alone.
const ConvolutionCase convolutionCases[] = {
    { 44100.0, 512, 512, 1, false },   { 48000.0, 512, 1, 2, false },    { 48000.0, 512, 37, 3, false },
    { 48000.0, 512, 512, 4, false },   { 48000.0, 512, 1300, 5, false }, { 96000.0, 512, 512, 6, false },
    { 96000.0, 64, 64, 7, false },     { 48000.0, 64, 37, 1, true },     { 48000.0, 8, 8, 2, false },
    { 96000.0, 4096, 4096, 3, false }, { 192000.0, 256, 300, 4, false }, { 44100.0, 100, 100, 5, true },
};

TEST (PreampConvolver, MatchesADirectConvolutionOfTheResponseAtEveryRateAndBlockSize)
{
    for (const auto& c : convolutionCases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, prepared " + juce::String (c.preparedBlockSize) +
                      ", blocks of " + juce::String (c.hostBlockSize) + ", row " + juce::String (c.row) +
                      (c.mono ? ", mono" : ""));
        const PreampResponses responses (c.sampleRate, c.preparedBlockSize);
        const auto* response = responses.find (c.row);
        ASSERT_NE (response, nullptr);

        PreampConvolver convolver (responses.getPartitionSize(), responses.getMaximumPartitions());
        convolver.setResponse (response);

        const int length = 3 * response->getSamples().getNumSamples() + 2 * c.hostBlockSize + 777;
        const auto input = noise (c.mono ? 1 : 2, length, static_cast<unsigned> (c.row));
        auto heard = input;
        convolveInBlocks (convolver, heard, c.hostBlockSize, c.mono);

        EXPECT_LT (errorDecibels (heard, directConvolution (input, response->getSamples(), 0, length)),
                   -90.0);
    }
}

TEST (PreampConvolver, AnImpulseComesOutAsTheResponseInTheSameSample)
{
    const PreampResponses responses (48000.0, 512);
    PreampConvolver convolver (responses.getPartitionSize(), responses.getMaximumPartitions());
    const auto& samples = responses.find (lastRow)->getSamples();
    convolver.setResponse (responses.find (lastRow));

    juce::AudioBuffer<float> buffer (2, samples.getNumSamples() + 10);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);

    // The first sample alone, then the rest: its output is there before any later input.
    convolveInBlocks (convolver, buffer, 1, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        ASSERT_GT (std::abs (samples.getSample (channel, 0)), 1.0e-3f);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float expected = i < samples.getNumSamples() ? samples.getSample (channel, i) : 0.0f;
            ASSERT_NEAR (buffer.getSample (channel, i), expected, 1.0e-6f)
                << "channel " << channel << ", " << i;
        }
    }
}

TEST (PreampConvolver, WithoutAResponseTheInputPassesUnchanged)
{
    const PreampResponses responses (48000.0, 512);
    PreampConvolver convolver (responses.getPartitionSize(), responses.getMaximumPartitions());
    const auto input = noise (2, 2000, 9);

    for (const bool afterAResponse : { false, true })
    {
        if (afterAResponse)
        {
            convolver.setResponse (responses.find (firstRow));
            auto ignored = input;
            convolveInBlocks (convolver, ignored, 512, false);
            convolver.setResponse (nullptr);
        }
        auto heard = input;
        convolveInBlocks (convolver, heard, 300, false);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (heard.getReadPointer (channel), input.getReadPointer (channel),
                                    sizeof (float) * 2000),
                       0);
    }
}

// The framework's own convolution, loaded with a response file as the preamp stage used to load it,
// is the reference for the response at each rate: the same resampling, length and gain.
// It loads on a background thread; until then it holds a unit impulse resampled from 44.1 kHz, which has
// other lengths than the response.
juce::AudioBuffer<float> frameworkImpulseResponse (const char* data, int size, double sampleRate,
                                                   int responseLength, int length)
{
    constexpr int blockSize = 512;
    juce::dsp::Convolution convolution;
    convolution.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    convolution.loadImpulseResponse (data, static_cast<size_t> (size), juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, 1024,
                                     juce::dsp::Convolution::Normalise::no);

    juce::AudioBuffer<float> block (2, blockSize);
    // The framework's convolution loads a response on its own thread and takes it up while processing.
    test::pollUntil (
        [&]
        {
            block.clear();
            juce::dsp::AudioBlock<float> audio (block);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
            return convolution.getCurrentIRSize() == responseLength;
        });
    convolution.reset(); // no crossfade from the unit impulse it had before

    juce::AudioBuffer<float> response (2, length);
    response.clear();
    response.setSample (0, 0, 1.0f);
    response.setSample (1, 0, 1.0f);
    for (int start = 0; start < length; start += blockSize)
    {
        juce::dsp::AudioBlock<float> audio (response.getArrayOfWritePointers(), 2,
                                            static_cast<size_t> (start),
                                            static_cast<size_t> (std::min (blockSize, length - start)));
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }
    return response;
}

TEST (PreampResponses, AreTheResponsesTheFrameworksConvolutionPlayedAtEachRate)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const PreampResponses responses (sampleRate, 512);
        EXPECT_EQ (responses.find (0), nullptr);

        for (int row = firstRow; row <= lastRow; ++row)
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, row " + juce::String (row));
            int size = 0;
            const char* data =
                BinaryData::getNamedResource (preampIRs[static_cast<size_t> (row)].resourceName, size);
            const auto* response = responses.find (row);
            ASSERT_NE (response, nullptr);

            const auto& ours = response->getSamples();
            EXPECT_EQ (ours.getNumSamples(), juce::roundToInt (441.0 * sampleRate / 44100.0));
            const auto framework = frameworkImpulseResponse (data, size, sampleRate, ours.getNumSamples(),
                                                             ours.getNumSamples() + 512);

            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < ours.getNumSamples(); ++i)
                    ASSERT_NEAR (ours.getSample (channel, i), framework.getSample (channel, i), 2.0e-6f)
                        << "channel " << channel << ", sample " << i;
                EXPECT_LT (framework.getMagnitude (channel, ours.getNumSamples(), 512), 2.0e-6f);
            }
        }
    }
}

TEST (PreampResponses, UnreadableDataHasNoResponse)
{
    const char notAWavFile[] = "RIFF\x10\0\0\0WAVEjunk";
    EXPECT_EQ (PreampResponses::readAtRate (notAWavFile, sizeof (notAWavFile), 48000.0).getNumSamples(), 0);
    EXPECT_EQ (PreampResponses::readAtRate (notAWavFile, 0, 48000.0).getNumSamples(), 0);
}

// The engine with its EQ off: what comes out is the preamp's output.
class PreampSwitch : public ::testing::Test
{
protected:
    static constexpr int blockSize = 512;

    // A block of noise through the engine, and what the selected row's response makes of that block
    // alone (from silence) or after `before` (if given).
    double runBlockAgainst (int row, const juce::AudioBuffer<float>* before = nullptr)
    {
        const auto block = noise (2, blockSize, seed++);
        auto heard = block;
        engine.processBlock (heard);

        juce::AudioBuffer<float> history (2, (before != nullptr ? before->getNumSamples() : 0) + blockSize);
        if (before != nullptr)
            for (int channel = 0; channel < 2; ++channel)
                history.copyFrom (channel, 0, *before, channel, 0, before->getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            history.copyFrom (channel, history.getNumSamples() - blockSize, block, channel, 0, blockSize);
        last = block;

        const auto& response = engine.getPreampResponses().find (row)->getSamples();
        return errorDecibels (
            heard, directConvolution (history, response, history.getNumSamples() - blockSize, blockSize));
    }

    EQEngine engine { 48000.0f, blockSize };
    juce::AudioBuffer<float> last;
    unsigned seed = 1;
};

TEST_F (PreampSwitch, TakesEffectAtTheNextBlockWithTheHistoryCleared)
{
    ASSERT_FALSE (engine.getSettings().masterActive);

    engine.setPreampType (3);
    EXPECT_LT (runBlockAgainst (3), -90.0);
    const auto first = last;
    EXPECT_LT (runBlockAgainst (3, &first), -90.0);

    // The new response starts from silence: nothing of the earlier blocks rings on.
    engine.setPreampType (5);
    EXPECT_LT (runBlockAgainst (5), -90.0);

    // Neutral passes the next block unchanged; selecting a row again starts it afresh.
    engine.setPreampType (0);
    const auto block = noise (2, blockSize, 99);
    auto heard = block;
    engine.processBlock (heard);
    EXPECT_EQ (std::memcmp (heard.getReadPointer (1), block.getReadPointer (1), sizeof (float) * blockSize),
               0);

    engine.setPreampType (5);
    EXPECT_LT (runBlockAgainst (5), -90.0);
}

TEST (PreampConvolver, NeverTouchesTheHeapAtAnyPartitionSize)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers own the allocator";

    for (int prepared = PreampConvolver::smallestPartition; prepared <= PreampConvolver::largestPartition;
         prepared *= 2)
    {
        SCOPED_TRACE (prepared);
        const PreampResponses responses (96000.0, prepared);
        PreampConvolver convolver (responses.getPartitionSize(), responses.getMaximumPartitions());
        auto buffer = noise (2, 4 * prepared + 3, 5);

        const test::ScopedAllocationCount count;
        for (int row = firstRow; row <= lastRow; ++row)
        {
            convolver.setResponse (responses.find (row));
            for (const int blockSize : { 1, 37, prepared, 3 * prepared + 1 })
                convolveInBlocks (convolver, buffer, blockSize, row == lastRow);
        }
        EXPECT_EQ (count.heapCalls(), 0);
    }
}
} // namespace
