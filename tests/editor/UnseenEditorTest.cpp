#include "editor/ZorTaveloAudioProcessorEditor.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"
#include "support/OpenEditor.h"
#include "support/SignalHelpers.h"
#include "support/XWindows.h"
#include "widgets/Visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Long enough for the display's 40 ms timers to tick many times over.
constexpr int quietMilliseconds = 1000;
// The band whose gain the tests change behind the editor's back, and the gain.
constexpr int band = 1;
constexpr float bandGain = 6.0f;
// What a meter shows until the knob panel's timer sets it.
constexpr float notSetByTheTimer = -1.0f;

// Lies over the whole editor and lets everything through: whatever is painted anywhere in the window
// paints it too, clipped to the area painted. Paints that lie inside what the X server exposed (a whole
// window's expose now and then, on Xvfb) are the server's, not the editor's, and are told apart.
class PaintCounter : public juce::Component
{
public:
    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);
    }

    void paint (juce::Graphics& g) override { areas.add (g.getClipBounds()); }

    void reset() { areas.clear(); }

    // The paints beyond the areas the server exposed, and the area they cover.
    int paintsBeyond (const juce::RectangleList<int>& exposed) const { return beyond (exposed).size(); }
    juce::Rectangle<int> paintedBeyond (const juce::RectangleList<int>& exposed) const
    {
        juce::Rectangle<int> painted;
        for (const auto& area : beyond (exposed))
            painted = painted.getUnion (area);
        return painted;
    }

    int paints() const { return areas.size(); }

    // Each paint's area, and whether the server exposed it, for a failure message.
    juce::String describe (const juce::RectangleList<int>& exposed) const
    {
        juce::String text;
        for (const auto& area : areas)
            text << area.toString() << (exposed.containsRectangle (area) ? " (exposed)" : "") << "; ";
        return text;
    }

private:
    juce::Array<juce::Rectangle<int>> beyond (const juce::RectangleList<int>& exposed) const
    {
        juce::Array<juce::Rectangle<int>> result;
        for (const auto& area : areas)
            if (! exposed.containsRectangle (area))
                result.add (area);
        return result;
    }

    juce::Array<juce::Rectangle<int>> areas;
};

// The editor in a real window on the X display, as a host shows it.
class UnseenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";

        processor.prepareToPlay (48000.0, 512);
        open = std::make_unique<test::OpenEditor> (processor);
        auto& editor = *open->editor;
        counter.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (counter);
        editor.setVisible (true);
        // A window that takes no keyboard focus: a focus change repaints the whole window whenever the
        // server or the framework's focus check gets round to it, which would blur the counts.
        editor.addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
        ASSERT_TRUE (test::pumpUntil ([&] { return test::isViewable (peer()) && counter.paints() > 0; }));
        exposes = std::make_unique<test::ExposeSpy> (peer());
        settle();
    }

    void TearDown() override
    {
        exposes.reset();
        open.reset();
    }

    juce::ComponentPeer& peer() { return *open->editor->getPeer(); }
    TaveloUI2& screen() { return open->screen(); }
    EQKnobPanel& panel() { return *screen().knobPanel; }
    AnalyzerFeed& feed() { return processor.getEngine()->getAnalyzerFeed(); }

    // Lets whatever was under way end (first paints, fades), then counts paints from zero.
    void settle()
    {
        test::pumpMessages (quietMilliseconds / 2);
        counter.reset();
        exposes->reset();
    }

    // Work for every part of the display: a block for the analyzer, levels for the meters, a band's gain
    // for the curve and its knob. Marks the meter, so that its next tick shows.
    void giveTheDisplayWork()
    {
        auto loud = test::makeSine (1000.0, 48000.0, 4800);
        test::processInBlocks (processor, loud, 512);
        processor.getEngine()->setBandGain (band, bandGain);
        ASSERT_TRUE (feed().display().isBlockReady());
        panel().inputMeterL->level = notSetByTheTimer;
        panel().inputReadoutL.setText ({}, juce::dontSendNotification);
    }

    // The display stays as it was: no paint, no frame computed, no meter or knob set.
    void expectNoDisplayWork (const char* state, bool paintsAllowed)
    {
        SCOPED_TRACE (state);
        test::pumpMessages (quietMilliseconds);
        if (! paintsAllowed)
        {
            EXPECT_EQ (counter.paintsBeyond (exposes->exposed()), 0)
                << "painted " << counter.describe (exposes->exposed());
        }
        EXPECT_TRUE (feed().display().isBlockReady()) << "a spectrum was computed";
        EXPECT_EQ (panel().inputMeterL->level, notSetByTheTimer) << "the meters' timer worked";
        EXPECT_NE (panel().bands[band].gainKnob->getValue(), bandGain) << "the knobs' timer worked";
        expectPacedByTheWindow (unseenTickMilliseconds);
    }

    // In a window, the display's ticks ride on the window's vertical blanks: no timer of ours runs.
    void expectPacedByTheWindow (int milliseconds)
    {
        for (const auto* clock : { &screen().curveEditor->getClock(), &panel().getClock() })
        {
            EXPECT_FALSE (clock->runsOwnTimer());
            EXPECT_EQ (clock->getInterval(), milliseconds);
        }
    }

    // Once the display is seen again, the knob panel's first tick sets meters, readouts and knobs, and
    // the curve editor's first tick takes the block and repaints.
    void expectCatchUp()
    {
        const auto& curve = *screen().curveEditor;
        ASSERT_TRUE (test::pumpUntil ([&] { return panel().inputMeterL->level != notSetByTheTimer; }));
        EXPECT_GT (panel().inputMeterL->level, 0.5f);
        EXPECT_TRUE (panel().inputReadoutL.getText().isNotEmpty()) << "the readouts wait for their turn";
        EXPECT_EQ (panel().bands[band].gainKnob->getValue(), bandGain);
        EXPECT_TRUE (test::pumpUntil (
            [&] { return ! feed().display().isBlockReady() && curve.getDot (band).gain == bandGain; }))
            << "the curve editor did not catch up";
        expectPacedByTheWindow (40);
    }

    // The components in the editor that make the framework poll the mouse position for as long as they
    // exist (they listen to every mouse event on the desktop).
    int desktopMouseListeners()
    {
        int count = 0;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (dynamic_cast<juce::TextEditor*> (&c) != nullptr ||
                dynamic_cast<juce::TooltipWindow*> (&c) != nullptr ||
                dynamic_cast<juce::SidePanel*> (&c) != nullptr ||
                dynamic_cast<juce::MenuBarComponent*> (&c) != nullptr)
                ++count;
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (*open->editor);
        return count;
    }

    ZorTaveloAudioProcessor processor;
    std::unique_ptr<test::OpenEditor> open;
    PaintCounter counter;
    std::unique_ptr<test::ExposeSpy> exposes;
};

TEST_F (UnseenEditor, NothingNewPaintsNothingAndAMeterRepaintsOnlyItsOwnArea)
{
    test::pumpMessages (quietMilliseconds);
    EXPECT_EQ (counter.paintsBeyond (exposes->exposed()), 0)
        << "painted " << counter.describe (exposes->exposed());
    expectPacedByTheWindow (40);

    // With the analyzer off, audio moves the meters and readouts only.
    processor.getEngine()->setAnalyzerOn (false);
    settle();
    auto loud = test::makeSine (1000.0, 48000.0, 4800);
    test::processInBlocks (processor, loud, 512);
    ASSERT_TRUE (test::pumpUntil ([&] { return panel().inputMeterL->level > 0.5f; }));
    test::pumpMessages (quietMilliseconds / 4);

    auto& editor = *open->editor;
    const auto display =
        editor.getLocalArea (screen().curveEditor.get(), screen().curveEditor->getLocalBounds());
    EXPECT_GT (counter.paints(), 0);
    EXPECT_FALSE (counter.paintedBeyond (exposes->exposed()).intersects (display))
        << "painted " << counter.describe (exposes->exposed());
}

TEST_F (UnseenEditor, UnmappedWindowDoesNoWorkAndCatchesUpWhenMappedAgain)
{
    ASSERT_TRUE (test::setMapped (peer(), false));
    // The display may take the window for viewable a little longer (couldBeSeen keeps that answer).
    ASSERT_TRUE (test::pumpUntil ([&] { return ! couldBeSeen (*screen().curveEditor); }));
    giveTheDisplayWork();
    settle();
    expectNoDisplayWork ("unmapped", false);

    ASSERT_TRUE (test::setMapped (peer(), true));
    expectCatchUp();
}

TEST_F (UnseenEditor, AnOverlayStopsTheDisplayUnderItAndOnlyItsOwnAnimationPaints)
{
    struct Case
    {
        const char* name;
        std::function<void (TaveloUI2&)> open;
        std::function<Overlay&(TaveloUI2&)> overlay;
        bool animated;
    };
    const Case cases[] = {
        { "help", [] (TaveloUI2& s) { s.showHelp(); },
          [] (TaveloUI2& s) -> Overlay& { return *s.helpScreen; }, false },
        { "settings", [] (TaveloUI2& s) { s.openPanel(); },
          [] (TaveloUI2& s) -> Overlay& { return *s.settingsPanel; }, false },
        { "about", [] (TaveloUI2& s) { s.showAbout(); },
          [] (TaveloUI2& s) -> Overlay& { return *s.aboutScreen; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.getEngine()->setBandGain (band, 0.0f);
        ASSERT_TRUE (test::pumpUntil (
            [&]
            {
                return panel().bands[band].gainKnob->getValue() == 0.0 &&
                       screen().curveEditor->getDot (band).gain == 0.0f;
            }));
        c.open (screen());
        ASSERT_TRUE (test::pumpUntil ([&] { return c.overlay (screen()).coversWhatLiesUnder(); }));
        giveTheDisplayWork();
        settle();
        expectNoDisplayWork (c.name, c.animated);
        if (c.animated)
        {
            EXPECT_GT (counter.paints(), 0) << "the animation stood still";
        }

        c.overlay (screen()).close();
        expectCatchUp();
        if (c.animated)
        {
            EXPECT_FALSE (screen().aboutScreen->isTimerRunning()) << "the animation outlives the screen";
        }
    }
}

TEST_F (UnseenEditor, NothingListensToTheWholeDesktopWhileNoOverlayIsOpen)
{
    EXPECT_EQ (desktopMouseListeners(), 0);

    // The help's page view has one while the help is shown, and goes with it.
    screen().showHelp();
    EXPECT_EQ (desktopMouseListeners(), 1);
    screen().helpScreen->close();
    EXPECT_EQ (desktopMouseListeners(), 0);

    screen().openPanel();
    ASSERT_TRUE (test::pumpUntil ([&] { return screen().settingsPanel->coversWhatLiesUnder(); }));
    EXPECT_EQ (desktopMouseListeners(), 0);
    screen().settingsPanel->close();
    ASSERT_TRUE (test::pumpUntil ([&] { return ! screen().settingsPanel->isVisible(); }));
    EXPECT_EQ (desktopMouseListeners(), 0);
}
} // namespace
