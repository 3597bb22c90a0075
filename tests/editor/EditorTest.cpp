/*
 * Tests of the whole plugin editor: how the main screen stacks its layers, where the knob panel's
 * controls sit at several window scales, what the knobs show and write, and how the editor copes
 * with audio and engine replacement running beside it. Each test builds its own processor and an
 * OpenEditor on it. It drives components by calling their mouse handlers directly with
 * test::mouseEvent and lets timers and posted callbacks run through pumpUntil or pumpMessages.
 * findByName locates knob-panel controls by component name. waitForPanelTicks uses the input meter
 * as proof that the panel's timer has run.
 */
#include "editor/ZorTaveloAudioProcessorEditor.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/ComponentRendering.h"
#include "support/HostListener.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/OpenEditor.h"
#include "support/PixelChecks.h"
#include "support/SignalHelpers.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using test::OpenEditor;

// Depth-first, pre-order search from root. It returns the first component whose name matches. A
// match of another type returns nullptr at once without looking below it, and the search then goes
// on with that node's later siblings.
template <typename ComponentType = juce::Component>
ComponentType* findByName (juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return dynamic_cast<ComponentType*> (&root);
    for (auto* child : root.getChildren())
        if (auto* found = findByName<ComponentType> (*child, name))
            return found;
    return nullptr;
}

// Runs the message loop until the knob panel's timer has ticked `count` more times, seen by the input
// meter that every tick refreshes unless the panel is frozen. Whatever was posted before has run by then.
void waitForPanelTicks (EQKnobPanel& panel, int count)
{
    // Any value a refresh writes other than this sentinel ends the wait for that tick.
    constexpr float notRefreshed = -1.0f;
    for (int tick = 0; tick < count; ++tick)
    {
        // The sentinel is written again before each wait; otherwise every wait after the first
        // would pass at once on the previous refresh.
        panel.inputMeterL->level = notRefreshed;
        ASSERT_TRUE (test::pumpUntil ([&] { return panel.inputMeterL->level != notRefreshed; }));
    }
}

// Child index order is JUCE's back-to-front z-order, so this also checks the curve editor lies
// above the analyzer and grid it shares a rectangle with.
TEST (MainScreen, ChildrenBoundsAndZOrder)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = *open.editor->mainScreen;

    struct Expected
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // Listed in child index order: the three display layers and the knob panel beneath them start
    // visible, and the three full-size overlays start hidden.
    const Expected expected[] = {
        { screen.grid.get(), { 0, 0, 800, 300 }, true },
        { screen.analyzer.get(), { 0, 0, 800, 300 }, true },
        { screen.knobPanel.get(), { 0, 300, 800, 260 }, true },
        { screen.curveEditor.get(), { 0, 0, 800, 300 }, true },
        { screen.settingsPanel.get(), { 0, 0, 800, 580 }, false },
        { screen.helpScreen.get(), { 0, 0, 800, 580 }, false },
        { screen.aboutScreen.get(), { 0, 0, 800, 580 }, false },
    };

    // The count is checked first so the loop never asks for a child index that isn't there.
    ASSERT_EQ (screen.getNumChildComponents(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (screen.getChildComponent (i), expected[i].child);
        EXPECT_EQ (expected[i].child->getBounds(), expected[i].bounds);
        EXPECT_EQ (expected[i].child->isVisible(), expected[i].visible);
    }
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 800, 580));
}

// A dot moved on the main screen reaches the host as master_active first when the EQ was off, then the
// band's gain, frequency and activation; a double click also resets the band's Q after them.
TEST (MainScreen, BandMovesReportMasterActiveFirstThenGainFrequencyAndActive)
{
    namespace index = ParameterIndex;
    // Zero-based, so this is the second band, the one at the dot below.
    constexpr int band = 1;
    constexpr juce::Point<int> dot { 451, 150 }; // band 2 at 1000 Hz, 0 dB
    // Each parameter index is its first-band index plus the band offset, e.g. gain = firstBandGain
    // + 1.
    constexpr int gain = index::firstBandGain + band, frequency = index::firstBandFrequency + band,
                  active = index::firstBandActive + band, q = index::firstBandQ + band;
    struct Case
    {
        const char* what;
        bool eqOn;
        bool doubleClick;
        std::vector<int> reported;
    };
    const Case cases[] = {
        { "drag, EQ off", false, false, { index::masterActive, gain, frequency, active } },
        { "drag, EQ on", true, false, { gain, frequency, active } },
        { "double click, EQ off", false, true, { index::masterActive, gain, frequency, active, q } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZorTaveloAudioProcessor processor;
        OpenEditor open (processor);
        auto& curve = *open.screen().curveEditor;
        // Set before the HostListener exists, so this change is not among the reported ones.
        processor.parameters[index::masterActive]->setValue (c.eqOn ? 1.0f : 0.0f);
        // The hover comes first so the later click or drag acts on band 2's dot.
        curve.mouseMove (test::mouseEvent (curve, dot));

        test::HostListener host (processor);
        if (c.doubleClick)
        {
            // A click count of 2 makes this mouse-up a double click.
            curve.mouseUp (test::mouseEvent (curve, dot, juce::ModifierKeys::leftButtonModifier, 2));
        }
        else
        {
            // Moves the dot 4 px right and 4 px up, changing both frequency and gain.
            curve.mouseDrag (test::mouseEvent (curve, dot + juce::Point<int> (4, -4)));
            curve.mouseUp (test::mouseEvent (curve, dot + juce::Point<int> (4, -4)));
        }

        EXPECT_EQ (host.order(), c.reported);
        EXPECT_TRUE (host.everyValueInAGesture());
        const auto settings = processor.getEngine()->getSettings();
        EXPECT_TRUE (settings.masterActive);
        // A drag leaves the band on; a double click leaves it off.
        EXPECT_EQ (settings.bands[band].active, ! c.doubleClick);
    }
}

// Bounds are checked in the panel's own unscaled coordinates; window scale only reaches them
// through the editor-level transform.
TEST (KnobPanel, ControlsSitAtTheirPlacesAtEveryScale)
{
    struct Control
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    const Control controls[] = {
        { "knFrequency_b1", { 95, 5, 70, 70 } }, { "knGain_b2", { 180, 75, 70, 70 } },
        { "knQ_b4", { 350, 150, 70, 70 } },      { "knHiPass", { 5, 5, 70, 70 } },
        { "knLoPass", { 435, 5, 70, 70 } },      { "knOutLevel", { 605, 150, 70, 70 } },
        { "IRselector", { 690, 225, 100, 30 } }, { "Active", { 610, 225, 60, 30 } },
        { "SETTINGS", { 735, 5, 60, 20 } },      { "HELP", { 670, 5, 60, 20 } },
    };

    for (const int sizeIndex : { 0, 2, 5 })
    {
        ZorTaveloAudioProcessor processor;
        OpenEditor open (processor);
        auto& editor = *open.editor;
        editor.mainScreen->applySetting ("win_size", sizeIndex);
        // Size index to scale: 0 gives 0.8 (640x464), 2 gives 1.0 (800x580), 5 gives 1.5
        // (1200x870).
        const float scale = sizeIndex == 0 ? 0.8f : (sizeIndex == 2 ? 1.0f : 1.5f);
        EXPECT_EQ (editor.getWidth(), static_cast<int> (800 * scale));
        EXPECT_EQ (editor.getHeight(), static_cast<int> (580 * scale));

        auto& panel = *editor.mainScreen->knobPanel;
        for (const auto& control : controls)
        {
            SCOPED_TRACE (control.name);
            auto* component = findByName (panel, control.name);
            ASSERT_NE (component, nullptr);
            EXPECT_EQ (component->getBounds(), control.bounds);

            // Maps the control through every transform into editor pixels. The panel sits 300 px
            // down, so at 1.5 knHiPass, local x 5 and width 70, lands at x 7.5 with width 105.
            const auto inEditor = editor.getLocalArea (component, component->getLocalBounds().toFloat());
            const auto logical = control.bounds.toFloat().translated (0.0f, 300.0f);
            EXPECT_NEAR (inEditor.getX(), logical.getX() * scale, 0.01f);
            EXPECT_NEAR (inEditor.getWidth(), logical.getWidth() * scale, 0.01f);
        }

        auto& band2 = panel.bands[1];
        EXPECT_EQ (band2.activeButton->getBounds(), juce::Rectangle<int> (180, 225, 70, 30));
        EXPECT_EQ (panel.inputMeterL->getBounds(), juce::Rectangle<int> (10, 95, 28, 140));
        EXPECT_EQ (panel.phaseMeter->getBounds(), juce::Rectangle<int> (525, 95, 60, 140));
        EXPECT_EQ (panel.phaseReadout.getBounds(), juce::Rectangle<int> (520, 75, 60, 20));
        EXPECT_EQ (panel.preampLabel.getBounds(), juce::Rectangle<int> (690, 195, 100, 30));
    }
}

TEST (KnobPanel, KnobRangesSkewsAndCaptions)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.editor->mainScreen->knobPanel;

    // Frequency knob: 20 Hz to 20 kHz with skew 0.4. Its text drops the fraction, so 1234.4 shows
    // as "1234 Hz".
    auto& frequency = *panel.bands[0].frequencyKnob;
    EXPECT_EQ (frequency.getMinimum(), 20.0);
    EXPECT_EQ (frequency.getMaximum(), 20000.0);
    EXPECT_DOUBLE_EQ (frequency.getSkewFactor(), 0.4);
    EXPECT_EQ (frequency.getTextFromValue (1234.4), "1234 Hz");
    EXPECT_EQ (frequency.getDoubleClickReturnValue(), 120.0);
    // Double-click defaults differ per band: 120 Hz for band 1, 8500 Hz for band 4.
    EXPECT_EQ (panel.bands[3].frequencyKnob->getDoubleClickReturnValue(), 8500.0);

    auto& q = *panel.bands[2].qKnob;
    // Half the Q knob's travel gives a Q of exactly 1.
    EXPECT_NEAR (q.proportionOfLengthToValue (0.5), 1.0, 1.0e-9);
    EXPECT_EQ (q.getTextFromValue (1.0), "1.00");
    EXPECT_EQ (panel.bands[1].gainKnob->getTextFromValue (-3.0), "-3.0 dB");
    EXPECT_EQ (panel.bands[1].gainKnob->getInterval(), 0.1);
    EXPECT_EQ (panel.bands[1].gainKnob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    // Default types on the band buttons.
    EXPECT_EQ (panel.bands[0].activeButton->offText, "Lo-Shelf");
    EXPECT_EQ (panel.bands[1].activeButton->offText, "Peak");
    EXPECT_EQ (panel.bands[3].activeButton->onText, "Hi-Shelf");
    EXPECT_EQ (panel.fftButton->offText, "FFT\nPOST");
    EXPECT_EQ (panel.fftButton->state, 0);
    EXPECT_EQ (panel.freezeButton->state, 0);

    struct Caption
    {
        MetalKnob* knob;
        double value;
        juce::uint32 colour;
    };
    // Captions are grey at the neutral value (hi-pass 20 Hz, lo-pass 20 kHz, output 0 dB) and
    // light blue once moved, even by 1 Hz or 0.1 dB and in either direction.
    const Caption captions[] = {
        { panel.hiPassKnob.get(), 20.0, EQKnobPanel::grey },
        { panel.hiPassKnob.get(), 21.0, EQKnobPanel::lightBlue },
        { panel.loPassKnob.get(), 20000.0, EQKnobPanel::grey },
        { panel.loPassKnob.get(), 19999.0, EQKnobPanel::lightBlue },
        { panel.outLevelKnob.get(), 0.0, EQKnobPanel::grey },
        { panel.outLevelKnob.get(), 0.1, EQKnobPanel::lightBlue },
        { panel.outLevelKnob.get(), -0.1, EQKnobPanel::lightBlue },
    };
    for (const auto& caption : captions)
    {
        // Synchronous notification so any listener has run before the caption colour is read.
        caption.knob->setValue (caption.value, juce::sendNotificationSync);
        // The caption colour lives on the knob's look-and-feel, which must be a MyKnobLF.
        auto* lookAndFeel = dynamic_cast<MetalKnob::MyKnobLF*> (&caption.knob->getLookAndFeel());
        ASSERT_NE (lookAndFeel, nullptr);
        EXPECT_EQ (lookAndFeel->labelColour, juce::Colour (caption.colour))
            << caption.knob->getName() << caption.value;
    }
}

TEST (KnobPanel, FollowsHostAutomationAndFreezeStopsOnlyTheMeters)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    OpenEditor open (processor);
    auto& panel = *open.editor->mainScreen->knobPanel;

    auto& band2GainParameter = *processor.parameters[ParameterIndex::firstBandGain + 1];
    // Normalised gain maps linearly onto -24..+24 dB: (6 + 24) / 48 = 0.625 is +6 dB.
    band2GainParameter.setValue ((6.0f + 24.0f) / 48.0f);
    // Preamp type 3 of the 0..8 range; the selector shows it as id 4, one more than the type.
    processor.parameters[ParameterIndex::preampType]->setValue (3.0f / 8.0f);
    const auto& band2Gain = *panel.bands[1].gainKnob;
    // The result is not asserted here; the two checks below report a timeout.
    test::pumpUntil (
        [&] {
            return std::abs (band2Gain.getValue() - 6.0) < 1.0e-6 &&
                   panel.preampSelector->getSelectedId() == 4;
        });
    EXPECT_NEAR (panel.bands[1].gainKnob->getValue(), 6.0, 1.0e-6);
    EXPECT_EQ (panel.preampSelector->getSelectedId(), 4);

    // A tenth of a second of 1 kHz sine, enough to push the left input meter above 0.5.
    auto loud = test::makeSine (1000.0, 48000.0, 4800);
    test::processInBlocks (processor, loud, 512);
    test::pumpUntil ([&] { return panel.inputMeterL->level > 0.5f; });
    EXPECT_GT (panel.inputMeterL->level, 0.5f);

    // One click freezes both the panel's meters and the analyzer.
    panel.freezeButton->mouseUp (test::mouseEvent (*panel.freezeButton, { 5, 5 }));
    EXPECT_TRUE (panel.frozen);
    EXPECT_TRUE (open.screen().analyzer->frozen);

    // Silence would let an unfrozen meter fall, so an unchanged level after it proves the freeze
    // held.
    const float frozenLevel = panel.inputMeterL->level;
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    test::processInBlocks (processor, silence, 512);
    // 0.25 normalised is -24 + 0.25 * 48 = -12 dB.
    band2GainParameter.setValue (0.25f);
    // Once the knob follows the host, the panel's timer has ticked while frozen.
    test::pumpUntil ([&] { return std::abs (band2Gain.getValue() + 12.0) < 1.0e-6; });
    EXPECT_EQ (panel.inputMeterL->level, frozenLevel);
    EXPECT_NEAR (panel.bands[1].gainKnob->getValue(), -12.0, 1.0e-6);
}

TEST (KnobPanel, AClickOnTheLogosOpensTheAboutScreen)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.editor->mainScreen->knobPanel;
    int opened = 0;
    panel.onAbout = [&] { ++opened; };

    // Clicks go straight to the panel's mouseUp at panel-local points.
    auto clickAt = [&] (int x, int y) { panel.mouseUp (test::mouseEvent (panel, { x, y })); };

    clickAt (700, 100);
    clickAt (700, 135);
    clickAt (619, 100);
    clickAt (620, 40);
    // Against the logo rectangles of the next test, the first two points are inside the Tavelo
    // logo, the third is one pixel left of it and the fourth is left of the Zor logo; only the
    // first two open the about screen.
    EXPECT_EQ (opened, 2);
}

// At each whole scale the logos' pixels are those of the embedded file of that density, copied one to
// one onto the panel's background; at 1 the panel looks as it always has.
TEST (KnobPanel, LogosAreCopiedFromTheFileOfTheirDensity)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.editor->mainScreen->knobPanel;
    const juce::Colour panelBackground { 0xff2a232d };
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
    } logos[] = { { "logo_Zor_150x48", { 635, 40, 150, 48 } },
                  { "Tavelo_logo_180x48", { 620, 90, 180, 48 } } };

    for (const int density : { 1, 2, 3, 4 })
    {
        // Rendered with a pixel scale equal to the density, so 2 paints the panel at twice its
        // size.
        const auto painted = test::render (panel, static_cast<float> (density));
        for (const auto& logo : logos)
        {
            SCOPED_TRACE (juce::String (logo.name) + " at " + juce::String (density));
            // Density 1 uses the plain name, e.g. "logo_Zor_150x48_png"; density 2 uses
            // "logo_Zor_150x48_x2_png".
            const auto resource =
                juce::String (logo.name) + (density == 1 ? "" : "_x" + juce::String (density)) + "_png";
            int size = 0;
            const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
            ASSERT_NE (data, nullptr);
            const auto file = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
            // The file must be exactly the area times the density, e.g. 150x48 at density 3 is
            // 450x144, so no resampling is needed.
            ASSERT_EQ (file.getBounds(), logo.area.withZeroOrigin() * density);

            // The file is drawn over the panel colour so that any transparent pixels compare
            // against the background the panel paints.
            juce::Image expected (juce::Image::ARGB, file.getWidth(), file.getHeight(), true);
            {
                juce::Graphics g (expected);
                g.fillAll (panelBackground);
                g.drawImageAt (file, 0, 0);
            }
            // Compared at the logo's position scaled by density, e.g. (635, 40) at density 2
            // starts at (1270, 80).
            EXPECT_EQ (test::countDifferingPixels (painted, logo.area.getPosition() * density, expected), 0);
        }
    }
}

TEST (KnobPanel, ControlsWriteToTheEngineButNeverAnEmptySelection)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.editor->mainScreen->knobPanel;
    auto& engine = *processor.getEngine();

    panel.bands[2].qKnob->setValue (4.0, juce::sendNotificationSync);
    EXPECT_NEAR (engine.getSettings().bands[2].q, 4.0f, 1.0e-4f);

    // Selector ids are preamp types plus one, so id 6 sets type 5.
    panel.preampSelector->setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (engine.getSettings().preampType, 5);
    // Id 0 means nothing selected; the engine keeps type 5 rather than taking a value from it.
    panel.preampSelector->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (engine.getSettings().preampType, 5);
}

TEST (Editor, OpensAtTheStoredSizeWithAFixedAspectRatio)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;

    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 580);
    auto* constrainer = editor.getConstrainer();
    // Width and height stay in the 800:580 ratio between a 639 px minimum width and a 1015 px
    // maximum height.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 800.0 / 580.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 639);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1015);

    // 1400 / 800 = 1015 / 580 = 1.75, so the screen scales evenly while keeping its 800x580
    // logical bounds.
    editor.setSize (1400, 1015);
    EXPECT_FLOAT_EQ (editor.mainScreen->getTransform().mat00, 1.75f);
    EXPECT_FLOAT_EQ (editor.mainScreen->getTransform().mat11, 1.75f);
    EXPECT_EQ (editor.mainScreen->getBounds(), juce::Rectangle<int> (0, 0, 800, 580));
    EXPECT_FALSE (editor.dialogWindow->isVisible());
}

TEST (Editor, OpensAndClosesManyTimesWhileAudioRuns)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    // Runs blocks back to back for the whole test, so editor creation and destruction overlap
    // audio processing.
    std::thread audio (
        [&]
        {
            auto buffer = test::makeSine (440.0, 48000.0, 256);
            juce::MidiBuffer midi;
            while (running)
                processor.processBlock (buffer, midi);
        });

    for (int i = 0; i < 20; ++i)
    {
        // Each editor is destroyed at the end of its iteration, after ten rounds of messages.
        OpenEditor open (processor);
        test::pumpMessages (10);
    }

    running = false;
    audio.join();
    // After every editor is gone, only the processor's current engine may remain.
    EXPECT_EQ (processor.numLiveEngines(), 1u) << "an engine outlived the editors that showed it";
}

// A host may prepare the processor on another thread while the editor's timers read the engine.
TEST (Editor, SurvivesEngineReplacementFromAnotherThread)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    std::atomic<bool> running { true };
    std::thread host (
        [&]
        {
            // 200 prepares, alternating 48000 and 44100 Hz with block sizes cycling through 128,
            // 192 and 256.
            for (int i = 0; running && i < 200; ++i)
                processor.prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, 128 + (i % 3) * 64);
            running = false;
        });

    // The message thread keeps pumping, so the editor's timers run against the engine while it is
    // replaced.
    while (running)
        test::pumpMessages (5);
    host.join();

    // The editor rebinds on its next display tick, however long a busy machine makes it wait for one.
    auto& screen = *open.editor->mainScreen;
    // Once the screen has caught up, the knob panel and the analyzer feed must point at the same
    // engine, and the analyzer must still be a child of the screen.
    EXPECT_TRUE (test::pumpUntil ([&] { return screen.engine == processor.getEngine(); }));
    EXPECT_EQ (screen.engine, processor.getEngine());
    EXPECT_EQ (screen.knobPanel->engine, processor.getEngine());
    EXPECT_EQ (screen.analyzer->getFeed(), &processor.getEngine()->getAnalyzerFeed());
    EXPECT_EQ (screen.analyzer->getParentComponent(), &screen);
}

TEST (Editor, RebindsWhenTheEngineIsReplacedOnTheMessageThread)
{
    ZorTaveloAudioProcessor processor;
    // 0.75 normalised is +12 dB on band 3's gain, the value checked after the rebind.
    processor.parameters[ParameterIndex::firstBandGain + 2]->setValue (0.75f);
    OpenEditor open (processor);
    auto& screen = *open.editor->mainScreen;

    // Preparing at a new rate and block size on the message thread replaces the engine.
    processor.prepareToPlay (96000.0, 64);
    EXPECT_TRUE (test::pumpUntil ([&] { return screen.engine == processor.getEngine(); }));
    // The engine that was replaced must be gone, not kept alive by the editor.
    EXPECT_EQ (processor.numLiveEngines(), 1u);

    // The delayed effects of the rebind never write old values over the restored ones.
    waitForPanelTicks (*screen.knobPanel, 2);
    EXPECT_FLOAT_EQ (processor.getEngine()->getSettings().bands[2].gain, 12.0f);
    EXPECT_NEAR (screen.knobPanel->bands[2].gainKnob->getValue(), 12.0, 1.0e-6);
}

// While the window is hidden the display timers neither compute spectra nor move meters; when it is
// shown again, the next tick catches up. Overlays that cover the screen paint it whole.
TEST (Editor, HiddenEditorDoesNoDisplayWorkAndCatchesUpWhenShown)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    OpenEditor open (processor);
    auto& screen = open.screen();
    auto& panel = *screen.knobPanel;
    auto& analyzer = processor.getEngine()->getAnalyzerFeed();

    // Hiding the screen must stop both the spectrum and the meter work.
    screen.setVisible (false);
    auto loud = test::makeSine (1000.0, 48000.0, 4800);
    test::processInBlocks (processor, loud, 512);
    // A spectrum block waits after the audio; it staying ready through 200 pumps shows nothing
    // consumed it.
    ASSERT_TRUE (analyzer.display().isBlockReady());
    test::pumpMessages (200);
    EXPECT_TRUE (analyzer.display().isBlockReady()) << "a spectrum was computed for a hidden window";
    EXPECT_EQ (panel.inputMeterL->level, 0.0f) << "meters moved in a hidden window";

    // Once shown again, the ready block is consumed and the meter climbs.
    screen.setVisible (true);
    EXPECT_TRUE (test::pumpUntil ([&] { return ! analyzer.display().isBlockReady(); }));
    EXPECT_TRUE (test::pumpUntil ([&] { return panel.inputMeterL->level > 0.5f; }));

    EXPECT_TRUE (screen.helpScreen->isOpaque());
    EXPECT_TRUE (panel.inputMeterL->isOpaque());
}

TEST (Editor, Screenshots)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& engine = *processor.getEngine();
    // Settings go straight to the engine before the editor opens, so the editor shows them from
    // its first paint.
    engine.setMasterActive (true);
    engine.setBandActive (0, true);
    engine.setBandGain (0, 4.0f);
    engine.setBandActive (2, true);
    engine.setBandGain (2, -6.0f);
    engine.setBandQ (2, 2.5f);
    engine.setHighPassFrequency (40.0f);

    OpenEditor open (processor);
    // Fixed seed, so every run feeds the same noise.
    juce::Random random (7);
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> noise (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            // Noise of ±0.2 plus a 0.3-amplitude 220 Hz sine whose phase runs on across blocks;
            // the right channel is 0.8 times the left.
            const float value = (random.nextFloat() - 0.5f) * 0.4f +
                                0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f *
                                                 float (block * 512 + i) / 48000.0f);
            noise.setSample (0, i, value);
            noise.setSample (1, i, value * 0.8f);
        }
        juce::MidiBuffer midi;
        processor.processBlock (noise, midi);
        test::pumpMessages (5);
    }
    // Extra message rounds let meters and the analyzer settle before the screenshots.
    test::pumpMessages (600);

    // Bands 1 and 3 are on (white dots), 2 and 4 off (pale blue); each dot is looked at up and left of its
    // centre, clear of the curve.
    const auto& curve = *open.screen().curveEditor;
    // Sampled 2 px up and left of each dot's centre.
    const auto nearDot = [&curve] (int band)
    { return juce::Point<int> (curve.getDot (band).x - 2, curve.getDot (band).y - 2); };
    const juce::Colour onDot { 0xffffffff }, offDot { 0xffc4e3ed };

    // Both sizes use the same points in 800x580 coordinates, passed with that size's scale.
    for (const auto& [sizeIndex, scale, name] :
         { std::tuple { 2, 1.0f, "editor-normal" }, std::tuple { 5, 1.5f, "editor-extra-large" } })
    {
        open.editor->mainScreen->applySetting ("win_size", sizeIndex);
        const auto image = test::render (*open.editor);
        test::expectPixels (image,
                            { { { 5, 305 }, juce::Colour (0xff2a232d), "the knob panel" },
                              { { 672, 307 }, juce::Colour (0xff505570), "HELP" },
                              { { 737, 307 }, juce::Colour (0xff505570), "SETTINGS" },
                              { { 612, 527 }, juce::Colour (0xfffffafa), "Active, on" },
                              { { 795, 575 }, juce::Colours::black, "the title strip" },
                              { nearDot (0), onDot, "band 1's dot" },
                              { nearDot (1), offDot, "band 2's dot" },
                              { nearDot (2), onDot, "band 3's dot" },
                              { nearDot (3), offDot, "band 4's dot" } },
                            scale);
        // Each rendering is also written out as a PNG under its size name.
        EXPECT_TRUE (test::savePng (image, name));
    }
}
} // namespace
