#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A segmented bar meter. Lights coloured segments from the bottom up, the last partial segment with
// proportional opacity, and can hold its peak segment for a number of paints. It has no ballistics:
// the engine's level followers smooth the value, the meter shows what it is given.
class vuMeter : public juce::Component
{
public:
    vuMeter();
    ~vuMeter() override;

    // Rebuilds the segments from the bottom up: green, then yellow, then red.
    void setSegments (int green, int yellow, int red);

    // Takes a linear amplitude (or, when linear, a 0 … 1 value) and scales it to the bar. Repaints when
    // the bar changes or the peak hold runs. The dB scale needs minDb < maxDb.
    void setLevel (float value);

    // Whether the next paint moves the peak hold on: a peak is held, or the level takes a new one.
    bool peakHoldRunning() const noexcept;

    void paint (juce::Graphics& g) override;

    // The readout of a level: dBFS with one decimal, or "-Inf" at -100 dB and below.
    static juce::String levelText (float value);

    // The readout of a phase value of 0 … 1 (0 = in phase, 1 = 180 degrees apart).
    static juce::String phaseText (float value);

    std::vector<juce::Colour> segmentColours; // bottom up; one per segment
    bool linear = false;                      // true: the value is shown without the dB conversion
    bool showPeak = false;
    float peakLevel = 0.0f; // held level, 0 … 1
    float peakY = 0.0f;     // top of the held segment
    float level = 0.0f;     // displayed level, 0 … 1
    float minDb = -60.0f;
    float maxDb = 0.0f;
    juce::Colour backgroundColour { 0xff000000 }; // opaque: the meter paints every pixel
    juce::Colour peakColour;
    int holdCount = 0;   // paints since the peak was taken
    int holdFrames = 25; // the peak shows on holdFrames + 1 paints

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vuMeter)
};
