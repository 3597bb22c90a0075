#include "editor/EQKnobPanel.h"
#include "widgets/Snowflake.h"

#include "widgets/Visibility.h"

#include "model/ParameterConversion.h"
#include "model/ParameterTable.h"
#include "model/PreampTable.h"

#include <BinaryData.h>

#include <array>
#include <iterator>

namespace
{
constexpr juce::uint32 panelBackground = 0xff2a232d;
constexpr juce::uint32 meterBackground = 0xff404040;
constexpr int readoutEveryTicks = 12;
constexpr int bandPitch = 85; // band b's controls sit b * bandPitch to the right of band 1's

// The logos' files at each density, as the image tool draws them.
const std::array<DensityImages::Png, DensityImages::densities> makerLogoFiles {
    { { BinaryData::logo_Zor_150x48_png, BinaryData::logo_Zor_150x48_pngSize },
      { BinaryData::logo_Zor_150x48_x2_png, BinaryData::logo_Zor_150x48_x2_pngSize },
      { BinaryData::logo_Zor_150x48_x3_png, BinaryData::logo_Zor_150x48_x3_pngSize },
      { BinaryData::logo_Zor_150x48_x4_png, BinaryData::logo_Zor_150x48_x4_pngSize } }
};
const std::array<DensityImages::Png, DensityImages::densities> productLogoFiles {
    { { BinaryData::Tavelo_logo_180x48_png, BinaryData::Tavelo_logo_180x48_pngSize },
      { BinaryData::Tavelo_logo_180x48_x2_png, BinaryData::Tavelo_logo_180x48_x2_pngSize },
      { BinaryData::Tavelo_logo_180x48_x3_png, BinaryData::Tavelo_logo_180x48_x3_pngSize },
      { BinaryData::Tavelo_logo_180x48_x4_png, BinaryData::Tavelo_logo_180x48_x4_pngSize } }
};

namespace index = ParameterIndex;

using Panel = EQKnobPanel;
using Band = EQKnobPanel::BandControls;
using Knob = std::unique_ptr<MetalKnob>;
using Switch = std::unique_ptr<SquareButton>;

// A control's bounds in the panel, as the tables write them.
juce::Rectangle<int> box (int x, int y, int width, int height)
{
    return { x, y, width, height };
}

// How a knob's travel maps to its values and how the value reads.
struct KnobScale
{
    double minimum, maximum, interval;
    double skew;     // 1 = linear
    double midPoint; // when non-zero, the skew is set so that this value sits at half travel instead
    int decimals;
    const char* suffix;
};

// A knob travels over its parameter's whole range.
constexpr KnobScale scaleOver (ParameterConversion::LinearRange range, double interval, double skew,
                               double midPoint, int decimals, const char* suffix)
{
    return { static_cast<double> (range.toReal (0.0f)),
             static_cast<double> (range.toReal (1.0f)),
             interval,
             skew,
             midPoint,
             decimals,
             suffix };
}

constexpr KnobScale frequencyScale = scaleOver (ParameterConversion::frequencyRange, 0.0, 0.4, 0.0, 0, " Hz");
constexpr KnobScale bandGainScale = scaleOver (ParameterConversion::bandGainRange, 0.1, 1.0, 0.0, 1, " dB");
constexpr KnobScale qScale = scaleOver (ParameterConversion::qRange, 0.01, 1.0, 1.0, 2, "");
constexpr KnobScale outLevelScale = scaleOver (ParameterConversion::masterGainRange, 0.0, 1.0, 0.0, 1, " dB");

// The knobs of each band: band b's sit b * bandPitch to the right of band 1's. Each shows a field of the
// settings record, sends its moves to the band's host parameter (band 1's index plus b), and returns
// to the field's default on an Alt double-click.
struct BandKnobRow
{
    Knob Band::*knob;
    const char* name; // followed by "_b" and the band's number
    const char* caption;
    juce::Rectangle<int> bounds; // band 1's
    KnobScale scale;
    float BandSettings::*field;
    int firstParameter;
};

const BandKnobRow bandKnobRows[] = {
    { &Band::frequencyKnob, "knFrequency", "F", box (95, 5, 70, 70), frequencyScale, &BandSettings::frequency,
      index::firstBandFrequency },
    { &Band::gainKnob, "knGain", "G", box (95, 75, 70, 70), bandGainScale, &BandSettings::gain,
      index::firstBandGain },
    { &Band::qKnob, "knQ", "Q", box (95, 150, 70, 70), qScale, &BandSettings::q, index::firstBandQ },
};

// Band 1's on/off switch, captioned with the band's filter type; it drives the band's active parameter.
const juce::Rectangle<int> bandSwitchBounds = box (95, 225, 70, 30);

// The knobs outside the bands, like the band knobs. Their captions are grey while the knob leaves the
// sound alone.
struct KnobRow
{
    Knob Panel::*knob;
    const char* name;
    const char* caption;
    juce::Rectangle<int> bounds;
    KnobScale scale;
    float EQSettings::*field;
    int parameter;
    bool (*changesSound) (double value);
};

const KnobRow knobRows[] = {
    { &Panel::hiPassKnob, "knHiPass", "HP", box (5, 5, 70, 70), frequencyScale, &EQSettings::hiPassFrequency,
      index::hiPassFrequency, [] (double hz) { return hz > frequencyScale.minimum; } },
    { &Panel::loPassKnob, "knLoPass", "LP", box (435, 5, 70, 70), frequencyScale,
      &EQSettings::loPassFrequency, index::loPassFrequency,
      [] (double hz) { return hz < frequencyScale.maximum; } },
    { &Panel::outLevelKnob, "knOutLevel", "OUT", box (605, 150, 70, 70), outLevelScale,
      &EQSettings::masterGain, index::masterGain, [] (double db) { return db != 0.0; } },
};

// The toggles outside the bands; on = a state other than 0. Active is a host parameter. Freeze belongs
// to the window: it starts off and goes to the analyzer's drawing. The analyzer's tap (PRE/POST) is the
// processor's, which keeps it for every engine; the button shows it when the panel is bound.
struct ToggleRow
{
    Switch Panel::*button;
    const char* name;    // also the caption, unless there are captions by state
    const char* offText; // captions by state, or nullptr
    const char* onText;
    const char* tooltip; // or nullptr
    juce::Rectangle<int> bounds;
    void (*icon) (juce::Graphics&, juce::Rectangle<float>); // or nullptr
    void (*send) (Panel&, bool on); // where the state goes: the engine, or the analyzer's drawing
    bool windowState;
    bool Panel::*panelFlag; // a flag of the panel that follows the state too, or nullptr
};

const ToggleRow toggleRows[] = {
    { &Panel::masterButton, "Active", nullptr, nullptr, nullptr, box (610, 225, 60, 30), nullptr,
      [] (Panel& p, bool on)
      {
          if (p.edits != nullptr)
              p.edits->setReal (index::masterActive, on ? 1.0f : 0.0f);
      },
      false, nullptr },
    { &Panel::freezeButton, "", nullptr, nullptr, "Freeze meters", box (520, 15, 32, 32), drawSnowflake,
      [] (Panel& p, bool on)
      {
          if (p.onFreezeChanged)
              p.onFreezeChanged (on);
      },
      true, &Panel::frozen },
    { &Panel::fftButton, "", "FFT\nPOST", "FFT\nPRE", "FFT Pre or Post EQ", box (560, 15, 32, 32), nullptr,
      [] (Panel& p, bool on)
      {
          if (p.onAnalyzerPreChanged)
              p.onAnalyzerPreChanged (on);
      },
      true, nullptr },
};

// Push buttons at the top right: their x is the distance of the left edge from the panel's right edge.
struct PushRow
{
    Switch Panel::*button;
    const char* caption;
    juce::Rectangle<int> bounds;
    std::function<void()> Panel::*action;
};

const PushRow pushRows[] = {
    { &Panel::settingsButton, "SETTINGS", box (65, 5, 60, 20), &Panel::onSettings },
    { &Panel::helpButton, "HELP", box (130, 5, 60, 20), &Panel::onHelp },
};

// The meters and the readouts above them, in the order the engine reports their values.
struct MeterRow
{
    std::unique_ptr<vuMeter> Panel::*meter;
    juce::Label Panel::*readout;
    juce::Rectangle<int> bounds, readoutBounds;
    bool phase; // linear over its segments, read in degrees; otherwise a level in dB
};

const MeterRow meterRows[] = {
    { &Panel::inputMeterL, &Panel::inputReadoutL, box (10, 95, 28, 140), box (5, 75, 32, 20), false },
    { &Panel::inputMeterR, &Panel::inputReadoutR, box (40, 95, 28, 140), box (35, 75, 32, 20), false },
    { &Panel::outputMeterL, &Panel::outputReadoutL, box (440, 95, 28, 140), box (435, 75, 32, 20), false },
    { &Panel::outputMeterR, &Panel::outputReadoutR, box (470, 95, 28, 140), box (465, 75, 32, 20), false },
    { &Panel::phaseMeter, &Panel::phaseReadout, box (525, 95, 60, 140), box (520, 75, 60, 20), true },
};

static_assert (std::size (meterRows) == 5, "one row for each value getMeterValues reports");

juce::String readoutText (const MeterRow& row, float value)
{
    return row.phase ? vuMeter::phaseText (value) : vuMeter::levelText (value);
}

struct CaptionRow
{
    juce::Label Panel::*label;
    const char* text;
    juce::Rectangle<int> bounds;
};

const CaptionRow captionRows[] = {
    { &Panel::inputLabel, "INPUT", box (10, 235, 60, 25) },
    { &Panel::outputLabel, "OUTPUT", box (440, 235, 60, 25) },
    { &Panel::phaseLabel, "PHASE", box (525, 235, 60, 25) },
    { &Panel::preampLabel, "PREAMP TYPE", box (690, 195, 100, 30) },
};

const juce::Rectangle<int> preampSelectorBounds = box (690, 225, 100, 30);

Knob makeKnob (juce::Component& parent, const juce::String& name, const char* caption, juce::uint32 colour,
               const KnobScale& scale, double resetValue)
{
    auto knob = std::make_unique<MetalKnob> (name);
    knob->setLabel (caption, juce::Colour (colour));
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 65, 20);
    // The range first: setting it resets the number of decimals shown.
    knob->setRange (scale.minimum, scale.maximum, scale.interval);
    if (scale.midPoint != 0.0)
        knob->setSkewFactorFromMidPoint (scale.midPoint);
    else
        knob->setSkewFactor (scale.skew, false);
    knob->setNumDecimalPlacesToDisplay (scale.decimals);
    knob->setTextValueSuffix (scale.suffix);
    knob->setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
    parent.addAndMakeVisible (*knob);
    return knob;
}
} // namespace

EQKnobPanel::EQKnobPanel (int width, int height, EQEngine* e)
    : engine (e)
    , makerImages (makerLogoFiles)
    , productImages (productLogoFiles)
    , makerLogo ([this] (juce::Graphics& g, float scale) { makerImages.draw (g, scale); })
    , productLogo ([this] (juce::Graphics& g, float scale) { productImages.draw (g, scale); })
    , clock (*this, [this] (bool seenAgain) { tick (seenAgain); })
{
    for (int b = 0; b < EQEngine::numBands; ++b)
        buildBand (b);
    buildKnobs();
    buildMeters();
    buildCaptions();
    buildToggles();
    buildPreampSelector();
    buildPushButtons();

    setSize (width, height);
    updateControls (defaultSettings);
}

EQKnobPanel::~EQKnobPanel()
{
    if (&preampSelector->getLookAndFeel() == &selectorLookAndFeel)
        preampSelector->setLookAndFeel (nullptr);
}

void EQKnobPanel::buildBand (int b)
{
    auto& band = bands[b];
    const auto suffix = "_b" + juce::String (b + 1);
    for (const auto& row : bandKnobRows)
    {
        auto& knob = band.*row.knob;
        knob = makeKnob (*this, row.name + suffix, row.caption, lightBlue, row.scale,
                         defaultSettings.bands[b].*row.field);
        connectToParameter (*knob, row.firstParameter + b);
    }

    band.activeButton = std::make_unique<SquareButton> ("", 0);
    band.activeButton->onMouseUp = [this, b, &button = *band.activeButton] (const juce::MouseEvent&)
    {
        if (edits != nullptr)
            edits->setReal (index::firstBandActive + b, button.state != 0 ? 1.0f : 0.0f);
    };
    addAndMakeVisible (*band.activeButton);
}

void EQKnobPanel::buildKnobs()
{
    for (const auto& row : knobRows)
    {
        auto& knob = this->*row.knob;
        knob = makeKnob (*this, row.name, row.caption, grey, row.scale, defaultSettings.*row.field);
        connectToParameter (*knob, row.parameter);
        knob->onValueChange = [this, onChange = knob->onValueChange]
        {
            onChange();
            updateNeutralCaptions();
        };
    }
}

void EQKnobPanel::connectToParameter (MetalKnob& knob, int parameterIndex)
{
    // A drag (or a turn of the wheel) is one gesture; a value set any other way is a gesture of its own.
    knob.onDragStart = [this, parameterIndex]
    {
        if (edits != nullptr)
            edits->beginGesture (parameterIndex);
    };
    knob.onDragEnd = [this, parameterIndex]
    {
        if (edits != nullptr)
            edits->endGesture (parameterIndex);
    };
    knob.onValueChange = [this, parameterIndex, &knob]
    {
        if (edits != nullptr)
            edits->setReal (parameterIndex, static_cast<float> (knob.getValue()));
    };
}

void EQKnobPanel::buildMeters()
{
    for (const auto& row : meterRows)
    {
        auto& meter = this->*row.meter;
        meter = std::make_unique<vuMeter>();
        meter->backgroundColour = juce::Colour (meterBackground);
        if (row.phase)
        {
            meter->setSegments (0, 20, 0);
            meter->linear = true;
            meter->minDb = -96.0f;
            meter->maxDb = 0.0f;
        }
        else
        {
            meter->setSegments (14, 4, 2);
        }
        addAndMakeVisible (*meter);
    }

    const juce::Font readoutFont (11.0f, juce::Font::plain);
    for (const auto& row : meterRows)
        addLabel (this->*row.readout, readoutText (row, 0.0f), readoutFont);
}

void EQKnobPanel::buildCaptions()
{
    const juce::Font captionFont (14.0f, juce::Font::bold);
    for (const auto& row : captionRows)
        addLabel (this->*row.label, row.text, captionFont);
}

void EQKnobPanel::buildToggles()
{
    for (const auto& row : toggleRows)
    {
        auto& button = this->*row.button;
        button = std::make_unique<SquareButton> (row.name, 0);
        if (row.offText != nullptr)
            button->setTexts (row.offText, row.onText);
        if (row.icon != nullptr)
            button->icon = row.icon;
        if (row.windowState)
            button->setState (0);
        if (row.tooltip != nullptr)
            button->setTooltip (row.tooltip);
        button->onMouseUp = [this, &row, &toggle = *button] (const juce::MouseEvent&)
        {
            const bool on = toggle.state != 0;
            if (row.panelFlag != nullptr)
                this->*row.panelFlag = on;
            row.send (*this, on);
        };
        addAndMakeVisible (*button);
    }
}

void EQKnobPanel::buildPushButtons()
{
    for (const auto& row : pushRows)
    {
        auto& button = this->*row.button;
        button = std::make_unique<SquareButton> (row.caption, 1);
        button->onMouseUp = [this, &row] (const juce::MouseEvent&)
        {
            if (auto& action = this->*row.action)
                action();
        };
        addAndMakeVisible (*button);
    }
}

void EQKnobPanel::buildPreampSelector()
{
    selectorLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xf0202020));
    selectorLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf0202020));
    selectorLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xf0606060));

    preampSelector = std::make_unique<juce::ComboBox> ("IRselector");
    preampSelector->setEditableText (false);
    preampSelector->setLookAndFeel (&selectorLookAndFeel);
    for (size_t row = 0; row < preampIRs.size(); ++row)
        preampSelector->addItem (preampIRs[row].shortName, static_cast<int> (row) + 1);
    preampSelector->setSelectedId (1, juce::dontSendNotification);
    preampSelector->onChange = [this]
    {
        // No item selected (ID 0) selects no row.
        const int row = preampSelector->getSelectedId() - 1;
        if (edits != nullptr && row >= 0)
            edits->setReal (index::preampType, static_cast<float> (row));
    };
    addAndMakeVisible (*preampSelector);
}

void EQKnobPanel::addLabel (juce::Label& label, const juce::String& text, juce::Font font)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (lightBlue));
    label.setFont (font);
    addAndMakeVisible (label);
}

void EQKnobPanel::updateNeutralCaptions()
{
    for (const auto& row : knobRows)
    {
        auto& knob = *(this->*row.knob);
        knob.setLabel (row.caption, juce::Colour (row.changesSound (knob.getValue()) ? lightBlue : grey));
    }
}

void EQKnobPanel::setEngine (EQEngine* e)
{
    engine = e;
    if (engine != nullptr)
        fftButton->setState (engine->isAnalyzerPre() ? 1 : 0);
}

void EQKnobPanel::updateControls (const EQSettings& s)
{
    snapshot = s;

    for (const auto& row : knobRows)
        (this->*row.knob)->setValue (s.*row.field, juce::dontSendNotification);
    updateNeutralCaptions();
    for (const auto& row : knobRows)
        (this->*row.knob)->repaint();

    masterButton->setState (s.masterActive ? 1 : 0);
    masterButton->repaint();

    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        const auto& settings = s.bands[b];
        auto& band = bands[b];
        for (const auto& row : bandKnobRows)
            (band.*row.knob)->setValue (settings.*row.field, juce::dontSendNotification);
        band.activeButton->setState (settings.active ? 1 : 0);
        const auto typeName = EQEngine::getFilterTypeName (settings.type);
        band.activeButton->setTexts (typeName, typeName);
        band.activeButton->repaint();
    }

    preampSelector->setSelectedId (s.preampType + 1, juce::dontSendNotification);
}

void EQKnobPanel::tick (bool seenAgain)
{
    // The first tick after the panel was out of sight catches up with every value, the readouts included.
    if (seenAgain)
        tickCount = readoutEveryTicks;
    if (engine == nullptr)
        return;

    const EQSettings current = engine->getSettings();
    if (! haveSameBytes (current, snapshot))
        updateControls (current);

    if (frozen)
        return;

    float values[std::size (meterRows)] {};
    engine->getMeterValues (values[0], values[1], values[2], values[3], values[4]);
    for (size_t m = 0; m < std::size (meterRows); ++m)
        (this->*meterRows[m].meter)->setLevel (values[m]);

    if (++tickCount > readoutEveryTicks)
    {
        tickCount = 0;
        for (size_t m = 0; m < std::size (meterRows); ++m)
            (this->*meterRows[m].readout)
                .setText (readoutText (meterRows[m], values[m]), juce::dontSendNotification);
    }
}

void EQKnobPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (panelBackground));
    makerLogo.paint (g, { w - 165, 40, 150, 48 });
    productLogo.paint (g, { w - 180, 90, 180, 48 });
}

void EQKnobPanel::resized()
{
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        const int offset = b * bandPitch;
        for (const auto& row : bandKnobRows)
            (bands[b].*row.knob)->setBounds (row.bounds.translated (offset, 0));
        bands[b].activeButton->setBounds (bandSwitchBounds.translated (offset, 0));
    }

    for (const auto& row : knobRows)
        (this->*row.knob)->setBounds (row.bounds);
    for (const auto& row : toggleRows)
        (this->*row.button)->setBounds (row.bounds);
    for (const auto& row : pushRows)
        (this->*row.button)->setBounds (row.bounds.withX (getWidth() - row.bounds.getX()));
    for (const auto& row : meterRows)
    {
        (this->*row.meter)->setBounds (row.bounds);
        (this->*row.readout).setBounds (row.readoutBounds);
    }
    for (const auto& row : captionRows)
        (this->*row.label).setBounds (row.bounds);
    preampSelector->setBounds (preampSelectorBounds);
}

void EQKnobPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const int w = getWidth();

    if (position.x >= w - 180 && position.x < w && position.y >= 40 && position.y < 130 && onAbout)
        onAbout();
}
