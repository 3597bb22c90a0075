/*
 * Checks the engine's level and phase meters and its spectrum analyzer feed by driving a prepared
 * processor, at 48 kHz in 480-sample blocks unless a test picks other sizes, with constant levels
 * or sines and reading back published values. The Metering fixture supplies the feeding helpers
 * and meter reads; the parametrised MeterTimes suite checks rise times after a level step, and
 * EngineAnalyzerFeed adds access to the analyzer. Analyzer tests depend on order: audio fills a
 * 2048-sample block, which then waits until computeFrame consumes it, and AnalyzerFeedInternals
 * reads the feed's internal buffers to see which block is waiting.
 */
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

class Metering : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (sampleRate, blockSize); }

    EQEngine& engine() { return *processor.getEngine(); }

    // Feeds `seconds` of a constant-level signal (left, right) through the processor.
    void feed (float left, float right, double seconds)
    {
        // Buffer length in samples, for example 0.1 s gives 4800.
        juce::AudioBuffer<float> buffer (2, static_cast<int> (seconds * sampleRate));
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, buffer.getNumSamples());
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, buffer.getNumSamples());
        test::processInBlocks (processor, buffer, blockSize);
    }

    void feedSine (double seconds, float rightSign)
    {
        auto buffer = test::makeSine (440.0, sampleRate, static_cast<int> (seconds * sampleRate));
        // Multiplies only the right channel; -1 gives opposite polarity.
        buffer.applyGain (1, 0, buffer.getNumSamples(), rightSign);
        test::processInBlocks (processor, buffer, blockSize);
    }

    float meter (MeterBank::Meter which) { return engine().getMeters().getValue (which); }

    ZorTaveloAudioProcessor processor;
};

TEST_F (Metering, LevelsRiseQuicklyAndFallWithTheReleaseTime)
{
    // 0.1 s is long enough for the rise to settle.
    feed (1.0f, 0.5f, 0.1);
    EXPECT_NEAR (meter (MeterBank::inputLeft), 1.0f, 1.0e-4f);
    EXPECT_NEAR (meter (MeterBank::inputRight), 0.5f, 1.0e-4f);

    feed (0.0f, 0.0f, 1.0);
    // One second of silence leaves 1 % of the level with the default release.
    EXPECT_NEAR (meter (MeterBank::inputLeft), 0.01f, 1.0e-4f);

    // A zero release is stored as a zero coefficient and a 10 ms fall reaches exactly 0.
    engine().setMeterReleaseTime (0.0f);
    EXPECT_EQ (engine().getMeters().getFollower (MeterBank::inputLeft).release.load(), 0.0f);
    feed (1.0f, 1.0f, 0.1);
    feed (0.0f, 0.0f, 0.01);
    EXPECT_EQ (meter (MeterBank::inputLeft), 0.0f);
}

TEST_F (Metering, PhaseShowsOppositePolarityAndMono)
{
    engine().setMasterActive (true);
    feedSine (0.5, -1.0f);
    // Opposite polarity drives the phase meter close to 1.
    EXPECT_GT (meter (MeterBank::phase), 0.9f);

    // A shorter release so the phase reading falls within 1.5 s of in-phase signal.
    engine().setMeterReleaseTime (250.0f);
    feedSine (1.5, 1.0f);
    EXPECT_LT (meter (MeterBank::phase), 1.0e-3f);

    // A mono buffer is a pair of equal channels.
    juce::AudioBuffer<float> mono = test::makeSine (440.0, sampleRate, 4800, 1);
    test::processInBlocks (processor, mono, blockSize);
    EXPECT_LT (meter (MeterBank::phase), 1.0e-3f);
    // Equal channels give equal input readings.
    EXPECT_EQ (meter (MeterBank::inputLeft), meter (MeterBank::inputRight));
}

TEST_F (Metering, WithTheEqOffTheOutputMetersFallTowardsSilence)
{
    engine().setMasterActive (true);
    feedSine (0.2, -1.0f);
    const float outputBefore = meter (MeterBank::outputLeft);
    EXPECT_GT (outputBefore, 0.4f);

    engine().setMasterActive (false);
    EXPECT_EQ (meter (MeterBank::outputLeft), 0.0f); // published values are zeroed at once

    feedSine (1.0, -1.0f);
    // After one second the output meter holds 1 % of its earlier value, within 0.2 % of it.
    EXPECT_NEAR (meter (MeterBank::outputLeft), outputBefore * 0.01f, outputBefore * 0.002f);
    EXPECT_GT (meter (MeterBank::inputLeft), 0.4f); // the input meters keep moving

    feedSine (4.0, -1.0f);
    // Settles at the 1e-8 level the output followers are fed while the EQ is off.
    EXPECT_NEAR (meter (MeterBank::outputLeft), 1.0e-8f, 1.0e-9f);
    // That level sums far below the 0.001 threshold, so phase reads near 0.
    EXPECT_LT (meter (MeterBank::phase), 1.0e-3f);
}

TEST_F (Metering, ResetsZeroThePublishedValuesButNotTheFollowers)
{
    feed (1.0f, 1.0f, 0.1);
    // Releasing resources zeroes the published values.
    processor.releaseResources();
    EXPECT_EQ (meter (MeterBank::inputLeft), 0.0f);

    feed (0.0f, 0.0f, 0.01);
    // Above 0.9 after 10 ms of silence, so the follower still held about 1.0.
    EXPECT_GT (meter (MeterBank::inputLeft), 0.9f); // resumes from the follower's own value
}

TEST_F (Metering, HostBypassLetsTheMetersFall)
{
    feed (1.0f, 1.0f, 0.1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i)
        processor.processBlockBypassed (buffer, midi);
    EXPECT_NEAR (meter (MeterBank::inputLeft), 0.01f, 1.0e-4f);
}

// A level meter closes 99 % of a rise within 10 ms and the phase meter within 50 ms; half the time closes
// 90 %. The phase figure stays 0 while the summed output level is below 0.001.
struct MeterCase
{
    const char* name;
    float settled;     // both channels, in phase, for 0.1 s first
    float left, right; // then this
    double milliseconds;
    MeterBank::Meter meter;
    // Tolerance is 2e-3 in AfterAStep.
    float expected;
};

void PrintTo (const MeterCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds parameters to the Metering fixture, so each row gets a freshly prepared processor.
class MeterTimes : public Metering, public ::testing::WithParamInterface<MeterCase>
{
};

TEST_P (MeterTimes, AfterAStep)
{
    const auto& c = GetParam();
    engine().setMasterActive (true);
    feed (c.settled, c.settled, 0.1);
    feed (c.left, c.right, c.milliseconds / 1000.0);
    EXPECT_NEAR (meter (c.meter), c.expected, 2.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (
    Meters, MeterTimes,
    ::testing::Values (
        MeterCase { "InputLevelAfter10ms", 0.0f, 1.0f, 1.0f, 10.0, MeterBank::inputLeft, 0.99f },
        MeterCase { "InputLevelAfter5ms", 0.0f, 1.0f, 1.0f, 5.0, MeterBank::inputRight, 0.9f },
        MeterCase { "OutputLevelAfter10ms", 0.0f, 1.0f, 1.0f, 10.0, MeterBank::outputLeft, 0.99f },
        MeterCase { "OutputLevelAfter5ms", 0.0f, 1.0f, 1.0f, 5.0, MeterBank::outputRight, 0.9f },
        MeterCase { "PhaseAfter50ms", 1.0f, 1.0f, -1.0f, 50.0, MeterBank::phase, 0.99f },
        MeterCase { "PhaseAfter25ms", 1.0f, 1.0f, -1.0f, 25.0, MeterBank::phase, 0.9f },
        MeterCase { "PhaseOfASummedOutputOf0_0009", 0.0f, 0.00045f, -0.00045f, 500.0, MeterBank::phase,
                    0.0f },
        MeterCase { "PhaseOfASummedOutputOf0_0011", 0.0f, 0.00055f, -0.00055f, 500.0, MeterBank::phase,
                    1.0f }),
    [] (const ::testing::TestParamInfo<MeterCase>& row) { return std::string (row.param.name); });

} // namespace

// The feed's buffers, which only its two sides touch.
struct AnalyzerFeedInternals
{
    // The block handed to the display side and waiting there.
    static const float* waitingBlock (const AnalyzerFeed& feed) { return feed.fftData; }
    // The audio side's block still being filled.
    static const float* collecting (const AnalyzerFeed& feed) { return feed.audioSide.fifo; }
    static float decay (const AnalyzerFeed& feed) { return feed.displaySide.decay; }
};

namespace
{
class EngineAnalyzerFeed : public Metering
{
protected:
    AnalyzerFeed& analyzer() { return engine().getAnalyzerFeed(); }
};

TEST_F (EngineAnalyzerFeed, ASinePeaksAtItsDisplayIndexAndLevel)
{
    // 0.25 on each channel: the analyzer sees their sum, 0.5, which is -12 dB on its scale.
    auto buffer = test::makeSine (1000.0, sampleRate, 4096, 2, 0.25f);
    test::processInBlocks (processor, buffer, blockSize);
    // 4096 samples fill at least one 2048-sample block.
    ASSERT_TRUE (analyzer().display().isBlockReady());

    analyzer().display().computeFrame();
    // Computing a frame consumes the waiting block.
    EXPECT_FALSE (analyzer().display().isBlockReady());

    const auto* peak =
        std::max_element (analyzer().display().getScope().begin(), analyzer().display().getScope().end());
    const auto index = peak - analyzer().display().getScope().begin();
    EXPECT_TRUE (index == 42 || index == 43) << index; // 1000 Hz / (48000 Hz / 2048)
    // The scope maps decibels onto 0 to 1 over 72 dB: -12.04 dB reads (72 - 12.04) / 72, about
    // 0.833.
    EXPECT_NEAR (*peak, (72.0f - 12.04f) / 72.0f, 0.01f);
    // Pinned to 24000 / 1023 Hz, about 23.46 Hz.
    EXPECT_EQ (analyzer().display().getBinFrequency(), 48000.0f * 0.5f / 1023.0f);
}

TEST_F (EngineAnalyzerFeed, AFullBlockWaitingForTheDisplayMakesLaterBlocksDrop)
{
    // Three 2048-sample blocks of a mono ramp.
    juce::AudioBuffer<float> ramp (1, 2048 * 3);
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, float (i) * 1.0e-5f);
    test::processInBlocks (processor, ramp, 512);

    ASSERT_TRUE (analyzer().display().isBlockReady());
    // The first block is the one handed over; the mono sample is counted on both channels.
    EXPECT_FLOAT_EQ (AnalyzerFeedInternals::waitingBlock (analyzer())[100], 2.0f * 100.0f * 1.0e-5f);
    // Had a later block replaced the first, entry 100 would hold the ramp at sample 2148; this
    // entry past the 2048 audio samples is zero.
    EXPECT_EQ (AnalyzerFeedInternals::waitingBlock (analyzer())[2048], 0.0f);
}

TEST_F (EngineAnalyzerFeed, PreAndPostTapsAndSwitchingTheFeedOff)
{
    engine().setMasterActive (true);
    engine().setMasterGain (-12.0f);
    // Three full frames so the scope shows the steady sine rather than decay left by an earlier
    // frame; returns the scope's peak.
    auto feedBlock = [this]
    {
        for (int frame = 0; frame < 3; ++frame)
        {
            auto buffer = test::makeSine (1000.0, sampleRate, 2048, 2, 0.25f);
            test::processInBlocks (processor, buffer, 512);
            analyzer().display().computeFrame();
        }
        return *std::max_element (analyzer().display().getScope().begin(),
                                  analyzer().display().getScope().end());
    };

    const float post = feedBlock();
    engine().setAnalyzerPre (true);
    // Clearing keeps the post-tap frames from carrying into the pre-tap reading.
    analyzer().clear();
    const float pre = feedBlock();
    // The pre tap reads before the -12 dB master gain, so the peaks differ by 12 dB on the 72 dB
    // scale.
    EXPECT_NEAR ((pre - post) * 72.0f, 12.0f, 0.2f);

    // Once off, the scope shows nothing and the collecting block stays all zero.
    engine().setAnalyzerOn (false);
    analyzer().clear();
    feedBlock();
    EXPECT_EQ (
        *std::max_element (analyzer().display().getScope().begin(), analyzer().display().getScope().end()),
        0.0f);
    EXPECT_EQ (*std::max_element (AnalyzerFeedInternals::collecting (analyzer()),
                                  AnalyzerFeedInternals::collecting (analyzer()) + AnalyzerFeed::fftSize),
               0.0f);
}

// Switching the feed off while a full block waits for the display: the clear discards the block, so
// no frame of it is shown afterwards.
TEST_F (EngineAnalyzerFeed, AClearDiscardsABlockWaitingForTheDisplay)
{
    auto loud = test::makeSine (1000.0, sampleRate, 2048 * 2, 2, 0.25f);
    test::processInBlocks (processor, loud, 512);
    analyzer().display().computeFrame();
    // The first block was consumed, so the second one is left waiting.
    test::processInBlocks (processor, loud, 512);
    ASSERT_TRUE (analyzer().display().isBlockReady());

    engine().setAnalyzerOn (false);
    analyzer().clear();
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // Silence only, so any nonzero scope value afterwards could come only from the discarded
    // block.
    test::processInBlocks (processor, silence, 512);

    for (int frame = 0; frame < 3; ++frame)
        analyzer().display().computeFrame();

    EXPECT_EQ (
        *std::max_element (analyzer().display().getScope().begin(), analyzer().display().getScope().end()),
        0.0f);
    EXPECT_FALSE (analyzer().display().isBlockReady());
}

TEST_F (EngineAnalyzerFeed, DisplayValuesDecayFrameByFrame)
{
    auto loud = test::makeSine (1000.0, sampleRate, 2048 * 2, 2, 0.25f);
    test::processInBlocks (processor, loud, 512);
    analyzer().display().computeFrame();
    // Bin 43 is one of the two bins a 1000 Hz tone peaks in.
    const float before = analyzer().display().getScope()[43];

    juce::AudioBuffer<float> silence (2, 2048 * 2);
    silence.clear();
    test::processInBlocks (processor, silence, 512);
    analyzer().display().computeFrame(); // the block holding the end of the sine
    test::processInBlocks (processor, silence, 512);
    analyzer().display().computeFrame();
    const float afterSilentFrame = analyzer().display().getScope()[43];

    // The per-frame decay factor the display side applies.
    EXPECT_NEAR (AnalyzerFeedInternals::decay (analyzer()), 0.912011f, 1.0e-6f);
    EXPECT_LT (afterSilentFrame, before);
    // One frame of decay lowers the bin, but by less than 20 %.
    EXPECT_GT (afterSilentFrame, before * 0.8f);
}
} // namespace
