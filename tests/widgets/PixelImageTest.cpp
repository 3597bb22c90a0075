#include "widgets/PixelImage.h"
#include "support/ComponentRendering.h"
#include "support/PixelChecks.h"
#include "widgets/DensityImages.h"

#include <gtest/gtest.h>

namespace
{
// A picture of thin strokes and small text, whose edges show any enlargement or resampling.
void drawPicture (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202830));
    g.setColour (juce::Colour (0xffe0e8f0));
    g.drawLine (3.0f, 2.0f, 37.0f, 17.0f, 1.0f);
    g.setFont (juce::Font (10.0f));
    g.drawText ("+20 Hz", 2, 4, 36, 12, juce::Justification::topLeft, true);
}

// A component that paints the picture through a PixelImage, inset in its bounds, and counts the drawings.
class Picture : public juce::Component
{
public:
    Picture()
        : image (
              [this] (juce::Graphics& g, float)
              {
                  ++drawings;
                  drawPicture (g);
              })
    {
        setSize (60, 40);
    }

    void paint (juce::Graphics& g) override { image.paint (g, area); }

    const juce::Rectangle<int> area { 10, 6, 40, 20 };
    PixelImage image;
    int drawings = 0;
};

// The picture drawn straight into an image at a scale, as outlines: what a sharp painting shows.
juce::Image outlines (float scale, juce::Rectangle<int> size)
{
    juce::Image reference (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (reference);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawPicture (g);
    return reference;
}

// At every scale the painted pixels are the picture drawn as outlines at that scale, where the area's
// corner falls on a whole pixel: the image is made at the physical size and copied, not resampled.
TEST (PixelImage, PaintsThePictureAtThePhysicalPixelSize)
{
    for (const float scale : { 1.0f, 1.5f, 2.0f, 3.5f })
    {
        SCOPED_TRACE (scale);
        Picture picture;
        const auto painted = test::render (picture, scale);
        const auto& image = picture.image.getImage();
        const auto physical = (picture.area.withZeroOrigin().toFloat() * scale).getSmallestIntegerContainer();
        EXPECT_EQ (image.getBounds(), physical);
        EXPECT_EQ (picture.image.getScale(), scale);

        const auto reference = outlines (scale, physical);
        const auto origin = (picture.area.getPosition().toFloat() * scale).toInt();
        EXPECT_EQ (test::countDifferingPixels (painted, origin, reference), 0);
    }
}

TEST (PixelImage, DrawsAgainOnlyWhenTheScaleOrSizeChanges)
{
    Picture picture;
    const struct
    {
        float scale;
        int drawings;
    } steps[] = { { 1.5f, 1 }, { 1.5f, 1 }, { 2.0f, 2 }, { 2.0f, 2 }, { 1.5f, 3 }, { 1.0f, 4 }, { 1.0f, 4 } };
    for (const auto& step : steps)
    {
        test::render (picture, step.scale);
        EXPECT_EQ (picture.drawings, step.drawings) << "at " << step.scale;
    }

    juce::Image canvas (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (canvas);
    picture.image.paint (g, { 0, 0, 30, 20 });
    EXPECT_EQ (picture.drawings, 5) << "a new size draws the picture again";
    EXPECT_EQ (picture.image.getImage().getBounds(), juce::Rectangle<int> (30, 20));
}

// A file of a whole density is copied as it is; between densities the densest file that is reduced to
// no less than half is drawn, so that no pixel of it is skipped; nothing is enlarged up to 4.
TEST (DensityImages, ChoosesTheDensestFileReducedToNoLessThanHalf)
{
    const struct
    {
        float scale;
        int density;
    } cases[] = { { 0.8f, 1 }, { 1.0f, 1 },  { 1.0004f, 1 }, { 1.1f, 2 }, { 1.3f, 2 },
                  { 1.5f, 3 }, { 1.75f, 3 }, { 1.9996f, 2 }, { 2.0f, 2 }, { 2.2f, 4 },
                  { 2.6f, 4 }, { 3.0f, 3 },  { 3.5f, 4 },    { 4.0f, 4 }, { 6.0f, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (DensityImages::densityFor (c.scale), c.density) << "at " << c.scale;
}
} // namespace
