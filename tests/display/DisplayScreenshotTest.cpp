#include "DisplayTestHelpers.h"
#include "display/EQCurveEditor.h"
#include "display/EQCurveGrid.h"
#include "engine/EQEngine.h"
#include "support/ComponentRendering.h"

#include <gtest/gtest.h>

namespace
{
// The upper display area as the main screen stacks it: grid, analyzer of the engine's feed, curve editor.
class DisplayArea : public juce::Component
{
public:
    explicit DisplayArea (EQEngine& engine)
        : analyzer (&engine.getAnalyzerFeed())
        , curveEditor (300, &engine)
    {
        setSize (800, 300);

        grid.setSize (800, 300);
        grid.setImage (juce::Image (juce::Image::ARGB, 800, 300, true));
        grid.renderGrid();
        addAndMakeVisible (grid);

        analyzer.fillColour = juce::Colour (0x807aa5c9);
        analyzer.lineColour = juce::Colour (0xffd3d3d3);
        analyzer.setBounds (0, 0, 800, 300);
        addAndMakeVisible (analyzer);

        addAndMakeVisible (curveEditor);
    }

    EQCurveGrid grid;
    Analyzer analyzer;
    EQCurveEditor curveEditor;
};

// A shaped curve and a few seconds of pink-ish noise through it, frame by frame as the display sees it.
void shapeAndFeed (EQEngine& engine)
{
    engine.setMasterActive (true);
    engine.setHighPassFrequency (30.0f);
    engine.setLowPassFrequency (18000.0f);
    const float frequencies[] = { 120.0f, 700.0f, 3500.0f, 9000.0f };
    const float gains[] = { 4.0f, -6.0f, 8.0f, -3.0f };
    const float qs[] = { 1.0f, 1.5f, 2.0f, 1.0f };
    for (int b = 0; b < 4; ++b)
    {
        engine.setBandFrequency (b, frequencies[b]);
        engine.setBandGain (b, gains[b]);
        engine.setBandQ (b, qs[b]);
        engine.setBandActive (b, true);
    }

    juce::Random random (42);
    float state[3] = {};
    juce::AudioBuffer<float> block (2, 2048);
    for (int frame = 0; frame < 30; ++frame)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            state[0] = 0.99765f * state[0] + white * 0.0990460f;
            state[1] = 0.96300f * state[1] + white * 0.2965164f;
            state[2] = 0.57000f * state[2] + white * 1.0526913f;
            const float pink = 0.08f * (state[0] + state[1] + state[2] + white * 0.1848f);
            block.setSample (0, i, pink);
            block.setSample (1, i, pink);
        }
        engine.processBlock (block);
        engine.getAnalyzerFeed().computeFrame();
    }
}

TEST (DisplayScreenshot, GridAnalyzerAndCurveAtTwoScales)
{
    EQEngine engine (48000.0f, 512);
    shapeAndFeed (engine);

    DisplayArea area (engine);
    area.analyzer.showPeak = true;

    // Hovering band 3's dot (3500 Hz, +8 dB): ring, bubble and guide lines.
    test::render (area);
    const juce::Point<int> dot { area.curveEditor.getDot (2).x + 2, area.curveEditor.getDot (2).y + 1 };
    area.curveEditor.mouseMove (test::mouseEvent (area.curveEditor, dot));
    ASSERT_EQ (area.curveEditor.getHoveredBand(), 2);

    for (const float scale : { 1.0f, 1.5f })
    {
        const auto image = test::render (area, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (800 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (300 * scale));
        EXPECT_TRUE (test::savePng (image, "display-area-" + juce::String (scale, 1)));
    }

    // The settings' defaults: outline only, sharp corners, no peak, no guides.
    area.analyzer.filled = false;
    area.analyzer.rounded = false;
    area.analyzer.showPeak = false;
    area.curveEditor.showGuides = false;
    area.curveEditor.mouseMove (test::mouseEvent (area.curveEditor, { 10, 290 }));
    EXPECT_TRUE (test::savePng (test::render (area), "display-area-plain"));
}
} // namespace
