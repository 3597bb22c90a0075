#include "engine/EQEngine.h"
#include "support/ComponentRendering.h"
#include "support/DisplayArea.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour activeDot { 0xffffffff };
const juce::Colour ring { 0xffffffff };

// Below the spectrum and clear of the grid's lines and labels.
constexpr juce::Point<int> underTheSpectrum { 400, 290 };

// A few seconds of noise through the shaped curve, frame by frame as the display sees it.
void shapeAndFeed (EQEngine& engine)
{
    test::shapeCurve (engine);
    test::PinkNoise noise (42);
    juce::AudioBuffer<float> block (2, 2048);
    for (int frame = 0; frame < 30; ++frame)
    {
        noise.fill (block);
        engine.processBlock (block);
        engine.getAnalyzerFeed().display().computeFrame();
    }
}

// Each band's dot at its place at the given scale, looked at up and left of its centre, where the guide
// lines through the hovered point do not cross it. A dot under the hover bubble shows through its fill.
void expectDots (const juce::Image& image, const EQCurveEditor& curveEditor, float scale)
{
    for (int band = 0; band < EQCurveEditor::numBands; ++band)
    {
        const auto& dot = curveEditor.getDot (band);
        const auto inside = juce::Point<int> (dot.x - 2, dot.y - 2).toFloat() * scale;
        EXPECT_TRUE (
            test::hasColour (image, juce::roundToInt (inside.x), juce::roundToInt (inside.y), activeDot, 12))
            << "band " << band + 1 << " at scale " << scale;
    }
}

TEST (DisplayScreenshot, GridAnalyzerAndCurveAtTwoScales)
{
    EQEngine engine (48000.0f, 512);
    shapeAndFeed (engine);

    test::DisplayArea area (engine);
    auto& analyzer = area.analyzer;
    analyzer.showPeak = true;
    const auto gridAlone = test::render (area.grid);

    // Hovering band 3's dot (3500 Hz, +8 dB): ring, bubble and guide lines.
    test::render (area);
    const auto& hovered = area.curveEditor.getDot (2);
    area.hover ({ hovered.x + 2, hovered.y + 1 });
    ASSERT_EQ (area.curveEditor.getHoveredBand(), 2);
    const juce::Point<int> onTheRing { hovered.x, hovered.y - 6 }; // the dot's radius is 5

    for (const float scale : { 1.0f, 1.5f })
    {
        const auto image = test::render (area, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (800 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (300 * scale));
        expectDots (image, area.curveEditor, scale);
        EXPECT_TRUE (test::savePng (image, "display-area-" + juce::String (scale, 1)));
    }

    const auto hover = test::render (area);
    EXPECT_TRUE (test::hasColour (hover, onTheRing.x, onTheRing.y, ring));
    EXPECT_FALSE (test::similar (hover.getPixelAt (underTheSpectrum.x, underTheSpectrum.y),
                                 gridAlone.getPixelAt (underTheSpectrum.x, underTheSpectrum.y), 10))
        << "the analyzer's fill is missing";

    // The settings' defaults: outline only, sharp corners, no peak, no guides.
    analyzer.filled = false;
    analyzer.rounded = false;
    analyzer.showPeak = false;
    area.curveEditor.showGuides = false;
    area.hover ({ 10, 290 });
    const auto plain = test::render (area);
    expectDots (plain, area.curveEditor, 1.0f);
    EXPECT_FALSE (test::similar (plain.getPixelAt (onTheRing.x, onTheRing.y), ring, 40))
        << "a ring without hover";
    EXPECT_TRUE (test::hasColour (plain, underTheSpectrum.x, underTheSpectrum.y,
                                  gridAlone.getPixelAt (underTheSpectrum.x, underTheSpectrum.y)));
    EXPECT_TRUE (test::savePng (plain, "display-area-plain"));
}
} // namespace
