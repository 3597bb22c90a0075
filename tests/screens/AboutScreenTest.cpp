/*
 * Exercises the animated About screen by calling its timer callback and mouse handlers directly
 * instead of waiting for real timers or events. It reads the wave path and rendered pixels to
 * check the result. The fixture places an 800×580 screen, hidden until show(), inside a parent of
 * the same size, so mouse positions span the whole range of speed and amplitude. show() restarts
 * the animation, which later tests rely on to compare runs.
 */
#include "screens/ScreenTestSupport.h"
#include "screens/ZorAnimatedAboutScreen.h"
#include "support/AllocationCounter.h"
#include "support/ComponentRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class AboutScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainScreen.setSize (800, 580);
        screen.setBounds (0, 0, 800, 580);
        mainScreen.addChildComponent (screen);
    }

    // Calls timerCallback directly, so each tick is exactly one wave step with no dependence on
    // real time.
    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
            screen.timerCallback();
    }

    // Collects the start point of each element of the wave path, in path order.
    std::vector<juce::Point<float>> wavePoints() const
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator i (screen.getWave()); i.next();)
            points.emplace_back (i.x1, i.y1);
        return points;
    }

    // The largest distance of a wave point from the middle over a number of ticks.
    float swingOver (int ticks)
    {
        // 290 is the vertical middle of the 580-pixel screen, which is the wave's rest line.
        auto swing = 0.0f;
        for (int i = 0; i < ticks; ++i)
        {
            tick (1);
            for (const auto& point : wavePoints())
                swing = juce::jmax (swing, std::abs (point.y - 290.0f));
        }
        return swing;
    }

    juce::Component mainScreen;
    ZorAnimatedAboutScreen screen;
};

TEST_F (AboutScreen, TextHoldsNameCreditsVersionAndBuildDate)
{
    screen.show();
    const auto text = screen.getAboutText();
    const auto date = juce::Time::getCompilationDate().toString (true, false);

    EXPECT_TRUE (text.startsWith ("\nZor Tavelo\n"));
    EXPECT_TRUE (text.endsWith ("\n\nVersion: 1.0.1 - build date: " + date + " "));
    EXPECT_TRUE (date.matchesWildcard ("* ??? ????", true)) << date;
    EXPECT_TRUE (screen.isVisible());
}

TEST_F (AboutScreen, BoxSpansTheMiddleOfTheScreen)
{
    screen.show();
    const auto image = test::render (screen); // before the first tick there is no wave yet

    const auto black = juce::Colour (0xFF000000);
    struct Probe
    {
        int x, y;
        bool inBox;
    };
    // The box covers x 200 to 599 and y 190 to 389, a 400×200 area centred on the screen; each
    // probe sits on an edge or just outside it.
    for (const auto& p : { Probe { 199, 290, false }, Probe { 200, 290, true }, Probe { 599, 290, true },
                           Probe { 600, 290, false }, Probe { 400, 189, false }, Probe { 400, 190, true },
                           Probe { 400, 389, true }, Probe { 400, 390, false } })
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (image.getPixelAt (p.x, p.y) != black, p.inBox);
    }
}

TEST_F (AboutScreen, MouseSetsSpeedAndAmplitude)
{
    struct Case
    {
        int x, y;
        float speed, amplitude;
    };
    // Speed runs linearly from 1 at the left edge to 10 at the right, and amplitude from 2 at the
    // top to 0.1 at the bottom; the centre gives 5.5 and 1.05.
    for (const auto& c :
         { Case { 0, 0, 1.0f, 2.0f }, Case { 800, 580, 10.0f, 0.1f }, Case { 400, 290, 5.5f, 1.05f } })
    {
        screen.mouseMove (test::mouseEvent (screen, { c.x, c.y }));
        EXPECT_FLOAT_EQ (screen.getSpeed(), c.speed);
        EXPECT_FLOAT_EQ (screen.getAmplitude(), c.amplitude);
    }
}

TEST_F (AboutScreen, WaveStepsAndSwingsAsTheMouseSays)
{
    // One tick moves the first point's phase from 0 to speed / 50; y = 390 - v * 200.
    screen.show();
    tick (1);
    // With the default speed 3, one tick puts the phase at 0.06. At amplitude 1 that gives y = 390
    // − 0.6128 × 200 ≈ 267.4.
    EXPECT_NEAR (wavePoints().at (1).y, 390.0f - (0.5f + 2.0f * 0.06f * 0.94f) * 200.0f, 0.01f);
    // The swing peaks where phase × (1 − phase) reaches 0.25, giving 100 times the amplitude: 100
    // px at amplitude 1.
    EXPECT_NEAR (swingOver (60), 100.0f, 5.0f);

    screen.mouseMove (test::mouseEvent (screen, { 0, 0 }));
    // Showing again resets the phase, so the next tick is a first step at speed 1 and amplitude 2,
    // giving y ≈ 274.3.
    screen.show();
    tick (1);
    EXPECT_NEAR (wavePoints().at (1).y, 390.0f - (0.5f + 2.0f * 2.0f * 0.02f * 0.98f) * 200.0f, 0.01f);
    EXPECT_NEAR (swingOver (100), 200.0f, 10.0f);

    screen.mouseMove (test::mouseEvent (screen, { 0, 580 }));
    // The bottom-left corner gives amplitude 0.1, so the swing shrinks to about 10 px.
    EXPECT_NEAR (swingOver (200), 10.0f, 0.5f);
}

TEST_F (AboutScreen, ClickClosesAndShowingAgainStartsTheSame)
{
    screen.show();
    tick (5);
    const auto text = screen.getAboutText();
    const auto wave = wavePoints();

    // A click anywhere hides the screen and stops its timer.
    screen.mouseDown (test::mouseEvent (screen, { 300, 300 }));
    EXPECT_FALSE (screen.isVisible());
    EXPECT_FALSE (screen.isTimerRunning());

    screen.show();
    EXPECT_TRUE (screen.isTimerRunning());
    tick (5);
    EXPECT_EQ (screen.getAboutText(), text);
    EXPECT_EQ (wavePoints(), wave);
}

TEST_F (AboutScreen, TheWaveSpansTheWholeWidth)
{
    screen.show();
    tick (1);
    const auto points = wavePoints();
    EXPECT_FLOAT_EQ (points.at (1).x, 0.0f);
    EXPECT_FLOAT_EQ (points.back().x, 800.0f);

    // The last columns, above and below the box, carry the wave's stroke.
    const auto image = test::render (screen);
    const auto black = juce::Colour (0xFF000000);
    auto inkedRows = 0;
    // Counts rows of column 798 whose pixel is not black. The box never reaches that column, so
    // only the wave can ink them.
    for (int y = 0; y < 580; ++y)
        inkedRows += image.getPixelAt (798, y) != black ? 1 : 0;
    EXPECT_GE (inkedRows, 8);
}

TEST_F (AboutScreen, AWaveStepMakesNoHeapCalls)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers own the allocator";

    screen.show();
    screen.mouseMove (test::mouseEvent (screen, { 700, 100 }));
    // This first step runs outside the counted scope and may allocate; only the steps after it
    // must stay off the heap.
    screen.advanceWave();

    const test::ScopedAllocationCount count;
    for (int i = 0; i < 100; ++i)
        screen.advanceWave();
    EXPECT_EQ (count.heapCalls(), 0);
}

TEST_F (AboutScreen, Screenshot)
{
    screen.show();
    screen.mouseMove (test::mouseEvent (screen, { 300, 150 }));
    tick (30);
    const auto image = test::render (screen);
    const juce::Colour box { 0xff5a6060 };
    test::expectPixels (image, { { { 795, 575 }, juce::Colours::black, "the ground" },
                                 { { 205, 195 }, box, "the box's top left" },
                                 { { 595, 385 }, box, "the box's bottom right" } });
    EXPECT_TRUE (test::savePng (image, "about_screen"));
}
} // namespace
