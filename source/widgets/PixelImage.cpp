/*
 * Caches the picture as an image at physical resolution: paint calls render when the scale or size
 * has changed, then copies the image into the area.
 */
#include "widgets/PixelImage.h"

PixelImage::PixelImage (Draw drawPicture)
    : draw (std::move (drawPicture))
{
}

void PixelImage::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Nothing is drawn or cached for an empty area.
    if (area.isEmpty())
        return;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (physicalScale != scale || area.withZeroOrigin() != drawnSize)
        render (area, physicalScale);

    if (physicalScale == 1.0f)
    {
        g.drawImageAt (image, area.getX(), area.getY());
        return;
    }

    // The inverse scale cancels the context's: the image's pixels are copied, not resampled.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (
        image, juce::AffineTransform::scale (1.0f / physicalScale).translated (area.getPosition().toFloat()));
}

void PixelImage::render (juce::Rectangle<int> area, float newScale)
{
    scale = newScale;
    drawnSize = area.withZeroOrigin();

    // The physical size rounds up and never falls below 1 by 1: 101 by 50 units at a scale of 1.5
    // give 152 by 75 pixels.
    const auto physical = (area.withZeroOrigin().toFloat() * newScale).getSmallestIntegerContainer();
    // The image starts cleared, so pixels the picture leaves untouched stay transparent.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, physical.getWidth()),
                         juce::jmax (1, physical.getHeight()), true);
    juce::Graphics g (image);
    if (newScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (newScale));
    draw (g, newScale);
}
