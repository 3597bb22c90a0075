#include "ZorAnimatedAboutScreen.h"

namespace
{
constexpr int tickMilliseconds = 40;
constexpr int fadeMilliseconds = 250;
constexpr int boxWidth = 400;
constexpr int boxHeight = 200;

const char* const creditLines = "Design and DSP: Brelvanox audio team\n"
                                "Graphics and help: Brelvanox design studio\n";
} // namespace

ZorAnimatedAboutScreen::ZorAnimatedAboutScreen()
{
    setOpaque (true);
    wave.preallocateSpace (3 * (numPoints + 1));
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

    toFront (true);

    // 0, 0.16, ..., 0.96, -0.88, -0.72, ...
    auto phase = 0.0f;
    for (auto& p : phases)
    {
        p = phase;
        phase += 0.16f;
        if (phase > 1.0f)
            phase -= 2.0f;
    }

    startTimer (tickMilliseconds);
    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMilliseconds);
}

void ZorAnimatedAboutScreen::timerCallback()
{
    const auto w = getWidth();
    const auto centre = getHeight() / 2;
    const auto bottom = (float) (centre + 100);
    const auto top = (float) (centre - 100);

    wave.clear();
    wave.startNewSubPath (0.0f, (float) centre);

    for (int i = 0; i < numPoints; ++i)
    {
        auto& phase = phases[(size_t) i];
        phase += speed / (float) numPoints;
        if (phase > 1.0f)
            phase -= 2.0f;

        // v from 0 to 1 maps to y from centre + 100 to centre - 100.
        const auto x = (float) (i * w / numPoints);
        const auto v = 0.5f + 2.0f * amplitude * phase * (1.0f - std::abs (phase));
        const auto y = bottom + v * (top - bottom);

        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    repaint();
}

void ZorAnimatedAboutScreen::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xFF000000));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6C0A68), 0.0f, 0.0f, juce::Colour (0xFF206084),
                                             0.0f, (float) h, false));
    g.strokePath (wave.createPathWithRoundedCorners (10.0f),
                  juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const juce::Rectangle<int> box ((w - boxWidth) / 2, (h - boxHeight) / 2, boxWidth, boxHeight);
    g.setColour (juce::Colour (0xF0606666));
    g.fillRoundedRectangle (box.toFloat(), 10.0f);

    g.setColour (juce::Colour (0xFFF0F0FA));
    g.setFont (18.0f);
    g.drawFittedText (aboutText, box, juce::Justification::centred,
                      juce::StringArray::fromLines (aboutText).size());
}

void ZorAnimatedAboutScreen::mouseMove (const juce::MouseEvent& e)
{
    // Speed 1 at the left edge to 10 at the right; amplitude 2 at the top to 0.1 at the bottom.
    speed = 1.0f + 9.0f * (float) e.x / (float) getWidth();
    amplitude = 2.0f - 1.9f * (float) e.y / (float) getHeight();
}

void ZorAnimatedAboutScreen::mouseDown (const juce::MouseEvent&)
{
    stopTimer();

    // Fades out through a proxy image when showing; hidden at once in any case.
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
}
