#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary control of the knob panel: a dark disc with a short caption in its centre ("F", "HP", …)
// and a triangular notch at the rim that shows the value. Caption and notch share one colour, which
// the panel turns grey while a filter or the output stage is in its neutral position.
// Range, skew, text box and drag style are ordinary slider settings made by the owner.
class MetalKnob : public juce::Slider
{
public:
    // Draws the disc, the caption and the notch; everything else is the framework's default look.
    class MyKnobLF : public juce::LookAndFeel_V4
    {
    public:
        ~MyKnobLF() override = default;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider& slider) override;

        juce::String label;
        juce::Colour labelColour { 0x00000000 }; // transparent until the owner sets a caption
    };

    explicit MetalKnob (const juce::String& name);
    ~MetalKnob() override;

    // Stores the caption and its colour. Does not repaint: the owner calls this from the knob's own
    // value-change handler, whose value change repaints the knob anyway.
    void setLabel (const juce::String& text, juce::Colour colour);

private:
    MyKnobLF lf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetalKnob)
};
