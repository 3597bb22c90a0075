/*
 * Tests the preamp stage: the embedded impulse responses themselves, and that the processor plays
 * the response its preamp row selects. readImpulseResponse decodes a response from the binary
 * resources, and largestGainDb measures it. The Preamp fixture prepares a processor at 44.1 kHz
 * and feeds it silence, then a unit impulse, so the output block is the processor's own impulse
 * response. Responses load in the background, so the helpers poll with test::pollUntil until the
 * output changes or matches before anything is compared.
 */
#include "model/PreampTable.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/OpenEditor.h"
#include "support/SignalHelpers.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Returns an empty buffer when the resource is absent or is not 2-channel, 44.1 kHz, 16-bit, so a
// wrong file fails the later length checks instead of being compared.
juce::AudioBuffer<float> readImpulseResponse (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return {};

    juce::WavAudioFormat wav;
    // The stream wraps the resource without copying it. The reader takes the stream over once it
    // is made, and passing true has the stream deleted if no reader can be created.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, static_cast<size_t> (size), false), true));
    if (reader == nullptr || reader->numChannels != 2 || reader->sampleRate != 44100.0 ||
        reader->bitsPerSample != 16)
        return {};

    juce::AudioBuffer<float> buffer (2, static_cast<int> (reader->lengthInSamples));
    // Both channel flags are true so that a stereo file fills both buffer channels.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Largest gain of a channel of an impulse response over 20 Hz .. 20 kHz, in dB.
double largestGainDb (const juce::AudioBuffer<float>& ir, int channel)
{
    // Starts far below any real level so the first frequency always replaces it.
    double largest = -1000.0;
    for (int i = 0; i < 400; ++i)
    {
        // 400 points spaced evenly in log frequency: i = 0 gives 20 Hz, i = 133 gives 20 × 10 =
        // 200 Hz, and i = 399 gives 20 × 1000 = 20 kHz.
        const double frequency = 20.0 * std::pow (1000.0, i / 399.0);
        // A direct DFT at one frequency: each sample is multiplied by e^(−j2πfn/44100) and the
        // products are summed. The magnitude of the sum is the channel's gain at that frequency.
        std::complex<double> sum;
        for (int n = 0; n < ir.getNumSamples(); ++n)
            sum += double (ir.getSample (channel, n)) *
                   std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * n / 44100.0);
        largest = std::max (largest, test::toDecibels (std::abs (sum)));
    }
    return largest;
}

// The embedded responses in the order of their files.
const char* const responseNames[] = { "IR_01_Neve1073_dc_wav",    "IR_02_API512_dc_wav",
                                      "IR_03_DRAWMER1960_dc_wav", "IR_04_SS_MP573_dc_wav",
                                      "IR_05_OSA_MP1_dc_wav",     "IR_06_UA1176_dc_wav",
                                      "IR_07_7X500_dc_wav",       "IR_08_TLA50_dc_wav" };

TEST (PreampResponses, AreShortGentleAndDistinct)
{
    std::vector<juce::AudioBuffer<float>> responses;

    for (const auto* name : responseNames)
    {
        SCOPED_TRACE (name);
        int size = 0;
        ASSERT_NE (BinaryData::getNamedResource (name, size), nullptr);
        // A 44-byte WAV header plus 441 frames × 2 channels × 2 bytes gives 1808 bytes. 441 frames
        // at 44.1 kHz last 10 ms.
        EXPECT_EQ (size, 44 + 441 * 4); // 16-bit stereo, 441 frames, no padding

        auto ir = readImpulseResponse (name);
        ASSERT_EQ (ir.getNumSamples(), 441);
        for (int channel = 0; channel < 2; ++channel)
        {
            // No boost above 3 dB at any of the 400 frequencies.
            EXPECT_LE (largestGainDb (ir, channel), 3.0);
            // Samples 400 to 440, the last 41 of the 441, must stay under 1e-3.
            EXPECT_LT (ir.getMagnitude (channel, 400, 41), 1.0e-3f); // decayed before the 10 ms end
        }
        EXPECT_GT (std::abs (ir.getSample (0, 5) - ir.getSample (1, 5)),
                   0.0f); // the channels differ a little

        // Each response is compared with every earlier one at samples 3 and 40, so all eight must
        // differ from one another.
        for (const auto& other : responses)
            EXPECT_GT (std::abs (other.getSample (0, 3) - ir.getSample (0, 3)) +
                           std::abs (other.getSample (0, 40) - ir.getSample (0, 40)),
                       1.0e-4f);
        responses.push_back (ir);
    }

    // There are eight rows for eight files, but row 7 names the eighth file, not the seventh.
    ASSERT_EQ (preampIRs.size(), 8u);
    EXPECT_STREQ (preampIRs[7].resourceName, "IR_08_TLA50_dc_wav");
    EXPECT_STREQ (preampIRs[0].resourceName, "");
}

class Preamp : public ::testing::Test
{
protected:
    // The size passed to prepareToPlay and the size of every block the helpers feed.
    static constexpr int blockSize = 512;

    void SetUp() override { prepare (44100.0); }

    void prepare (double rate)
    {
        // Stored before preparing because runImpulse sizes its silence from it.
        sampleRate = rate;
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // The response of the whole processor to a unit impulse, once a newly selected response is in use
    // (from the first block after the selection).
    juce::AudioBuffer<float> impulseResponseAfterLoading()
    {
        // Polls until the output is no longer a bare pass-through, that is, until sample 0 differs
        // from 1 or anything in samples 1 to 500 rises above 1e-6.
        test::pollUntil (
            [this]
            {
                const auto response = runImpulse();
                return std::abs (response.getSample (0, 0) - 1.0f) > 1.0e-6f ||
                       response.getMagnitude (0, 1, 500) > 1.0e-6f;
            });
        // The block that ended the polling may have begun before the switch, so a fresh run gives
        // a block played wholly with the new response.
        return runImpulse(); // once more, from a block that starts with the response in use
    }

    juce::AudioBuffer<float> runImpulse()
    {
        // 0.1 s of silence (4410 samples at 44.1 kHz) is processed first so that earlier impulses
        // have passed through before the measured block.
        juce::AudioBuffer<float> silence (2, static_cast<int> (sampleRate * 0.1));
        silence.clear();
        test::processInBlocks (processor, silence, blockSize);

        juce::AudioBuffer<float> impulse (2, blockSize);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        test::processInBlocks (processor, impulse, blockSize);
        // The impulse buffer was processed in place, so it now holds the output.
        return impulse;
    }

    // Whether the processor comes to play the response, polled while it loads on the convolution's
    // background thread.
    ::testing::AssertionResult comesToPlay (const juce::AudioBuffer<float>& expected)
    {
        // Kept outside the lambda so that the failure message can report the last distance
        // measured.
        double difference = 0.0;
        const auto heardIt = [&]
        {
            const auto heard = runImpulse();
            difference = 0.0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < expected.getNumSamples(); ++i)
                    difference += std::abs (heard.getSample (channel, i) - expected.getSample (channel, i));
            // The absolute differences are summed over both channels and the expected length, for
            // example 2 × 441 samples for a response file.
            return difference < 1.0e-3;
        };
        if (test::pollUntil (heardIt))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the response heard is " << difference << " away";
    }

    double sampleRate = 44100.0;
    ZorTaveloAudioProcessor processor;
};

TEST_F (Preamp, RowSevenPlaysTheEighthResponseAndTheEqSwitchLeavesItOn)
{
    processor.getEngine()->setPreampType (7);
    const auto heard = impulseResponseAfterLoading();
    const auto expected = readImpulseResponse ("IR_08_TLA50_dc_wav");
    // The seventh file, which the table skips, is a near neighbour that the output must not match.
    const auto unused = readImpulseResponse ("IR_07_7X500_dc_wav");

    // The EQ master switch is off by default, so the preamp is heard while it stays off.
    EXPECT_FALSE (processor.getEngine()->getSettings().masterActive);
    double differenceToExpected = 0, differenceToUnused = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 441; ++i)
        {
            differenceToExpected += std::abs (heard.getSample (channel, i) - expected.getSample (channel, i));
            differenceToUnused += std::abs (heard.getSample (channel, i) - unused.getSample (channel, i));
        }
    EXPECT_LT (differenceToExpected, 1.0e-3);
    EXPECT_GT (differenceToUnused, 1.0e-2);
}

TEST_F (Preamp, NeutralIsTransparentAtOnce)
{
    processor.getEngine()->setPreampType (3);
    impulseResponseAfterLoading();

    // Switching back to row 0 is checked without polling: the very next impulse must pass through
    // exactly unchanged.
    processor.getEngine()->setPreampType (0);
    EXPECT_EQ (processor.getEngine()->getSettings().preampType, 0);
    const auto heard = runImpulse();
    EXPECT_EQ (heard.getSample (0, 0), 1.0f);
    EXPECT_EQ (heard.getMagnitude (0, 1, blockSize - 1), 0.0f);
}

TEST_F (Preamp, ASampleRateChangeKeepsTheSelectedResponse)
{
    // Row r is set through the host parameter as r / 8, here 0.25 for row 2, before re-preparing
    // at 48 kHz.
    processor.parameters[ParameterIndex::preampType]->setValue (2.0f / 8.0f);
    prepare (48000.0);
    const auto heard = impulseResponseAfterLoading();
    EXPECT_EQ (processor.getEngine()->getSettings().preampType, 2);
    // A tail after sample 0 shows that a response still plays after the rate change.
    EXPECT_GT (heard.getMagnitude (0, 1, 300), 1.0e-3f);
}

TEST_F (Preamp, HostBlocksLargerThanPreparedAreConvolvedWhole)
{
    processor.getEngine()->setPreampType (1);
    impulseResponseAfterLoading();

    // Three prepared blocks go in a single call. The check on the last third shows the end of the
    // block carries signal.
    auto buffer = test::makeSine (1000.0, sampleRate, blockSize * 3);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (test::allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude (0, blockSize * 2, blockSize), 0.3f);
}

// Rows 1 to 6 chosen by the host: each plays the response of its file, and the editor's selector shows
// the row by its short name.
TEST_F (Preamp, RowsOneToSixPlayTheirResponsesUnderTheirShortNames)
{
    const char* const shortNames[] = { "N1073", "A512", "D1960", "MP573", "MP1", "1176" };
    test::OpenEditor open (processor);
    const auto& selector = *open.screen().knobPanel->preampSelector;

    for (int row = 1; row <= 6; ++row)
    {
        SCOPED_TRACE ("row " + std::to_string (row));
        // row / 8 maps row 1 to 0.125 up to row 6 at 0.75.
        processor.parameters[ParameterIndex::preampType]->setValue (static_cast<float> (row) / 8.0f);
        EXPECT_EQ (processor.getEngine()->getSettings().preampType, row);
        EXPECT_STREQ (preampIRs[static_cast<size_t> (row)].shortName, shortNames[row - 1]);
        EXPECT_TRUE (comesToPlay (readImpulseResponse (responseNames[row - 1])));
        // The selector's text is checked while the message loop is pumped, until it shows the
        // row's short name.
        EXPECT_TRUE (test::pumpUntil ([&] { return selector.getText() == shortNames[row - 1]; }))
            << selector.getText();
    }
}
} // namespace
