#include "widgets/DensityImages.h"

#include <cmath>

DensityImages::DensityImages (const std::array<Png, densities>& files)
    : pngs (files)
{
}

int DensityImages::densityFor (float scale)
{
    // A hair off a whole number still counts as that number: scales come from products of floats.
    const auto nearest = std::round (scale);
    if (std::abs (scale - nearest) < 1.0e-3f)
        return juce::jlimit (1, densities, static_cast<int> (nearest));

    // Otherwise the densest file that the scale reduces to no less than half: a reduction to half or
    // more takes every pixel of the file into account, and a denser file holds finer detail.
    const auto atLeastHalf = static_cast<int> (std::floor (2.0f * scale));
    return juce::jlimit (1, densities, juce::jmax (static_cast<int> (std::ceil (scale)), atLeastHalf));
}

const juce::Image& DensityImages::decoded (int density)
{
    auto& image = images[static_cast<size_t> (density - 1)];
    if (! image.isValid())
    {
        const auto& png = pngs[static_cast<size_t> (density - 1)];
        image = juce::ImageFileFormat::loadFrom (png.data, static_cast<size_t> (png.size));
    }
    return image;
}

void DensityImages::draw (juce::Graphics& g, float scale)
{
    const auto density = densityFor (scale);
    const auto& image = decoded (density);
    if (density == 1)
    {
        g.drawImageAt (image, 0, 0);
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / static_cast<float> (density)));
}
