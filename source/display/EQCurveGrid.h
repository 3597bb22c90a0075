#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The background of the EQ display: a gradient with the octave lines of 440 Hz, the EQ gain scale on
// the left and the analyzer level scale on the right. The scale is rendered once into an image that
// the owner creates and hands over; at the image's own resolution every paint is a single blit of
// it, because the whole display is repainted 25 times a second. At a larger scale the grid is drawn
// at that resolution instead, so that lines and labels stay sharp. Either way the framework keeps the
// result at the window's scale in a cache of its own, so each frame copies pixels.
class EQCurveGrid : public juce::Component
{
public:
    EQCurveGrid();

    // The image the grid renders into and paints from (800 x 300, ARGB, cleared).
    void setImage (juce::Image newImage);

    // Draws the complete scale into the image for the grid's current size.
    void renderGrid();

    void paint (juce::Graphics& g) override;

private:
    void drawScale (juce::Graphics& g) const;

    juce::Image image;
};
