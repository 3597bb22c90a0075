// Cost of one frame of the EQ display: the grid, the analyzer with a live spectrum and the shaped EQ
// curve stacked in one 800 x 300 component and painted into an image, as the 40 ms display timer
// has it done: a new analyzer frame, then a repaint of the whole area. Scale 1.5 is the largest
// window size.
#include "display/Analyzer.h"
#include "display/EQCurveEditor.h"
#include "display/EQCurveGrid.h"
#include "engine/EQEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int numNoiseBlocks = 16;

struct DisplayArea
{
    DisplayArea()
    {
        shapeCurve();
        makeNoise();

        parent.setSize (800, 300);
        grid.setSize (800, 300);
        grid.setImage (juce::Image (juce::Image::ARGB, 800, 300, true));
        grid.renderGrid();
        parent.addAndMakeVisible (grid);

        analyzer.setFeed (&engine.getAnalyzerFeed());
        analyzer.fillColour = juce::Colour (0x807aa5c9);
        analyzer.lineColour = juce::Colour (0xffd3d3d3);
        analyzer.setBounds (0, 0, 800, 300);
        parent.addAndMakeVisible (analyzer);

        parent.addAndMakeVisible (curveEditor);

        for (int block = 0; block < numNoiseBlocks; ++block)
        {
            pushNextBlock();
            nextFrame();
        }

        // Hovering a dot: ring, bubble and guide lines are drawn too.
        const auto& dot = curveEditor.getDot (2);
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> where (static_cast<float> (dot.x), static_cast<float> (dot.y));
        curveEditor.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, {},
                                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &curveEditor, &curveEditor,
                                                 now, where, now, 1, false));
    }

    void shapeCurve()
    {
        engine.setMasterActive (true);
        engine.setHighPassFrequency (30.0f);
        engine.setLowPassFrequency (18000.0f);
        const float frequencies[] = { 120.0f, 700.0f, 3500.0f, 9000.0f };
        const float gains[] = { 4.0f, -6.0f, 8.0f, -3.0f };
        for (int b = 0; b < 4; ++b)
        {
            engine.setBandFrequency (b, frequencies[b]);
            engine.setBandGain (b, gains[b]);
            engine.setBandActive (b, true);
        }
    }

    // Pink-ish noise through the EQ, as the analyzer's POST tap sees it.
    void makeNoise()
    {
        juce::Random random (7);
        float state[3] = {};
        juce::AudioBuffer<float> buffer (2, AnalyzerFeed::fftSize);
        for (auto& block : noise)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float white = random.nextFloat() * 2.0f - 1.0f;
                state[0] = 0.99765f * state[0] + white * 0.0990460f;
                state[1] = 0.96300f * state[1] + white * 0.2965164f;
                state[2] = 0.57000f * state[2] + white * 1.0526913f;
                const float pink = 0.08f * (state[0] + state[1] + state[2] + white * 0.1848f);
                buffer.setSample (0, i, pink);
                buffer.setSample (1, i, pink);
            }
            engine.setAnalyzerOn (false);
            engine.processBlock (buffer);
            block.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
            for (auto& sample : block)
                sample *= 2.0f; // left + right
        }
    }

    // The audio side's part: one more block for the analyzer.
    void pushNextBlock()
    {
        for (const float sample : noise[static_cast<size_t> (nextBlock)])
            engine.getAnalyzerFeed().pushSample (sample);
        nextBlock = (nextBlock + 1) % numNoiseBlocks;
    }

    // The display timer's part: a new analyzer frame and a repaint of the whole area.
    void nextFrame()
    {
        engine.getAnalyzerFeed().computeFrame();
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        parent.paintEntireComponent (g, true);
    }

    void setScale (float newScale)
    {
        scale = newScale;
        target = juce::Image (juce::Image::RGB, juce::roundToInt (800 * scale),
                              juce::roundToInt (300 * scale), true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    EQEngine engine { 48000.0f, 512 };
    std::vector<float> noise[numNoiseBlocks];
    int nextBlock = 0;

    juce::Component parent;
    EQCurveGrid grid;
    Analyzer analyzer;
    EQCurveEditor curveEditor { 300, &engine };
    float scale = 1.0f;
    // An opaque window's back buffer on Linux is an RGB image, as here.
    juce::Image target { juce::Image::RGB, 800, 300, true };
};

// Arguments: the scale in tenths; whether a band is being dragged, so that the curve is recomputed
// every frame; the analyzer's style: 1 = filled, rounded, with peak hold (the analyzer's own
// defaults), 0 = outline only (the stored settings' defaults).
void DisplayFrame (benchmark::State& state)
{
    DisplayArea area;
    area.setScale (static_cast<float> (state.range (0)) / 10.0f);
    const bool dragging = state.range (1) != 0;
    const bool fullStyle = state.range (2) != 0;
    auto& analyzer = area.analyzer;
    analyzer.filled = fullStyle;
    analyzer.rounded = fullStyle;
    analyzer.showPeak = fullStyle;
    float gain = 8.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        area.pushNextBlock();
        if (dragging)
            area.engine.setBandGain (2, gain = -gain);
        state.ResumeTiming();

        area.nextFrame();
        benchmark::DoNotOptimize (area.target.getPixelAt (400, 150));
    }
}

BENCHMARK (DisplayFrame)
    ->ArgNames ({ "scale_x10", "dragging", "filled" })
    ->Args ({ 10, 0, 1 })
    ->Args ({ 15, 0, 1 })
    ->Args ({ 15, 1, 1 })
    ->Args ({ 10, 0, 0 })
    ->Args ({ 15, 0, 0 })
    ->Unit (benchmark::kMillisecond);
} // namespace
