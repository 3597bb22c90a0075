#pragma once

#include "display/Analyzer.h"
#include "support/MouseEvents.h"
#include "support/PixelChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>

namespace test
{
// Pushes one block of a sine of the given amplitude (the sum of both channels) into a feed and
// computes a frame. A block is handed over when the first sample of the next one arrives, so each
// frame shows the block pushed before.
inline void pushSineFrame (AnalyzerFeed& feed, double frequency, float amplitude, double sampleRate = 48000.0)
{
    static int64_t sampleIndex = 0;
    for (int i = 0; i < AnalyzerFeed::fftSize; ++i, ++sampleIndex)
        feed.audio().pushSample (
            amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency *
                                                      static_cast<double> (sampleIndex) / sampleRate)));
    feed.display().computeFrame();
}
} // namespace test
