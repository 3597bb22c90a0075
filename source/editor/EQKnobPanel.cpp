#include "EQKnobPanel.h"

#include "display/Visibility.h"

#include "engine/PreampTable.h"

#include <BinaryData.h>

namespace
{
constexpr juce::uint32 panelBackground = 0xff2a232d;
constexpr juce::uint32 meterBackground = 0xff404040;
constexpr int readoutEveryTicks = 12;

juce::Image imageResource (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

EQKnobPanel::EQKnobPanel (int width, int height, EQEngine* e)
    : engine (e)
{
    setSize (width, height);

    selectorLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xf0202020));
    selectorLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf0202020));
    selectorLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xf0606060));

    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        auto& band = bands[b];
        const int x = 95 + 85 * b;
        const auto number = juce::String (b + 1);

        band.activeButton = std::make_unique<SquareButton> ("", 0);

        band.frequencyKnob = makeKnob ("knFrequency_b" + number, "F", lightBlue, { x, 5, 70, 70 });
        configureFrequencyKnob (*band.frequencyKnob, defaultSettings.bands[b].frequency);
        band.frequencyKnob->onValueChange = [this, b]
        {
            if (engine != nullptr)
                engine->setBandFrequency (b, static_cast<float> (bands[b].frequencyKnob->getValue()));
        };

        band.gainKnob = makeKnob ("knGain_b" + number, "G", lightBlue, { x, 75, 70, 70 });
        band.gainKnob->setRange (-24.0, 24.0, 0.1);
        band.gainKnob->setNumDecimalPlacesToDisplay (1);
        band.gainKnob->setTextValueSuffix (" dB");
        band.gainKnob->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        band.gainKnob->onValueChange = [this, b]
        {
            if (engine != nullptr)
                engine->setBandGain (b, static_cast<float> (bands[b].gainKnob->getValue()));
        };

        band.qKnob = makeKnob ("knQ_b" + number, "Q", lightBlue, { x, 150, 70, 70 });
        band.qKnob->setRange (0.1, 10.0, 0.01);
        band.qKnob->setSkewFactorFromMidPoint (1.0);
        band.qKnob->setNumDecimalPlacesToDisplay (2);
        band.qKnob->setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
        band.qKnob->onValueChange = [this, b]
        {
            if (engine != nullptr)
                engine->setBandQ (b, static_cast<float> (bands[b].qKnob->getValue()));
        };

        band.activeButton->setBounds (x, 225, 70, 30);
        band.activeButton->onMouseUp = [this, b] (const juce::MouseEvent&)
        {
            if (engine != nullptr)
                engine->setBandActive (b, bands[b].activeButton->state > 0);
        };
        addAndMakeVisible (*band.activeButton);
    }

    hiPassKnob = makeKnob ("knHiPass", "HP", grey, { 5, 5, 70, 70 });
    configureFrequencyKnob (*hiPassKnob, 20.0);
    hiPassKnob->onValueChange = [this]
    {
        if (engine != nullptr)
            engine->setHighPassFrequency (static_cast<float> (hiPassKnob->getValue()));
        updateNeutralCaptions();
    };

    loPassKnob = makeKnob ("knLoPass", "LP", grey, { 435, 5, 70, 70 });
    configureFrequencyKnob (*loPassKnob, 20000.0);
    loPassKnob->onValueChange = [this]
    {
        if (engine != nullptr)
            engine->setLowPassFrequency (static_cast<float> (loPassKnob->getValue()));
        updateNeutralCaptions();
    };

    inputMeterL = makeMeter (14, 4, 2, { 10, 95, 28, 140 });
    inputMeterR = makeMeter (14, 4, 2, { 40, 95, 28, 140 });
    outputMeterL = makeMeter (14, 4, 2, { 440, 95, 28, 140 });
    outputMeterR = makeMeter (14, 4, 2, { 470, 95, 28, 140 });
    phaseMeter = makeMeter (0, 20, 0, { 525, 95, 60, 140 });
    phaseMeter->linear = true;
    phaseMeter->minDb = -96.0f;
    phaseMeter->maxDb = 0.0f;

    const juce::Font readoutFont (11.0f, juce::Font::plain);
    addLabel (inputReadoutL, vuMeter::levelText (0.0f), { 5, 75, 32, 20 }, readoutFont);
    addLabel (inputReadoutR, vuMeter::levelText (0.0f), { 35, 75, 32, 20 }, readoutFont);
    addLabel (outputReadoutL, vuMeter::levelText (0.0f), { 435, 75, 32, 20 }, readoutFont);
    addLabel (outputReadoutR, vuMeter::levelText (0.0f), { 465, 75, 32, 20 }, readoutFont);
    addLabel (phaseReadout, vuMeter::phaseText (0.0f), { 520, 75, 60, 20 }, readoutFont);

    const juce::Font captionFont (14.0f, juce::Font::bold);
    addLabel (inputLabel, "INPUT", { 10, 235, 60, 25 }, captionFont);
    addLabel (outputLabel, "OUTPUT", { 440, 235, 60, 25 }, captionFont);
    addLabel (phaseLabel, "PHASE", { 525, 235, 60, 25 }, captionFont);

    outLevelKnob = makeKnob ("knOutLevel", "OUT", grey, { 605, 150, 70, 70 });
    outLevelKnob->setRange (-12.0, 12.0);
    outLevelKnob->setNumDecimalPlacesToDisplay (1);
    outLevelKnob->setTextValueSuffix (" dB");
    outLevelKnob->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    outLevelKnob->onValueChange = [this]
    {
        if (engine != nullptr)
            engine->setMasterGain (static_cast<float> (outLevelKnob->getValue()));
        updateNeutralCaptions();
    };

    masterButton = std::make_unique<SquareButton> ("Active", 0);
    masterButton->setBounds (610, 225, 60, 30);
    masterButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        if (engine != nullptr)
            engine->setMasterActive (masterButton->state > 0);
    };
    addAndMakeVisible (*masterButton);

    freezeButton = std::make_unique<SquareButton> ("", 0);
    freezeButton->icon = imageResource (BinaryData::snow_png, BinaryData::snow_pngSize);
    freezeButton->setState (0);
    freezeButton->setTooltip ("Freeze meters");
    freezeButton->setBounds (520, 15, 32, 32);
    freezeButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        frozen = freezeButton->state == 1;
        if (onFreezeChanged)
            onFreezeChanged (frozen);
    };
    addAndMakeVisible (*freezeButton);

    fftButton = std::make_unique<SquareButton> ("", 0);
    fftButton->setTexts ("FFT\nPOST", "FFT\nPRE");
    fftButton->setState (0);
    fftButton->setTooltip ("FFT Pre or Post EQ");
    fftButton->setBounds (560, 15, 32, 32);
    fftButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        if (engine != nullptr)
            engine->setAnalyzerPre (fftButton->state != 0);
    };
    addAndMakeVisible (*fftButton);

    preampSelector = std::make_unique<juce::ComboBox> ("IRselector");
    preampSelector->setEditableText (false);
    preampSelector->setLookAndFeel (&selectorLookAndFeel);
    for (size_t row = 0; row < preampIRs.size(); ++row)
        preampSelector->addItem (preampIRs[row].shortName, static_cast<int> (row) + 1);
    preampSelector->setSelectedId (1, juce::dontSendNotification);
    preampSelector->setBounds (690, 225, 100, 30);
    preampSelector->onChange = [this]
    {
        // No item selected (ID 0) selects no row.
        const int row = preampSelector->getSelectedId() - 1;
        if (engine != nullptr && row >= 0)
            engine->setPreampType (row);
    };
    addAndMakeVisible (*preampSelector);

    addLabel (preampLabel, "PREAMP TYPE", { 690, 195, 100, 30 }, captionFont);

    settingsButton = std::make_unique<SquareButton> ("SETTINGS", 1);
    settingsButton->setBounds (width - 65, 5, 60, 20);
    settingsButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        if (onSettings)
            onSettings();
    };
    addAndMakeVisible (*settingsButton);

    helpButton = std::make_unique<SquareButton> ("HELP", 1);
    helpButton->setBounds (width - 130, 5, 60, 20);
    helpButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        if (onHelp)
            onHelp();
    };
    addAndMakeVisible (*helpButton);

    updateControls (defaultSettings);
    startTimer (40);
}

EQKnobPanel::~EQKnobPanel()
{
    stopTimer();
    if (&preampSelector->getLookAndFeel() == &selectorLookAndFeel)
        preampSelector->setLookAndFeel (nullptr);
}

std::unique_ptr<MetalKnob> EQKnobPanel::makeKnob (const juce::String& name, const juce::String& caption,
                                                  juce::uint32 colour, juce::Rectangle<int> bounds)
{
    auto knob = std::make_unique<MetalKnob> (name);
    knob->setLabel (caption, juce::Colour (colour));
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 65, 20);
    knob->setBounds (bounds);
    addAndMakeVisible (*knob);
    return knob;
}

void EQKnobPanel::configureFrequencyKnob (MetalKnob& knob, double resetValue)
{
    knob.setRange (20.0, 20000.0);
    knob.setSkewFactor (0.4, false);
    knob.setNumDecimalPlacesToDisplay (0);
    knob.setTextValueSuffix (" Hz");
    knob.setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
}

std::unique_ptr<vuMeter> EQKnobPanel::makeMeter (int green, int yellow, int red, juce::Rectangle<int> bounds)
{
    auto meter = std::make_unique<vuMeter>();
    meter->setSegments (green, yellow, red);
    meter->backgroundColour = juce::Colour (meterBackground);
    meter->setBounds (bounds);
    addAndMakeVisible (*meter);
    return meter;
}

void EQKnobPanel::addLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds,
                            juce::Font font)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (lightBlue));
    label.setFont (font);
    label.setBounds (bounds);
    addAndMakeVisible (label);
}

void EQKnobPanel::updateNeutralCaptions()
{
    hiPassKnob->setLabel ("HP", juce::Colour (hiPassKnob->getValue() > 20.0 ? lightBlue : grey));
    loPassKnob->setLabel ("LP", juce::Colour (loPassKnob->getValue() < 20000.0 ? lightBlue : grey));
    outLevelKnob->setLabel ("OUT", juce::Colour (outLevelKnob->getValue() == 0.0 ? grey : lightBlue));
}

void EQKnobPanel::setEngine (EQEngine* e)
{
    engine = e;
    if (engine == nullptr)
        return;

    engine->setAnalyzerPre (fftButton->state != 0);
}

void EQKnobPanel::updateControls (const EQSettings& s)
{
    snapshot = s;

    hiPassKnob->setValue (s.hiPassFrequency, juce::dontSendNotification);
    loPassKnob->setValue (s.loPassFrequency, juce::dontSendNotification);
    outLevelKnob->setValue (s.masterGain, juce::dontSendNotification);
    updateNeutralCaptions();
    hiPassKnob->repaint();
    loPassKnob->repaint();
    outLevelKnob->repaint();

    masterButton->setState (s.masterActive ? 1 : 0);
    masterButton->repaint();

    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        const auto& settings = s.bands[b];
        auto& band = bands[b];
        band.gainKnob->setValue (settings.gain, juce::dontSendNotification);
        band.frequencyKnob->setValue (settings.frequency, juce::dontSendNotification);
        band.qKnob->setValue (settings.q, juce::dontSendNotification);
        band.activeButton->setState (settings.active ? 1 : 0);
        const auto typeName = EQEngine::getFilterTypeName (settings.type);
        band.activeButton->setTexts (typeName, typeName);
        band.activeButton->repaint();
    }

    preampSelector->setSelectedId (s.preampType + 1, juce::dontSendNotification);
}

void EQKnobPanel::timerCallback()
{
    // Hidden or minimised: nothing to show. The first tick after catches up with every value.
    if (engine == nullptr || ! couldBeSeen (*this))
        return;

    const EQSettings current = engine->getSettings();
    if (! haveSameBytes (current, snapshot))
        updateControls (current);

    if (frozen)
        return;

    float inL = 0, inR = 0, outL = 0, outR = 0, phase = 0;
    engine->getMeterValues (inL, inR, outL, outR, phase);
    inputMeterL->setLevel (inL);
    inputMeterR->setLevel (inR);
    outputMeterL->setLevel (outL);
    outputMeterR->setLevel (outR);
    phaseMeter->setLevel (phase);

    if (++tickCount > readoutEveryTicks)
    {
        tickCount = 0;
        inputReadoutL.setText (vuMeter::levelText (inL), juce::dontSendNotification);
        inputReadoutR.setText (vuMeter::levelText (inR), juce::dontSendNotification);
        outputReadoutL.setText (vuMeter::levelText (outL), juce::dontSendNotification);
        outputReadoutR.setText (vuMeter::levelText (outR), juce::dontSendNotification);
        phaseReadout.setText (vuMeter::phaseText (phase), juce::dontSendNotification);
    }
}

void EQKnobPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (panelBackground));
    g.drawImageAt (imageResource (BinaryData::logo_Zor_150x48_png, BinaryData::logo_Zor_150x48_pngSize),
                   w - 165, 40);
    g.drawImageAt (imageResource (BinaryData::Tavelo_logo_180x48_png, BinaryData::Tavelo_logo_180x48_pngSize),
                   w - 180, 90);
}

void EQKnobPanel::resized() {}

void EQKnobPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const int w = getWidth();

    if (position.x >= w - 180 && position.x < w && position.y >= 40 && position.y < 130 && onAbout)
        onAbout();
}
