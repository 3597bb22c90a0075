// Cost of one 40 ms tick of the open editor while audio flows: the knob panel's timer feeds the level
// meters and the number readouts, the display's timer has the analyzer compute a new frame, and then
// the window repaints what they marked, as one paint of the whole editor clipped to those areas into
// an RGB image like the window's back buffer. The audio between two ticks is not timed.
//
// The readouts change every thirteenth tick only; here they are repainted every tick, so the figure
// is that of the heaviest tick.
#include "editor/ZorTaveloAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr int blocksPerTick = 4; // 40 ms of audio between two ticks

// The stored window-size choices measured: Normal and Extra Large.
constexpr int normalSize = 2;
constexpr int extraLargeSize = 5;

// The open editor of a playing processor, and the window's back buffer it paints into.
struct PlayingEditor
{
    explicit PlayingEditor (int windowSizeChoice)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        editor.reset (dynamic_cast<ZorTaveloAudioProcessorEditor*> (processor.createEditor()));
        // The EQ on, so that the output and phase meters move too.
        editor->mainScreen->engine->setMasterActive (true);
        const auto size = editor->mainScreen->settingsPanel->store.getWindowSizeFor (windowSizeChoice);
        editor->setSize (size.width, size.height);
        target = juce::Image (juce::Image::RGB, size.width, size.height, true);
        {
            juce::Graphics g (target);
            editor->paintEntireComponent (g, true);
        }

        for (int i = 0; i < 8; ++i)
            playAudio();
    }

    ~PlayingEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // A tick's worth of music-like audio: two tones with some noise, at a level that lights most of
    // the meters.
    void playAudio()
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < blocksPerTick; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
            {
                const auto t = static_cast<double> (sampleIndex) / sampleRate;
                const auto tones = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) +
                                   0.15 * std::sin (juce::MathConstants<double>::twoPi * 3300.0 * t);
                const auto noise = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                audio.setSample (0, i, static_cast<float> (tones) + noise);
                audio.setSample (1, i, static_cast<float> (tones * 0.8) - noise);
            }
            processor.processBlock (audio, midi);
        }
    }

    // The timers' work of one tick; returns the window's areas it marked for repainting.
    juce::RectangleList<int> runTimers()
    {
        auto& panel = *editor->mainScreen->knobPanel;
        float inL = 0, inR = 0, outL = 0, outR = 0, phase = 0;
        panel.engine->getMeterValues (inL, inR, outL, outR, phase);
        panel.inputMeterL->setLevel (inL);
        panel.inputMeterR->setLevel (inR);
        panel.outputMeterL->setLevel (outL);
        panel.outputMeterR->setLevel (outR);
        panel.phaseMeter->setLevel (phase);
        panel.inputReadoutL.setText (vuMeter::levelText (inL), juce::dontSendNotification);
        panel.inputReadoutR.setText (vuMeter::levelText (inR), juce::dontSendNotification);
        panel.outputReadoutL.setText (vuMeter::levelText (outL), juce::dontSendNotification);
        panel.outputReadoutR.setText (vuMeter::levelText (outR), juce::dontSendNotification);
        panel.phaseReadout.setText (vuMeter::phaseText (phase), juce::dontSendNotification);

        auto& feed = panel.engine->getAnalyzerFeed();
        if (feed.display().isBlockReady())
            feed.display().computeFrame();

        juce::RectangleList<int> dirty;
        const juce::Component* marked[] = { panel.inputMeterL.get(),
                                            panel.inputMeterR.get(),
                                            panel.outputMeterL.get(),
                                            panel.outputMeterR.get(),
                                            panel.phaseMeter.get(),
                                            &panel.inputReadoutL,
                                            &panel.inputReadoutR,
                                            &panel.outputReadoutL,
                                            &panel.outputReadoutR,
                                            &panel.phaseReadout,
                                            editor->mainScreen->curveEditor.get() };
        for (const auto* component : marked)
            dirty.add (editor->getLocalArea (component, component->getLocalBounds()));
        return dirty;
    }

    void paint (const juce::RectangleList<int>& dirty)
    {
        juce::Graphics g (target);
        g.reduceClipRegion (dirty);
        editor->paintEntireComponent (g, true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    ZorTaveloAudioProcessor processor;
    std::unique_ptr<ZorTaveloAudioProcessorEditor> editor;
    juce::Image target;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::Random random { 11 };
    juce::int64 sampleIndex = 0;
};

// Argument: the window-size choice of the settings.
void EditorTick (benchmark::State& state)
{
    PlayingEditor open (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        state.PauseTiming();
        open.playAudio();
        state.ResumeTiming();

        open.paint (open.runTimers());
        benchmark::DoNotOptimize (open.target.getPixelAt (100, 100));
    }
}

BENCHMARK (EditorTick)
    ->ArgName ("window_size")
    ->Arg (normalSize)
    ->Arg (extraLargeSize)
    ->Unit (benchmark::kMillisecond);
} // namespace
