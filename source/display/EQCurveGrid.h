#pragma once

#include "widgets/PixelImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The background of the EQ display: a gradient with the octave lines of 440 Hz, the EQ gain scale on
// the left and the analyzer level scale on the right. The whole display is repainted 25 times a second,
// so the scale is drawn once into an image, at the physical pixel size the grid is painted at (its size
// times the window's zoom and the display's scale), and every paint copies it. It is drawn again only
// when that scale changes: zoomed or on a denser screen its lines and labels are as sharp as the
// outlines drawn beside them.
class EQCurveGrid : public juce::Component
{
public:
    EQCurveGrid();

    // The scale as last drawn, at the physical pixel size of the last paint (empty before it).
    const juce::Image& getImage() const noexcept { return picture.getImage(); }

    void paint (juce::Graphics& g) override;

private:
    void drawScale (juce::Graphics& g) const;

    PixelImage picture;
};
