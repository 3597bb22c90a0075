/*
 * Builds the plugin's main screen: the curve grid over the display area, the knob panel below it,
 * the analyzer and curve editor stacked over the grid, and hidden settings, help and about
 * screens. Moves on the curve editor and the knob panel become host parameter changes through
 * `edits`, bracketed by gestures for drags. Changes in the settings panel are routed by key
 * through one static table of handlers, and every stored setting goes through that table once at
 * construction. attachEngine points the views at an engine and restacks them; OpenGL attaches only
 * after a delay and only if the setting is still on.
 */
#include "editor/TaveloUI2.h"

#include "model/ParameterConversion.h"
#include "model/ParameterTable.h"
#include "model/ScreenSize.h"
#include "platform/Browser.h"
#include "platform/MakerSite.h"
#include "platform/SettingsKeys.h"

#include <array>

namespace
{
// Delay in milliseconds between a request for OpenGL and the attempt to attach it.
constexpr int openGLDelayMs = 500;
namespace index = ParameterIndex;

// The knob panel's five meters, whose peaks follow the display settings.
std::array<vuMeter*, 5> metersOf (EQKnobPanel& panel)
{
    // The same five meters that showPeaks and holdPeaks set together, so each gets the same peak
    // settings.
    return { panel.inputMeterL.get(), panel.inputMeterR.get(), panel.outputMeterL.get(),
             panel.outputMeterR.get(), panel.phaseMeter.get() };
}
} // namespace

TaveloUI2::TaveloUI2 (ZorTaveloAudioProcessor& p, EQEngine* e)
    : processor (p)
    , edits (p.getHostParameters())
{
    setSize (ScreenSize::width, ScreenSize::height);

    grid = std::make_unique<EQCurveGrid>();
    grid->setSize (ScreenSize::width, displayHeight);
    addAndMakeVisible (*grid);

    // The panel takes the area below the display: y starts at displayHeight and it spans the full
    // width.
    knobPanel = std::make_unique<EQKnobPanel> (ScreenSize::width, panelHeight, e);
    knobPanel->setBounds (0, displayHeight, ScreenSize::width, panelHeight);
    knobPanel->edits = &edits;
    // The tap is kept by the processor rather than by the engine, so it survives a change of
    // engine.
    knobPanel->onAnalyzerPreChanged = [this] (bool pre) { processor.setAnalyzerPre (pre); };

    // The analyzer, the knob panel and the curve editor become children only in attachEngine, and
    // only when the engine is not null.
    analyzer = std::make_unique<Analyzer>();
    analyzer->fillColour =
        juce::Colours::steelblue.brighter (0.4f).withAlpha (static_cast<juce::uint8> (128));
    analyzer->lineColour = juce::Colour (0xffd3d3d3);
    analyzer->setBounds (0, 0, ScreenSize::width, displayHeight);

    curveEditor = std::make_unique<EQCurveEditor> (displayHeight, e);
    curveEditor->onBandDrag = [this] (int band, bool starts) { handleBandDrag (band, starts); };
    curveEditor->onBandMoved = [this] (int band, float frequency, float gainDb, bool activate)
    { handleBandMoved (band, frequency, gainDb, activate); };
    curveEditor->onBandQChanged = [this] (int band, float q) { edits.setReal (index::firstBandQ + band, q); };
    // Any band other than band 0 writes band4Type.
    curveEditor->onBandTypeChosen = [this] (int band, int type)
    { edits.setReal (band == 0 ? index::band1Type : index::band4Type, static_cast<float> (type)); };

    // Called only once the curve editor, the knob panel and the analyzer all exist, because it
    // calls into each of them.
    attachEngine (e);

    settingsPanel = std::make_unique<ZorSettings>();
    settingsPanel->buildPanel();
    settingsPanel->setBounds (0, 0, settingsPanel->getWidth(), settingsPanel->getHeight());
    settingsPanel->onSettingChanged = [this] (juce::String id, int value) { applySetting (id, value); };
    addChildComponent (*settingsPanel);
    knobPanel->onSettings = [this] { openPanel(); };
    knobPanel->onFreezeChanged = [this] (bool frozen) { analyzer->frozen = frozen; };

    // Runs after the analyzer, the curve editor, the knob panel and the settings store exist,
    // since the handlers touch all of them.
    applyAllSettings();

    helpScreen = std::make_unique<ZorInlineHelp>();
    helpScreen->setBounds (0, 0, ScreenSize::width, ScreenSize::height);
    addChildComponent (*helpScreen);
    knobPanel->onHelp = [this] { showHelp(); };

    aboutScreen = std::make_unique<ZorAnimatedAboutScreen>();
    aboutScreen->setBounds (0, 0, ScreenSize::width, ScreenSize::height);
    addChildComponent (*aboutScreen);
    knobPanel->onAbout = [this] { showAbout(); };
}

TaveloUI2::~TaveloUI2()
{
    // The pending attach is stopped first, so its callback cannot attach a context while the
    // screen is being destroyed.
    openGLAttach.stop();
    openGLContext.detach();
}

void TaveloUI2::attachEngine (EQEngine* e)
{
    // A null engine also clears the curve editor's, the panel's and the analyzer's links to the
    // previous engine.
    engine = e;
    curveEditor->setEngine (e);
    knobPanel->setEngine (e);
    analyzer->setFeed (e != nullptr ? &e->getAnalyzerFeed() : nullptr);

    if (e == nullptr)
        return;

    // The analyzer comes back on top of whatever is there, then the knob panel and the curve editor.
    removeChildComponent (analyzer.get());
    removeChildComponent (knobPanel.get());
    removeChildComponent (curveEditor.get());
    addAndMakeVisible (*analyzer);
    addAndMakeVisible (*knobPanel);
    addAndMakeVisible (*curveEditor);

    const EQSettings current = e->getSettings();
    // This also stores the record as the panel's snapshot, so the panel's next tick sees no change
    // and does not redo the update.
    knobPanel->updateControls (current);
}

void TaveloUI2::getWindowSize (int& width, int& height)
{
    const auto& store = settingsPanel->store;
    // The stored value is a choice index; the store turns it into pixel dimensions.
    const auto size = store.getWindowSizeFor (store.getStoredInt (SettingsKeys::windowSize));
    width = size.width;
    height = size.height;
}

void TaveloUI2::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.fillAll (juce::Colour (0xff000000));
    g.setColour (juce::Colour (0xffd0d0d0));
    // A 20-pixel strip along the bottom edge holds the title, under a divider line.
    g.drawLine (0.0f, h - 20.0f, w, h - 20.0f, 1.0f);
    g.setFont (16.0f);
    g.drawText (title, juce::Rectangle<float> (5.0f, h - 20.0f, w - 10.0f, 20.0f),
                juce::Justification::centredLeft, true);
}

void TaveloUI2::resized() {}

//==============================================================================
void TaveloUI2::handleBandDrag (int band, bool starts)
{
    // All three parameters that handleBandMoved writes get their gestures together; a drag start
    // must be followed by a drag end so that every begin is paired with an end.
    for (const int parameter :
         { index::firstBandGain + band, index::firstBandFrequency + band, index::firstBandActive + band })
    {
        if (starts)
            edits.beginGesture (parameter);
        else
            edits.endGesture (parameter);
    }
}

// A moved band switches the EQ on if it is off; the host hears of master_active first, then of the
// band's gain, frequency and activation.
void TaveloUI2::handleBandMoved (int band, float frequency, float gainDb, bool activate)
{
    if (engine == nullptr)
        return;

    const auto current = engine->getSettings();
    // The master switch is written only when it is off, so a drag on an already active EQ sends no
    // master change.
    if (! current.masterActive)
        edits.setReal (index::masterActive, 1.0f);

    edits.setReal (index::firstBandGain + band, gainDb);
    edits.setReal (index::firstBandFrequency + band, frequency);
    edits.setReal (index::firstBandActive + band, activate ? 1.0f : 0.0f);
}

//==============================================================================
const std::vector<TaveloUI2::SettingHandler>& TaveloUI2::settingHandlers()
{
    namespace Keys = SettingsKeys;

    // Buttons report a click with a negative value; their stored value (0) does nothing.
    static const std::vector<SettingHandler> handlers {
        { Keys::showAnalyzer, [] (TaveloUI2& s, int value) { s.processor.setAnalyzerOn (value > 0); } },
        { Keys::fillAnalyzer, [] (TaveloUI2& s, int value) { s.analyzer->filled = value > 0; } },
        { Keys::roundedAnalyzer, [] (TaveloUI2& s, int value) { s.analyzer->rounded = value > 0; } },
        { Keys::showPeaks, [] (TaveloUI2& s, int value) { s.showPeaks (value > 0); } },
        { Keys::peakHoldTime, [] (TaveloUI2& s, int value) { s.holdPeaks (value); } },
        { Keys::meterDecayTime,
          [] (TaveloUI2& s, int value)
          {
              // The chosen entry's value is cut to a whole number before it becomes the release
              // time: 1.5 gives 1.0.
              s.processor.setMeterReleaseTime (static_cast<float> (
                  static_cast<int> (s.settingsPanel->store.getChoiceValue (Keys::meterDecayTime, value))));
          } },
        { Keys::bandInfo, [] (TaveloUI2& s, int value) { s.curveEditor->showBandInfo = value > 0; } },
        { Keys::guideLines, [] (TaveloUI2& s, int value) { s.curveEditor->showGuides = value > 0; } },
        { Keys::windowSize, [] (TaveloUI2& s, int value) { s.resizeWindow (value); } },
        { Keys::useOpenGL, [] (TaveloUI2& s, int value) { s.requestOpenGL (value > 0); } },
        { Keys::checkUpdates,
          [] (TaveloUI2& s, int value)
          {
              // Nothing happens unless a handler for update checks has been set.
              if (value < 0 && s.onCheckUpdates)
                  s.onCheckUpdates();
          } },
        { Keys::supportSite,
          [] (TaveloUI2&, int value)
          {
              if (value < 0)
                  Browser::open (MakerSite::supportAddress());
          } },
    };
    return handlers;
}

void TaveloUI2::applySetting (juce::String id, int value)
{
    // A linear search in which the first matching key wins; an unknown key is ignored.
    for (const auto& handler : settingHandlers())
    {
        if (id == handler.key)
        {
            handler.apply (*this, value);
            return;
        }
    }
}

void TaveloUI2::showPeaks (bool on)
{
    for (auto* meter : metersOf (*knobPanel))
        meter->showPeak = on;
    analyzer->showPeak = on;
}

void TaveloUI2::holdPeaks (int choice)
{
    // A choice with no value (a hand-edited index) holds for one second, a long one for ten at most.
    const int seconds =
        static_cast<int> (settingsPanel->store.getChoiceValue (SettingsKeys::peakHoldTime, choice));
    // frames = 25 × seconds: a value of 3 gives 75, 30 is capped to 10 and gives 250, and 0 or a
    // negative value gives 25.
    const int frames = 25 * (seconds > 0 ? juce::jmin (seconds, 10) : 1);
    for (auto* meter : metersOf (*knobPanel))
        meter->holdFrames = frames;
    analyzer->holdFrames = frames;
}

void TaveloUI2::resizeWindow (int choice)
{
    // Without a parent window nothing is resized; the stored choice still applies the next time.
    if (auto* parent = getParentComponent())
    {
        const auto size = settingsPanel->store.getWindowSizeFor (choice);
        parent->setSize (size.width, size.height);
    }
}

void TaveloUI2::applyAllSettings()
{
    // Each known key is applied with its stored value; buttons store 0, so none of them fires
    // here.
    for (const auto& setting : SettingsStore::all())
        applySetting (setting.key, settingsPanel->store.getStoredInt (setting.key));
}

void TaveloUI2::requestOpenGL (bool on)
{
    if (! on)
    {
        // Switching the setting off also cancels an attach that is still waiting.
        openGLAttach.stop();
        if (openGLContext.isAttached())
            openGLContext.detach();
        return;
    }

    if (openGLContext.isAttached())
        return;

    // The timer goes with the screen; and the setting may be switched off again before the delay is over.
    openGLAttach.start (openGLDelayMs,
                        [this]
                        {
                            // The stored setting is read again when the timer fires, rather than
                            // relying on the request's argument.
                            if (! isShowing() || openGLContext.isAttached() ||
                                settingsPanel->store.getStoredInt (SettingsKeys::useOpenGL) <= 0)
                                return;

                            // Attaching to the top-level component makes OpenGL render the whole
                            // window, not just this screen.
                            if (auto* top = getTopLevelComponent())
                                openGLContext.attachTo (*top);
                        });
}

//==============================================================================
void TaveloUI2::showHelp()
{
    helpScreen->open();
}

void TaveloUI2::showAbout()
{
    aboutScreen->show();
}

void TaveloUI2::openPanel()
{
    // The settings panel was added hidden; showing it is left to the panel itself.
    settingsPanel->openPanel();
}
