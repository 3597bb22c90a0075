#pragma once

#include "screens/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Full-screen overlay with the product name, credits, version and build date in a translucent box
// over a moving, colour-graded wave. Moving the mouse right makes the wave faster, moving it up makes
// it taller; a click anywhere closes the screen. Message thread only.
class ZorAnimatedAboutScreen : public Overlay, public juce::Timer
{
public:
    ZorAnimatedAboutScreen();
    ~ZorAnimatedAboutScreen() override;

    // Rebuilds the text, restarts the wave from its first shape and fades the screen in.
    void show();

    // Stops the wave and fades the screen out.
    void close() override;

    const juce::String& getAboutText() const noexcept { return aboutText; }
    const juce::Path& getWave() const noexcept { return wave; }
    float getSpeed() const noexcept { return speed; }
    float getAmplitude() const noexcept { return amplitude; }

    // Every 40 ms while shown and its window could be seen: advances the wave one step and repaints.
    void timerCallback() override;

    // One step of the wave: moves every phase and rebuilds the wave and its rounded outline in the
    // storage they already have.
    void advanceWave();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    static constexpr int numPoints = 50;

    void layOutText();

    juce::String aboutText;
    juce::GlyphArrangement textLayout;
    juce::Path wave;
    juce::Path roundedWave;
    std::array<juce::Point<float>, numPoints> wavePoints;
    std::array<float, numPoints> phases {}; // each in -1 .. 1
    float speed = 3.0f;                     // phase advance per tick is speed / 50
    float amplitude = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorAnimatedAboutScreen)
};
