/*
 * Draws the knob through a look-and-feel it owns: the slider installs lf at construction and
 * removes it on destruction, and setLabel writes the caption straight into lf for the next paint.
 */
#include "widgets/MetalKnob.h"

void MetalKnob::MyKnobLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider&)
{
    // The disc fits the smaller side, 4 pixels in from it, centred in the bounds.
    const auto radius = static_cast<float> (juce::jmin (height / 2, width / 2)) - 4.0f;
    const auto centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto centreY = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    const juce::Rectangle<float> disc (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);
    // With a start of -2.5 and an end of 2.5 radians, a value half-way gives an angle of 0, so the
    // notch points straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (juce::Colour (0xff404040));
    g.fillEllipse (disc);

    g.setColour (labelColour);
    g.setFont (12.0f);
    // The caption is centred in the disc's square and shortened with an ellipsis if it is wider.
    g.drawText (label, disc.toType<int>(), juce::Justification::centred, true);

    // The notch points up from 15 pixels off the centre to the rim and turns clockwise with the value.
    juce::Path notch;
    // The tip sits on the rim; the base, 10 pixels wide, lies 15 pixels above the centre.
    notch.addTriangle (0.0f, -radius, -5.0f, -15.0f, 5.0f, -15.0f);
    g.fillPath (notch, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

MetalKnob::MetalKnob (const juce::String& name)
    : juce::Slider (name)
{
    setLookAndFeel (&lf);
    setSliderStyle (juce::Slider::Rotary);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 20);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
}

MetalKnob::~MetalKnob()
{
    // Cleared before lf, a member, is destroyed.
    setLookAndFeel (nullptr);
}

void MetalKnob::setLabel (const juce::String& text, juce::Colour colour)
{
    lf.label = text;
    lf.labelColour = colour;
}
