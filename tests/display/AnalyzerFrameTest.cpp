#include "support/AllocationCounter.h"
#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double binWidth = 48000.0 / 2048.0; // FFT bin spacing at 48 kHz

// One block of a sine that starts at phase 0, so that feeding it again and again is a steady signal.
std::vector<float> sineBlock (int bin, float amplitude)
{
    std::vector<float> block (AnalyzerFeed::fftSize);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * bin *
                                                             binWidth * static_cast<double> (i) / 48000.0));
    return block;
}

// The analyzer's work for one display frame, without the rasteriser: the transform and the plot.
void frame (Analyzer& analyzer, const std::vector<float>& block)
{
    auto& feed = *analyzer.getFeed();
    for (const auto sample : block)
        feed.audio().pushSample (sample);
    feed.display().computeFrame();
    analyzer.rebuildPlot();
}

std::vector<std::pair<juce::Path::Iterator::PathElementType, std::vector<float>>>
elements (const juce::Path& path)
{
    std::vector<std::pair<juce::Path::Iterator::PathElementType, std::vector<float>>> result;
    for (juce::Path::Iterator i (path); i.next();)
        result.push_back ({ i.elementType, { i.x1, i.y1, i.x2, i.y2 } });
    return result;
}

class AnalyzerFrame : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        analyzer.setBounds (0, 0, 800, 300);
        analyzer.showPeak = true;
        analyzer.rounded = GetParam();
    }

    AnalyzerFeed feed { 48000.0f };
    Analyzer analyzer { &feed };
};

TEST_P (AnalyzerFrame, SteadyFramesMakeNoHeapCalls)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers own the allocator";

    const auto block = sineBlock (43, 1.0f);
    for (int i = 0; i < 2 * analyzer.holdFrames; ++i)
        frame (analyzer, block);

    const test::ScopedAllocationCount count;
    for (int i = 0; i < 3 * analyzer.holdFrames; ++i) // the hold ends and the same peak is found again
        frame (analyzer, block);
    EXPECT_EQ (count.heapCalls(), 0);
    EXPECT_TRUE (analyzer.peakText.endsWith (" dB @ 1008.80 Hz")) << analyzer.peakText;
}

TEST_P (AnalyzerFrame, RoundedPlotIsTheFrameworksRounding)
{
    for (const int bin : { 5, 43, 171, 640 })
    {
        SCOPED_TRACE (bin);
        const auto block = sineBlock (bin, 0.7f);
        frame (analyzer, block);
        frame (analyzer, block);
        if (! analyzer.rounded)
            continue;

        const auto actual = elements (analyzer.roundedPlot);
        const auto expected = elements (analyzer.plot.createPathWithRoundedCorners (20.0f));
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            ASSERT_EQ (actual[i].first, expected[i].first) << "element " << i;
            for (size_t c = 0; c < 4; ++c)
                ASSERT_NEAR (actual[i].second[c], expected[i].second[c], 1.0e-3f) << "element " << i;
        }
    }
}

// The peak dot sits on the drawn line, with the corners rounded or not. A sine on a low bin has its
// points far apart, where the rounding cuts the peak most.
TEST_P (AnalyzerFrame, ThePeakDotSitsOnTheDrawnPlot)
{
    analyzer.filled = false;
    analyzer.fillColour = juce::Colours::red;
    analyzer.lineColour = juce::Colours::white;

    for (const int bin : { 5, 12, 43, 171 })
    {
        SCOPED_TRACE (bin);
        const auto block = sineBlock (bin, 1.0f);
        frame (analyzer, block); // still shows the previous sine's last block
        analyzer.peakLevel = 0.0f;
        frame (analyzer, block);
        frame (analyzer, block);

        const auto image = test::render (analyzer);
        const auto centre = analyzer.peakPosition + juce::Point<int> (5, 5);
        int lineTop = -1;
        for (int y = 0; y < image.getHeight() && lineTop < 0; ++y)
            if (image.getPixelAt (centre.x, y).getGreen() > 100)
                lineTop = y;

        EXPECT_NEAR (centre.y, lineTop, 2) << "dot centre " << centre.toString();
        if (GetParam() && bin == 5)
            test::savePng (image, "analyzer_rounded_peak");
    }
}

INSTANTIATE_TEST_SUITE_P (RoundedAndPlain, AnalyzerFrame, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& shape)
                          { return shape.param ? "Rounded" : "Plain"; });
} // namespace
