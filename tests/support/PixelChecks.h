#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace test
{
// Whether two colours match in every channel, alpha included, within a tolerance.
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

// Number of pixels of `reference` that differ from those of `painted` at `origin` and after.
inline int countDifferingPixels (const juce::Image& painted, juce::Point<int> origin,
                                 const juce::Image& reference)
{
    int differing = 0;
    for (int y = 0; y < reference.getHeight(); ++y)
        for (int x = 0; x < reference.getWidth(); ++x)
            differing +=
                painted.getPixelAt (origin.x + x, origin.y + y) == reference.getPixelAt (x, y) ? 0 : 1;
    return differing;
}

// A colour expected at a place given in a component's own coordinates.
struct ExpectedPixel
{
    juce::Point<int> at;
    juce::Colour colour;
    const char* what;
};

// Checks each expected pixel on an image of the component painted at the given scale.
inline void expectPixels (const juce::Image& image, std::initializer_list<ExpectedPixel> expected,
                          float scale = 1.0f, int tolerance = 2)
{
    for (const auto& pixel : expected)
    {
        const auto x = static_cast<int> (std::floor ((static_cast<float> (pixel.at.x) + 0.5f) * scale));
        const auto y = static_cast<int> (std::floor ((static_cast<float> (pixel.at.y) + 0.5f) * scale));
        EXPECT_TRUE (hasColour (image, x, y, pixel.colour, tolerance)) << pixel.what << " at scale " << scale;
    }
}
} // namespace test
