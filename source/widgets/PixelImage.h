#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A picture that is drawn once and then painted as a copy of its pixels, kept at the physical pixel
// size it is painted at: its size in the component's units times the scale of the context it is painted
// into (the editor's zoom times the display's scale), so that it is as sharp as what is drawn as
// outlines beside it. The picture is drawn again only when that scale or its size changes, and painted
// at the inverse scale, so that each of its pixels lands on one pixel of the screen. At a scale of 1
// it is an image of the picture's own size, painted as it is.
class PixelImage
{
public:
    // Draws the picture in the component's units from (0, 0); `scale` is the physical pixels per unit
    // that the graphics context already maps them to.
    using Draw = std::function<void (juce::Graphics& g, float scale)>;

    explicit PixelImage (Draw drawPicture);

    // Paints the picture into `area` of the context, drawing it afresh first if the context's physical
    // scale or the area's size is not the one it was last drawn for.
    void paint (juce::Graphics& g, juce::Rectangle<int> area);

    // The picture as last drawn, and the scale it was drawn for (0 before the first paint).
    const juce::Image& getImage() const noexcept { return image; }
    float getScale() const noexcept { return scale; }

private:
    void render (juce::Rectangle<int> area, float newScale);

    const Draw draw;
    juce::Image image;
    float scale = 0.0f;
    juce::Rectangle<int> drawnSize;
};
