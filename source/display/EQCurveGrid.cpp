/*
 * Draws the EQ display's background once into a cached picture and copies that picture on every
 * paint. The constructor gives the picture a lambda that calls drawScale, so the drawing work runs
 * only through the picture, while paint just hands it the local bounds. drawScale fills the
 * gradient and draws ten octave lines with their frequency labels. It then collects every gain
 * tick and level tick into one path and fills that path last.
 */
#include "display/EQCurveGrid.h"

#include "display/DisplayAxes.h"

namespace
{
const juce::Colour topColour { 0xff206084 };
const juce::Colour bottomColour { 0xff2c0a48 };
const juce::Colour inkColour { 0x70f0f0ff };
constexpr float labelFontHeight = 10.0f;
constexpr int tickLength = 5;
} // namespace

// The lambda captures this, so drawScale reads the grid's current width and height each time the
// picture asks for a drawing.
EQCurveGrid::EQCurveGrid()
    : picture ([this] (juce::Graphics& g, float) { drawScale (g); })
{
    // The gradient covers the whole grid: nothing behind it needs painting.
    setOpaque (true);
}

void EQCurveGrid::drawScale (juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();
    const auto width = static_cast<float> (w);
    const auto height = static_cast<float> (h);

    g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, height, false));
    g.fillRect (0, 0, w, h);

    g.setColour (inkColour);
    g.setFont (juce::Font (labelFontHeight));

    // Octaves of 440 Hz, labelled at the top edge.
    float frequency = 27.5f;
    // Ten lines at 27.5, 55, 110, 220, 440, 880, 1760, 3520, 7040 and 14080 Hz. Each x is
    // truncated to a whole pixel, and its label starts one pixel to the right of the line.
    for (int line = 0; line < 10; ++line, frequency *= 2.0f)
    {
        const auto x = static_cast<int> (DisplayAxes::frequencyToX (frequency, width));
        g.drawLine (static_cast<float> (x), 0.0f, static_cast<float> (x), height - 1.0f, 1.0f);
        g.drawText (juce::String::formatted ("%.0f Hz", static_cast<double> (frequency)), x + 1, 0, 100, 12,
                    juce::Justification::topLeft, true);
    }

    // The edges (the gain range's ends, 0 dB and the analyzer's floor) carry neither tick nor label;
    // 0 dB gets the centre line.
    juce::Path ticks;
    const int topGain = static_cast<int> (DisplayAxes::topGain);
    const int analyzerSpan = static_cast<int> (AnalyzerFeed::spanDecibels);

    // Runs from topGain - 1 down to -(topGain - 1), so both ends of the range are skipped. Only
    // multiples of 4 get a label, such as +4 or -8, and %+d gives positive values their sign.
    for (int gain = topGain - 1; gain > -topGain; --gain)
    {
        const float y = DisplayAxes::gainToY (static_cast<float> (gain), height);
        ticks.addLineSegment ({ 0.0f, y, static_cast<float> (tickLength), y }, 1.0f);

        if (gain == 0)
            g.drawLine (0.0f, static_cast<float> (h / 2), width, static_cast<float> (h / 2), 1.0f);
        else if (gain % 4 == 0)
            g.drawText (juce::String::formatted ("%+d", gain), 10, static_cast<int> (y - 5.0f), 100, 12,
                        juce::Justification::topLeft, true);
    }

    // Runs from -1 down to -71 dB (spanDecibels is 72) on the right edge. It labels -4, -8 … -68,
    // each right-aligned in a 40-pixel box that ends 10 pixels from the edge.
    for (int level = -1; level > -analyzerSpan; --level)
    {
        const float y = DisplayAxes::levelToY (static_cast<float> (level), height);
        ticks.addLineSegment ({ width - static_cast<float> (tickLength), y, width, y }, 1.0f);

        if (level % 4 == 0)
            g.drawText (juce::String::formatted ("%+d", level), w - 50, static_cast<int> (y - 5.0f), 40, 12,
                        juce::Justification::topRight, true);
    }

    // All ticks from both loops are filled in one call.
    g.fillPath (ticks);
}

void EQCurveGrid::paint (juce::Graphics& g)
{
    picture.paint (g, getLocalBounds());
}
