// Cost of one frame of the EQ display: the grid, the analyzer with a live spectrum and the shaped EQ
// curve stacked in one 800 x 300 component and painted into an image, as the 40 ms display timer
// has it done: a new analyzer frame, then a repaint of the whole area. Scale 1.5 is the largest
// window size.
#include "engine/EQEngine.h"
#include "support/DisplayArea.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int numNoiseBlocks = 16;

// The display area of the main screen with a shaped curve, and noise for its analyzer.
struct DisplayFrames
{
    DisplayFrames()
    {
        test::shapeCurve (engine);
        makeNoise();

        for (int block = 0; block < numNoiseBlocks; ++block)
        {
            pushNextBlock();
            nextFrame();
        }

        // Hovering a dot: ring, bubble and guide lines are drawn too.
        const auto& dot = area.curveEditor.getDot (2);
        area.hover ({ dot.x, dot.y });
    }

    // Noise through the EQ, as the analyzer's POST tap sees it.
    void makeNoise()
    {
        test::PinkNoise pink (7);
        juce::AudioBuffer<float> buffer (2, AnalyzerFeed::fftSize);
        for (auto& block : noise)
        {
            pink.fill (buffer);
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
            engine.getAnalyzerFeed().audio().pushSample (sample);
        nextBlock = (nextBlock + 1) % numNoiseBlocks;
    }

    // The display timer's part: a new analyzer frame and a repaint of the whole area.
    void nextFrame()
    {
        engine.getAnalyzerFeed().display().computeFrame();
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        area.paintEntireComponent (g, true);
    }

    void setScale (float newScale)
    {
        scale = newScale;
        target = juce::Image (juce::Image::RGB, juce::roundToInt (test::DisplayArea::width * scale),
                              juce::roundToInt (test::DisplayArea::height * scale), true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    EQEngine engine { 48000.0f, 512 };
    std::vector<float> noise[numNoiseBlocks];
    int nextBlock = 0;

    test::DisplayArea area { engine };
    float scale = 1.0f;
    // An opaque window's back buffer on Linux is an RGB image, as here.
    juce::Image target { juce::Image::RGB, test::DisplayArea::width, test::DisplayArea::height, true };
};

// Arguments: the scale in tenths; whether a band is being dragged, so that the curve is recomputed
// every frame; the analyzer's style: 1 = filled, rounded, with peak hold (the analyzer's own
// defaults), 0 = outline only (the stored settings' defaults).
void DisplayFrame (benchmark::State& state)
{
    DisplayFrames frames;
    frames.setScale (static_cast<float> (state.range (0)) / 10.0f);
    const bool dragging = state.range (1) != 0;
    const bool fullStyle = state.range (2) != 0;
    auto& analyzer = frames.area.analyzer;
    analyzer.filled = fullStyle;
    analyzer.rounded = fullStyle;
    analyzer.showPeak = fullStyle;
    float gain = 8.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        frames.pushNextBlock();
        if (dragging)
            frames.engine.setBandGain (2, gain = -gain);
        state.ResumeTiming();

        frames.nextFrame();
        benchmark::DoNotOptimize (frames.target.getPixelAt (400, 150));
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
