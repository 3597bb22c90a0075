#pragma once

#include "engine/EQEngine.h"
#include "plugin/ParameterEdits.h"
#include "widgets/DensityImages.h"
#include "widgets/MetalKnob.h"
#include "widgets/PixelImage.h"
#include "widgets/SquareButton.h"
#include "widgets/Visibility.h"
#include "widgets/vuMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The lower panel of the main screen: every knob and switch of the equalizer, the level and phase
// meters with their readouts, the preamp selector, Freeze, the analyzer's PRE/POST switch, SETTINGS,
// HELP and the logos. Every control is described by a row of a table (EQKnobPanel.cpp): its name, place,
// range and the host parameter it drives. Controls change the host parameters through `edits`, which
// drive the engine; a 40 ms timer follows the engine's settings record (these edits, host automation,
// loaded states, drags on the curve) and feeds the meters, which repaint only what changed. The timer
// does nothing while the panel could not be seen (couldBeSeen).
class EQKnobPanel : public juce::Component
{
public:
    EQKnobPanel (int width, int height, EQEngine* e);
    ~EQKnobPanel() override;

    // Sets every control from a settings record without running the controls' change handlers, so a
    // record taken earlier can never be written back over newer values in the engine.
    void updateControls (const EQSettings& s);

    const DisplayClock& getClock() const noexcept { return clock; }

    // Binds the panel to an engine to follow; the FFT PRE button shows the engine's tap.
    void setEngine (EQEngine* e);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onSettings, onHelp, onAbout;

    // The Freeze button: the analyzer's drawing stops while it is on.
    std::function<void (bool frozen)> onFreezeChanged;
    // The FFT PRE/POST button: the analyzer's tap before the EQ while on.
    std::function<void (bool pre)> onAnalyzerPreChanged;
    EQEngine* engine = nullptr;
    ParameterEdits* edits = nullptr;

    struct BandControls
    {
        std::unique_ptr<MetalKnob> gainKnob, frequencyKnob, qKnob;
        std::unique_ptr<SquareButton> activeButton;
    };

    BandControls bands[EQEngine::numBands];
    std::unique_ptr<MetalKnob> hiPassKnob, loPassKnob, outLevelKnob;
    std::unique_ptr<SquareButton> masterButton, freezeButton, fftButton, settingsButton, helpButton;
    std::unique_ptr<vuMeter> inputMeterL, inputMeterR, outputMeterL, outputMeterR, phaseMeter;
    std::unique_ptr<juce::ComboBox> preampSelector;
    juce::LookAndFeel_V4 selectorLookAndFeel;
    juce::Label inputLabel, outputLabel, phaseLabel, inputReadoutL, inputReadoutR, outputReadoutL,
        outputReadoutR, phaseReadout, preampLabel;

    bool frozen = false;
    int tickCount = 0; // ticks since the readouts were last set
    EQSettings snapshot = defaultSettings;

    static constexpr juce::uint32 lightBlue = 0xff9ecbe8;
    static constexpr juce::uint32 grey = 0xff808080;

private:
    void tick (bool seenAgain);

    // Each builder creates and wires its controls from the tables in EQKnobPanel.cpp; resized() places them.
    void buildBand (int band);
    void buildKnobs();
    void buildMeters();
    void buildCaptions();
    void buildToggles();
    void buildPreampSelector();
    void buildPushButtons();
    void connectToParameter (MetalKnob& knob, int parameterIndex);
    void addLabel (juce::Label& label, const juce::String& text, juce::Font font);
    void updateNeutralCaptions();

    // The two logos: their files at each density, decoded for this panel alone when first needed (the
    // framework's image cache, whose timer would outlive the last editor and processor, never holds
    // them), and each logo drawn from them at the panel's physical pixel size.
    DensityImages makerImages, productImages;
    PixelImage makerLogo, productLogo;

    // Last, so that it goes first.
    DisplayClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQKnobPanel)
};
