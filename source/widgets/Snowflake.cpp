#include "widgets/Snowflake.h"

namespace
{
// The design is a square of this many units with the flake centred in it; it is scaled to the area.
constexpr float designSize = 32.0f;
constexpr float armLength = 12.5f;
constexpr float edgeWidth = 3.6f;
constexpr float coreWidth = 1.6f;
// The core's radial gradient runs from ice at the centre to light blue at this distance.
constexpr float coreGradientRadius = 14.0f;

const juce::Colour edgeColour { 0xff173550 };
const juce::Colour ice { 0xffeef6fc };
const juce::Colour lightBlue { 0xff9ecbe8 };

// Six arms around the origin, each with two pairs of side branches.
juce::Path flakePath()
{
    juce::Path arm;
    arm.startNewSubPath (0.0f, 0.0f);
    arm.lineTo (0.0f, -armLength);
    for (const auto& [along, length] : { std::pair (-5.5f, 4.0f), std::pair (-9.0f, 3.0f) })
    {
        arm.startNewSubPath (-length * 0.8f, along - length * 0.75f);
        arm.lineTo (0.0f, along);
        arm.lineTo (length * 0.8f, along - length * 0.75f);
    }

    juce::Path flake;
    for (int i = 0; i < 6; ++i)
        flake.addPath (arm, juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 3.0f *
                                                             static_cast<float> (i)));
    return flake;
}
} // namespace

void drawSnowflake (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto scale = juce::jmin (area.getWidth(), area.getHeight()) / designSize;
    const auto centre = area.getCentre();
    const auto placement = juce::AffineTransform::scale (scale).translated (centre);
    const auto flake = flakePath();

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    g.setColour (edgeColour);
    g.strokePath (flake, juce::PathStrokeType (edgeWidth * scale, joint, juce::PathStrokeType::rounded),
                  placement);
    g.setGradientFill (juce::ColourGradient (ice, centre, lightBlue,
                                             centre.translated (0.0f, -coreGradientRadius * scale), true));
    g.strokePath (flake, juce::PathStrokeType (coreWidth * scale, joint, juce::PathStrokeType::rounded),
                  placement);
}
