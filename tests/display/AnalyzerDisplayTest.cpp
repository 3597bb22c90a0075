/*
 * Drives an Analyzer through its AnalyzerFeed at 48 kHz and checks what it paints into an 800 ×
 * 300 image: silence on the bottom edge, a sine's peak dot and readout where the display mapping
 * puts them, the per-frame decay, the hold length, the display clock, freeze, and the readout's
 * side. Frames go in through test::pushSineFrame and come out through test::render; displayPoint
 * is the test's own model of where the dot should land.
 */
#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
const juce::Colour red { 0xffff0000 };
// 23.4375 Hz; a sine at bin * binWidth lies on a bin centre.
constexpr double binWidth = 48000.0 / 2048.0; // FFT bin spacing at 48 kHz

// Where the display draws display index `index` at 48 kHz: the index stands for index x Nyquist / 1023.
juce::Point<float> displayPoint (int index, float decibels)
{
    // Ten octaves from 20 Hz span the 800 px width and 72 dB the 300 px height: index 43 gives
    // 1008.80 Hz and x ≈ 452.5, -12.04 dB gives y ≈ 50.2.
    const double frequency = index * 24000.0 / 1023.0;
    return { static_cast<float> (800.0 * std::log2 (frequency / 20.0) / 10.0), 300.0f * -decibels / 72.0f };
}

// The analyzer with only its peak dot and readout visible, in opaque red.
class AnalyzerDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        analyzer.setBounds (0, 0, 800, 300);
        analyzer.fillColour = red;
        analyzer.lineColour = juce::Colours::transparentBlack;
        analyzer.filled = false;
        analyzer.showPeak = true;
        analyzer.rounded = false; // the dot at the measured level; on rounded corners see AnalyzerFrame
    }

    // Two frames of a steady sine; the second shows it over a whole block.
    void showSine (double frequency, float amplitude)
    {
        test::pushSineFrame (feed, frequency, amplitude);
        test::pushSineFrame (feed, frequency, amplitude);
    }

    juce::Point<int> dotCentre() const { return analyzer.peakPosition + juce::Point<int> (5, 5); }

    bool dotShown (const juce::Image& image, juce::Point<int> centre) const
    {
        return test::similar (image.getPixelAt (centre.x, centre.y), red);
    }

    // Declared before the analyzer, which is given its address, so the feed is built first and
    // destroyed last.
    AnalyzerFeed feed { 48000.0f };
    Analyzer analyzer { &feed };
};

TEST_F (AnalyzerDisplay, SilenceLiesOnTheBottomEdgeWithoutAPeak)
{
    analyzer.lineColour = juce::Colours::white;
    analyzer.filled = true;
    for (int frame = 0; frame < 3; ++frame)
        test::pushSineFrame (feed, 1000.0, 0.0f);

    const auto image = test::render (analyzer);
    // Rows above the last stay blank, while the last carries over 700 of its 800 pixels: the flat
    // line of silence.
    EXPECT_EQ (test::countInk (image, { 0, 0, 800, 299 }), 0);
    EXPECT_GT (test::countInk (image, { 0, 299, 800, 1 }), 700);
    EXPECT_LE (analyzer.peakLevel, 0.001f);
}

struct SineCase
{
    int bin;
    float amplitude;        // of the sum of both channels
    float expectedDecibels; // 20 log10 (amplitude / 2) for a sine on a bin centre, at most 0 dB
};

class AnalyzerSineLevels : public AnalyzerDisplay, public ::testing::WithParamInterface<SineCase>
{
};

TEST_P (AnalyzerSineLevels, ASinePeaksAtItsFrequencyAndLevel)
{
    const auto [bin, amplitude, expectedDecibels] = GetParam();
    showSine (bin * binWidth, amplitude);

    // The loudest index must be the bin, and its value, read as 0 … 1 over -72 … 0 dB, the
    // expected level: -12.04 dB is about 0.833.
    const auto* peak = std::max_element (feed.display().getScope().begin(), feed.display().getScope().end());
    EXPECT_EQ (peak - feed.display().getScope().begin(), bin);
    EXPECT_NEAR (*peak * 72.0f - 72.0f, expectedDecibels, 0.1f);

    const auto image = test::render (analyzer);
    const auto expected = displayPoint (bin, expectedDecibels);
    EXPECT_NEAR (static_cast<float> (dotCentre().x), expected.x, 1.0f);
    EXPECT_NEAR (static_cast<float> (dotCentre().y), expected.y, 1.5f);
    EXPECT_TRUE (dotShown (image, { dotCentre().x, std::max (dotCentre().y, 1) }));
    // The readout names the display index's frequency: bin 43 is fed at 1007.81 Hz and reads
    // 1008.80 Hz.
    EXPECT_TRUE (
        analyzer.peakText.endsWith (juce::String::formatted (" dB @ %.2f Hz", bin * 24000.0 / 1023.0)))
        << analyzer.peakText;
}

// Levels follow 20 log10 (amplitude / 2): 0.5 gives -12.04 dB, 1 gives -6.02 dB, 3 would give
// +3.52 dB but is held at 0 dB.
INSTANTIATE_TEST_SUITE_P (
    Sines, AnalyzerSineLevels,
    ::testing::Values (SineCase { 43, 2.0f, 0.0f },    // full scale on both channels, 1 kHz
                       SineCase { 43, 0.5f, -12.04f }, //
                       SineCase { 171, 1.0f, -6.02f }, // 4 kHz
                       SineCase { 43, 3.0f, 0.0f }));  // above the reference: the top edge

TEST_F (AnalyzerDisplay, DisplayValuesFallByTheDecayFactorPerFrame)
{
    showSine (43 * binWidth, 1.0f);
    test::pushSineFrame (feed, 1000.0, 0.0f); // still the last block of the sine

    for (int frame = 0; frame < 5; ++frame)
    {
        std::array<float, AnalyzerFeed::scopeSize> before;
        std::copy (feed.display().getScope().begin(), feed.display().getScope().end(), before.begin());
        test::pushSineFrame (feed, 1000.0, 0.0f);

        // Every value of the scope must scale by exactly 0.912011 per silent frame, within
        // ASSERT_FLOAT_EQ's four ulps.
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_FLOAT_EQ (feed.display().getScope()[i], before[i] * 0.912011f)
                << "frame " << frame << ", index " << i;
    }
    // 0.912011^5 ≈ 0.63, so a value still above 0.5 shows the decay ran on the sine's level, not
    // on an emptied scope.
    EXPECT_GT (feed.display().getScope()[43], 0.5f);
}

class AnalyzerPeakHold : public AnalyzerDisplay, public ::testing::WithParamInterface<int>
{
};

TEST_P (AnalyzerPeakHold, ThePeakShowsOnOneFewerPaintsThanTheHoldFrames)
{
    // With 25 the dot shows on paints 1 … 24, is gone on the 25th and back on the 26th.
    analyzer.holdFrames = GetParam();
    showSine (43 * binWidth, 0.5f);

    auto image = test::render (analyzer);
    const auto centre = dotCentre();
    ASSERT_TRUE (dotShown (image, centre));

    for (int paint = 2; paint < analyzer.holdFrames; ++paint)
        ASSERT_TRUE (dotShown (test::render (analyzer), centre)) << "paint " << paint;

    EXPECT_FALSE (dotShown (test::render (analyzer), centre)) << "the hold has ended";
    EXPECT_TRUE (dotShown (test::render (analyzer), centre)) << "the current maximum is the new peak";
}

INSTANTIATE_TEST_SUITE_P (HoldTimes, AnalyzerPeakHold, ::testing::Values (25, 50));

TEST_F (AnalyzerDisplay, ItsClockComputesTheFramesItPaints)
{
    for (int i = 0; i <= AnalyzerFeed::fftSize; ++i)
        feed.audio().pushSample (std::sin (0.1f * static_cast<float> (i)));
    ASSERT_TRUE (feed.display().isBlockReady());

    // Only the analyzer's clock, run by the message loop, can take the ready block; the scope peak
    // above 0.5 shows the frame was computed.
    EXPECT_TRUE (test::pumpUntil ([&] { return ! feed.display().isBlockReady(); }));
    EXPECT_GT (*std::max_element (feed.display().getScope().begin(), feed.display().getScope().end()), 0.5f);
}

TEST_F (AnalyzerDisplay, FreezeKeepsThePlotUntilReleased)
{
    analyzer.lineColour = juce::Colours::white;
    showSine (43 * binWidth, 0.5f);
    const auto before = test::render (analyzer);
    const auto firstPeak = analyzer.peakPosition;

    analyzer.frozen = true;
    showSine (171 * binWidth, 2.0f);
    const auto frozen = test::render (analyzer);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ (frozen.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;

    // A single paint after release lets the plot catch up: amplitude 2 at bin 171 puts the dot
    // near 4 kHz at 0 dB.
    analyzer.frozen = false;
    test::render (analyzer);
    EXPECT_NE (analyzer.peakPosition, firstPeak);
    EXPECT_NEAR (static_cast<float> (dotCentre().x), displayPoint (171, 0.0f).x, 1.0f);
}

struct ReadoutCase
{
    int bin;
    bool readoutLeftOfDot;
};

class AnalyzerReadout : public AnalyzerDisplay, public ::testing::WithParamInterface<ReadoutCase>
{
};

TEST_P (AnalyzerReadout, TheReadoutSitsOnTheSideWithRoom)
{
    showSine (GetParam().bin * binWidth, 0.5f);
    const auto image = test::render (analyzer);
    const auto dot = analyzer.peakPosition;

    // Both windows are 20 px tall around the dot's row and leave out the 10 px from peakPosition.x
    // on, so they count only the readout's ink.
    const int right = test::countInk (image, { dot.x + 10, dot.y - 10, 170, 20 });
    const int left = test::countInk (image, { dot.x - 160, dot.y - 10, 160, 20 });
    if (GetParam().readoutLeftOfDot)
    {
        EXPECT_GT (left, 50);
        EXPECT_EQ (right, 0);
    }
    else
    {
        EXPECT_GT (right, 50);
        EXPECT_EQ (left, 0);
    }
}

// 1 kHz: the dot at x = 447, room on the right; 15 kHz: x = 759, beyond 800 - 170 - 10.
INSTANTIATE_TEST_SUITE_P (Sides, AnalyzerReadout,
                          ::testing::Values (ReadoutCase { 43, false }, ReadoutCase { 640, true }));
} // namespace
