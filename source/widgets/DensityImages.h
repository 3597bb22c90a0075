#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// A picture embedded as PNG files drawn at 1, 2, 3 and 4 pixels per unit. Each file is decoded when
// first needed and kept by this owner alone (never in the framework's image cache).
class DensityImages
{
public:
    static constexpr int densities = 4;

    struct Png
    {
        const char* data;
        int size;
    };

    // The files in order of density, the first at one pixel per unit.
    explicit DensityImages (const std::array<Png, densities>& files);

    // Draws the picture from (0, 0) in units into a context that maps a unit to `scale` pixels. At a
    // whole scale the file of that density is copied as it is; between them the densest file that the
    // scale reduces to no less than half its size is reduced. Only beyond 4 is a file enlarged.
    void draw (juce::Graphics& g, float scale);

    // The density of the file drawn at a scale.
    static int densityFor (float scale);

private:
    const juce::Image& decoded (int density);

    std::array<Png, densities> pngs;
    std::array<juce::Image, densities> images;
};
