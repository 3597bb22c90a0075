/*
 * Draws the about screen and animates its wave. show() fills in the text and seeds the 50 phases,
 * then a 40 ms timer calls advanceWave, which moves each phase and rebuilds the point list, the
 * plain path and the rounded path that paint strokes. The mouse sets speed and amplitude, which
 * the next step picks up. layOutText places the text whenever the text or the component's size
 * changes.
 */
#include "screens/ZorAnimatedAboutScreen.h"

#include "widgets/RoundedCorners.h"
#include "widgets/Visibility.h"

namespace
{
constexpr int tickMilliseconds = 40;
constexpr int boxWidth = 400;
constexpr int boxHeight = 200;
constexpr float waveCornerRadius = 10.0f;
constexpr float textHeight = 18.0f;

const char* const creditLines = "Design and DSP: Brelvanox audio team\n"
                                "Graphics and help: Brelvanox design studio\n";
} // namespace

ZorAnimatedAboutScreen::ZorAnimatedAboutScreen()
    : Overlay (Escape::ignored)
{
    // paint fills every pixel with black before anything else, so nothing behind the screen needs
    // drawing.
    setOpaque (true);
    // A line takes 3 path elements, a rounded corner 3 for its line and 5 for its curve.
    wave.preallocateSpace (3 * (numPoints + 1));
    // For 50 points that is room for 153 elements in the wave and 408 in the rounded outline.
    roundedWave.preallocateSpace (8 * (numPoints + 1));
}

ZorAnimatedAboutScreen::~ZorAnimatedAboutScreen()
{
    stopTimer();
}

void ZorAnimatedAboutScreen::show()
{
    const auto buildDate = juce::Time::getCompilationDate().toString (true, false);
    aboutText = juce::String ("\n") + "Zor Tavelo" + "\n" + creditLines + "\n" +
                "Version: " + JucePlugin_VersionString + " - build date: " + buildDate + " ";
    layOutText();

    // 0, 0.16, ..., 0.96, -0.88, -0.72, ...
    auto phase = 0.0f;
    // Seeding from this fixed sequence makes every showing start from the same shape; subtracting
    // 2 whenever a phase passes 1 keeps each one within -1 .. 1.
    for (auto& p : phases)
    {
        p = phase;
        phase += 0.16f;
        if (phase > 1.0f)
            phase -= 2.0f;
    }

    startTimer (tickMilliseconds);
    fadeInOnTop (*this);
}

void ZorAnimatedAboutScreen::close()
{
    // Stopped here as well as in the destructor, so a closed screen does no work until the next
    // show().
    stopTimer();
    Overlay::close();
}

void ZorAnimatedAboutScreen::timerCallback()
{
    // The wave stands still while the window is unmapped or minimised.
    if (! couldBeSeen (*this))
        return;

    advanceWave();
    repaint();
}

void ZorAnimatedAboutScreen::advanceWave()
{
    const auto w = getWidth();
    const auto centre = getHeight() / 2;
    // The band is always 100 pixels above and below the centre, whatever the component's height.
    const auto bottom = static_cast<float> (centre + 100);
    const auto top = static_cast<float> (centre - 100);

    wave.clear();
    wave.startNewSubPath (0.0f, static_cast<float> (centre));

    for (int i = 0; i < numPoints; ++i)
    {
        auto& phase = phases[static_cast<size_t> (i)];
        // At the starting speed of 3, each phase moves 0.06 per tick, so crossing its whole range
        // of 2 takes about 33 ticks, or 1.3 s.
        phase += speed / static_cast<float> (numPoints);
        if (phase > 1.0f)
            phase -= 2.0f;

        // The points span the whole width; v from 0 to 1 maps to y from centre + 100 to centre - 100.
        const auto x = static_cast<float> (i * w / (numPoints - 1));
        // x is i * w / 49 in integers, so a width of 490 gives 0, 10, ..., 490 and the last point
        // sits on the right edge. phase * (1 - |phase|) peaks at 0.25 for phase ±0.5, so v stays
        // within 0.5 ± 0.5 * amplitude: amplitude 1 fills the band exactly, and amplitude 2
        // reaches 100 pixels beyond it on each side.
        const auto v = 0.5f + 2.0f * amplitude * phase * (1.0f - std::abs (phase));
        const juce::Point<float> point { x, bottom + v * (top - bottom) };
        wavePoints[static_cast<size_t> (i)] = point;

        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }

    // Only this rounded outline is painted; the straight-line wave is kept for getWave().
    RoundedCorners::build (roundedWave, wavePoints.data(), numPoints, waveCornerRadius);
}

void ZorAnimatedAboutScreen::resized()
{
    layOutText();
}

void ZorAnimatedAboutScreen::layOutText()
{
    // The same centred 400 by 200 box that paint draws, so the text follows the box after a
    // resize.
    const juce::Rectangle<int> box ((getWidth() - boxWidth) / 2, (getHeight() - boxHeight) / 2, boxWidth,
                                    boxHeight);
    textLayout.clear();
    textLayout.addFittedText (juce::Font (textHeight), aboutText, static_cast<float> (box.getX()),
                              static_cast<float> (box.getY()), static_cast<float> (box.getWidth()),
                              static_cast<float> (box.getHeight()), juce::Justification::centred,
                              juce::StringArray::fromLines (aboutText).size(), 0.0f);
}

void ZorAnimatedAboutScreen::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xFF000000));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6C0A68), 0.0f, 0.0f, juce::Colour (0xFF206084),
                                             0.0f, static_cast<float> (h), false));
    // The wave is stroked before the box, so the box covers it where they overlap; the gradient
    // runs from the top to the bottom of the component.
    g.strokePath (roundedWave,
                  juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const juce::Rectangle<int> box ((w - boxWidth) / 2, (h - boxHeight) / 2, boxWidth, boxHeight);
    g.setColour (juce::Colour (0xF0606666));
    g.fillRoundedRectangle (box.toFloat(), 10.0f);

    g.setColour (juce::Colour (0xFFF0F0FA));
    textLayout.draw (g);
}

void ZorAnimatedAboutScreen::mouseMove (const juce::MouseEvent& e)
{
    // Speed 1 at the left edge to 10 at the right; amplitude 2 at the top to 0.1 at the bottom.
    speed = 1.0f + 9.0f * static_cast<float> (e.x) / static_cast<float> (getWidth());
    // With the pointer at the centre, speed is 5.5 and amplitude 1.05.
    amplitude = 2.0f - 1.9f * static_cast<float> (e.y) / static_cast<float> (getHeight());
}

void ZorAnimatedAboutScreen::mouseDown (const juce::MouseEvent&)
{
    close();
}
