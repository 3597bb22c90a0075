#pragma once

#include "display/Analyzer.h"
#include "support/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace test
{
inline bool similar (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult hasColour (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (similar (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true) << ", expected "
           << expected.toDisplayString (true);
}

// Number of pixels in an area that are not fully transparent.
inline int countInk (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

// Pushes one block of a sine of the given amplitude (the sum of both channels) into a feed and
// computes a frame. A block is handed over when the first sample of the next one arrives, so each
// frame shows the block pushed before.
inline void pushSineFrame (AnalyzerFeed& feed, double frequency, float amplitude, double sampleRate = 48000.0)
{
    static int64_t sampleIndex = 0;
    for (int i = 0; i < AnalyzerFeed::fftSize; ++i, ++sampleIndex)
        feed.pushSample (amplitude *
                         static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency *
                                                       static_cast<double> (sampleIndex) / sampleRate)));
    feed.computeFrame();
}
} // namespace test
