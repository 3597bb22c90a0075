#pragma once

#include "display/Analyzer.h"
#include "display/EQCurveEditor.h"
#include "display/EQCurveGrid.h"
#include "engine/EQEngine.h"
#include "support/MouseEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The upper display area of the main screen with a shaped curve and noise through it, shared by the
// display's screenshot test and its benchmark.
namespace test
{
// The display as the main screen stacks it: the grid, an analyzer of the engine's feed in the screen's
// colours, the curve editor on top.
class DisplayArea : public juce::Component
{
public:
    static constexpr int width = 800;
    static constexpr int height = 300;

    explicit DisplayArea (EQEngine& engine)
        : analyzer (&engine.getAnalyzerFeed())
        , curveEditor (height, &engine)
    {
        setSize (width, height);

        grid.setSize (width, height);
        addAndMakeVisible (grid);

        analyzer.fillColour = juce::Colour (0x807aa5c9);
        analyzer.lineColour = juce::Colour (0xffd3d3d3);
        analyzer.setBounds (getLocalBounds());
        addAndMakeVisible (analyzer);

        addAndMakeVisible (curveEditor);
    }

    // The pointer resting on the curve editor; over a dot, its ring, bubble and guide lines show.
    void hover (juce::Point<int> position) { curveEditor.mouseMove (mouseEvent (curveEditor, position)); }

    EQCurveGrid grid;
    Analyzer analyzer;
    EQCurveEditor curveEditor;
};

// Both passes inside the range and four active bands of different gains and widths.
inline void shapeCurve (EQEngine& engine)
{
    struct Band
    {
        float frequency, gain, q;
    };
    const Band bands[] = {
        { 120.0f, 4.0f, 1.0f }, { 700.0f, -6.0f, 1.5f }, { 3500.0f, 8.0f, 2.0f }, { 9000.0f, -3.0f, 1.0f }
    };

    engine.setMasterActive (true);
    engine.setHighPassFrequency (30.0f);
    engine.setLowPassFrequency (18000.0f);
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        const auto& band = bands[b];
        engine.setBandFrequency (b, band.frequency);
        engine.setBandGain (b, band.gain);
        engine.setBandQ (b, band.q);
        engine.setBandActive (b, true);
    }
}

// Noise falling at about 3 dB per octave, as music roughly does: seeded white noise through three
// one-pole low-passes, summed.
class PinkNoise
{
public:
    explicit PinkNoise (int seed)
        : random (seed)
    {
    }

    float next() noexcept
    {
        const float white = random.nextFloat() * 2.0f - 1.0f;
        state[0] = 0.99765f * state[0] + white * 0.0990460f;
        state[1] = 0.96300f * state[1] + white * 0.2965164f;
        state[2] = 0.57000f * state[2] + white * 1.0526913f;
        return 0.08f * (state[0] + state[1] + state[2] + white * 0.1848f);
    }

    // The same noise on every channel.
    void fill (juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float sample = next();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, sample);
        }
    }

private:
    juce::Random random;
    float state[3] {};
};
} // namespace test
