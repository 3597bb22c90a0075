#include "display/EQCurveGrid.h"
#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::Colour topColour { 0xff206084 };
const juce::Colour bottomColour { 0xff2c0a48 };
const juce::Colour ink { 0x70f0f0ff };

class Grid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setSize (800, 300);
        test::render (grid);
        image = grid.getImage();
    }

    // The background of a row, taken from a column that no line, tick or label crosses.
    juce::Colour background (int y) const { return image.getPixelAt (8, y); }

    bool isInk (int x, int y) const { return ! test::similar (image.getPixelAt (x, y), background (y), 2); }

    // The image with the background and one label drawn as the grid draws its labels.
    juce::Image labelAlone (const juce::String& text, juce::Rectangle<int> area,
                            juce::Justification justification)
    {
        juce::Image reference (juce::Image::ARGB, 800, 300, true);
        juce::Graphics g (reference);
        g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, 300.0f, false));
        g.fillAll();
        g.setColour (ink);
        g.setFont (juce::Font (10.0f));
        g.drawText (text, area, justification, true);
        return reference;
    }

    // Whether the grid's pixels in an area are those of the label drawn alone.
    bool showsLabel (const juce::String& text, juce::Rectangle<int> labelArea, juce::Rectangle<int> compared,
                     juce::Justification justification = juce::Justification::topLeft)
    {
        const auto reference = labelAlone (text, labelArea, justification);
        for (int y = compared.getY(); y < compared.getBottom(); ++y)
            for (int x = compared.getX(); x < compared.getRight(); ++x)
                if (! test::similar (image.getPixelAt (x, y), reference.getPixelAt (x, y), 1))
                    return false;
        return true;
    }

    EQCurveGrid grid;
    juce::Image image;
};

TEST_F (Grid, OctaveLinesOf440HzFallOnTheFrequencyAxis)
{
    // Row 140 crosses no tick and no label: only the ten lines, each a one-pixel line centred on the
    // left edge of its column, so it covers that column and the one before.
    std::set<int> expected;
    for (const int x : { 36, 116, 196, 276, 356, 436, 516, 596, 676, 756 })
        expected.insert ({ x - 1, x });

    std::set<int> inked;
    for (int x = 0; x < 800; ++x)
        if (isInk (x, 140))
            inked.insert (x);

    EXPECT_EQ (inked, expected);
}

TEST_F (Grid, LabelsReadAsFormatted)
{
    const auto topLeft = juce::Justification::topLeft;
    EXPECT_TRUE (showsLabel ("28 Hz", { 37, 0, 100, 12 }, { 37, 0, 70, 12 }));
    EXPECT_FALSE (showsLabel ("27 Hz", { 37, 0, 100, 12 }, { 37, 0, 70, 12 }))
        << "the comparison must tell labels apart";
    EXPECT_TRUE (showsLabel ("440 Hz", { 357, 0, 100, 12 }, { 357, 0, 70, 12 }));
    EXPECT_TRUE (showsLabel ("14080 Hz", { 757, 0, 100, 12 }, { 757, 0, 38, 11 }));
    EXPECT_TRUE (showsLabel ("+20", { 10, 20, 100, 12 }, { 10, 20, 24, 12 }, topLeft));
    EXPECT_TRUE (showsLabel ("-20", { 10, 270, 100, 12 }, { 10, 270, 24, 12 }, topLeft));
    EXPECT_TRUE (showsLabel ("-4", { 750, 11, 40, 12 }, { 757, 11, 33, 12 }, juce::Justification::topRight));
    EXPECT_TRUE (
        showsLabel ("-68", { 750, 278, 40, 12 }, { 757, 278, 33, 12 }, juce::Justification::topRight));
}

TEST_F (Grid, ZeroDecibelsHasTheCentreLineInsteadOfALabel)
{
    for (const int x : { 20, 400, 790 })
        for (const int y : { 149, 150 })
            EXPECT_FALSE (test::similar (image.getPixelAt (x, y), image.getPixelAt (x, 146), 10))
                << x << ", " << y;

    // Where a "0" label would stand, between the ticks and the first octave line, there is only the line.
    for (int y = 143; y < 158; ++y)
        for (int x = 6; x < 34; ++x)
            if (y != 149 && y != 150)
            {
                EXPECT_FALSE (isInk (x, y)) << "ink at " << x << ", " << y;
            }
}

TEST_F (Grid, NoTickAtTheEdgesOfEitherScale)
{
    for (const int y : { 0, 1, 298, 299 })
        for (const int x : { 0, 2, 4, 795, 797, 799 })
            EXPECT_FALSE (isInk (x, y)) << x << ", " << y;

    // The outermost ticks: +23 dB at y = 6.25 on the left, -1 dB at y = 4.17 on the right.
    EXPECT_TRUE (isInk (2, 6));
    EXPECT_TRUE (isInk (797, 4));
}

// In a zoomed window the labels are drawn at the window's resolution, not enlarged from the image.
TEST_F (Grid, LabelsAreSharpAtLargerScales)
{
    for (const float scale : { 1.5f, 1.75f })
    {
        SCOPED_TRACE (scale);
        const auto painted = test::render (grid, scale);

        juce::Image reference (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
        {
            juce::Graphics g (reference);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setGradientFill (
                juce::ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, 300.0f, false));
            g.fillAll();
            g.setColour (ink);
            g.setFont (juce::Font (10.0f));
            g.drawText ("440 Hz", 357, 0, 100, 12, juce::Justification::topLeft, true);
        }

        const auto area = juce::Rectangle<float> (360.0f, 1.0f, 30.0f, 10.0f) * scale;
        int differing = 0;
        for (int y = static_cast<int> (area.getY()); y < static_cast<int> (area.getBottom()); ++y)
            for (int x = static_cast<int> (area.getX()); x < static_cast<int> (area.getRight()); ++x)
                differing +=
                    test::similar (painted.getPixelAt (x, y), reference.getPixelAt (x, y), 3) ? 0 : 1;
        EXPECT_EQ (differing, 0);
        if (scale == 1.5f)
            test::savePng (painted, "grid-1.5");
    }
}

// At the normal size the grid is an 800 x 300 image, as it always was, and a paint copies it.
TEST_F (Grid, PaintIsABlitOfTheImage)
{
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (800, 300));
    const auto painted = test::render (grid);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ (painted.getPixelAt (x, y), image.getPixelAt (x, y)) << x << ", " << y;
}

// The scale is drawn once for each physical scale, at the physical pixel size, not on every paint.
TEST_F (Grid, DrawsTheScaleOnceForEachPhysicalScale)
{
    for (const float scale : { 1.5f, 2.0f, 3.5f })
    {
        SCOPED_TRACE (scale);
        test::render (grid, scale);
        const auto drawn = grid.getImage();
        EXPECT_EQ (drawn.getBounds(),
                   (juce::Rectangle<float> (800.0f, 300.0f) * scale).getSmallestIntegerContainer());
        test::render (grid, scale);
        EXPECT_EQ (grid.getImage().getPixelData(), drawn.getPixelData());
    }
}
} // namespace
