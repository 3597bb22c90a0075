#pragma once

#include "dsp/AnalyzerFeed.h"
#include "widgets/Visibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The spectrum analyzer's drawing: the smoothed spectrum of the feed it is given, as a line or a
// filled shape, with an optional peak dot and readout. The feed belongs to the engine; the main screen
// gives the analyzer the new engine's feed whenever the engine is replaced.
//
// Threads: message thread only.
class Analyzer : public juce::Component
{
public:
    explicit Analyzer (AnalyzerFeed* feedToDraw = nullptr);

    // Draws `newFeed` from now on, starting empty as a new analyzer would; null draws nothing.
    void setFeed (AnalyzerFeed* newFeed) noexcept;
    AnalyzerFeed* getFeed() const noexcept { return feed; }

    // Rebuilds `plot`, `roundedPlot` and the peak from the feed's scope. Once the window has its size,
    // this makes no heap call unless the readout's text changes.
    void rebuildPlot();

    // The analyzer's clock, which every 40 ms has the feed compute a ready frame and repaints when a paint
    // would draw something new (a new frame unless frozen, a running peak hold). While the analyzer could
    // not be seen (couldBeSeen) a tick does nothing; the first tick after draws everything again.
    const DisplayClock& getClock() const noexcept { return clock; }

    // Whether the next paint moves the peak hold on: a peak is held, or the scope has one to take.
    bool peakHoldRunning() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool frozen = false;
    bool showPeak = false;
    bool filled = true;
    bool rounded = true;
    float peakLevel = 0.0f;
    juce::String peakText;
    juce::Point<int> peakPosition { -1, -1 };
    int holdCount = 0;
    int holdFrames = 25;
    juce::ColourGradient fillGradient;
    juce::Colour fillColour { 0xff0000ff };
    juce::Colour lineColour { 0xffffffff };
    juce::Path plot;
    juce::Path roundedPlot;

private:
    void tick (bool seenAgain);
    juce::Point<float> dotOnPlot (int pointIndex) const;
    void updatePeakText (float frequency);

    AnalyzerFeed* feed = nullptr;
    std::array<juce::Point<float>, AnalyzerFeed::scopeSize + 1> plotPoints;
    int numPlotPoints = 0;
    char peakTextBuffer[64] {};
    juce::GlyphArrangement peakGlyphs;
    DisplayClock clock { *this, [this] (bool seenAgain) { tick (seenAgain); } };
};
