/*
 * Checks the knob, square button, snowflake icon, level meter and embedded logos by rendering each
 * with test::render, sometimes at a window scale, and reading back pixels. Most checks compare
 * single pixels against the palette constants below. Anti-aliased captions are checked as blends
 * of ground and ink (blendTowards, inkIs), as a bounding box of ink (inkBounds) or as a count of
 * text bands (countTextLines), so they do not depend on exact glyph shapes. Other checks compare a
 * render with a reference drawing made directly with juce::Graphics. Two tests also write PNG
 * sheets for a look by eye, named after the font folder or the scale.
 */
#include "support/ComponentRendering.h"
#include "support/MouseEvents.h"
#include "support/PixelChecks.h"
#include "widgets/MetalKnob.h"
#include "widgets/Snowflake.h"
#include "widgets/SquareButton.h"
#include "widgets/vuMeter.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
// The colours the widgets are expected to paint; pixel checks compare against these, so a change
// to a widget's palette has to be made here as well.
const juce::Colour discColour { 0xff404040 };
const juce::Colour grey { 0xff808080 };
const juce::Colour lightBlue { 0xff9ecbe8 };
const juce::Colour meterBackground { 0xff404040 };

// How far an opaque pixel lies from `from` towards `to` (0 … 1), or -1 when it is not a blend of the two:
// anti-aliased text in one colour over an opaque ground only produces such blends.
float blendTowards (juce::Colour pixel, juce::Colour from, juce::Colour to)
{
    // Vector from `from` to `to` in RGB space; the line along it holds every blend of the two
    // colours.
    const float d[] = { float (to.getRed() - from.getRed()), float (to.getGreen() - from.getGreen()),
                        float (to.getBlue() - from.getBlue()) };
    // Vector from `from` to the pixel, which should lie on that line if the pixel is a blend.
    const float p[] = { float (pixel.getRed() - from.getRed()), float (pixel.getGreen() - from.getGreen()),
                        float (pixel.getBlue() - from.getBlue()) };
    // Projection of the pixel onto the line as a fraction of the way. Example: from grey 64, to
    // grey 128, pixel grey 96 gives d = (64,64,64), p = (32,32,32) and t = 6144 / 12288 = 0.5.
    const auto t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Each channel may be at most 6 levels off the projected point. A pixel of another hue, such
    // as a red fringe between grey and blue, is rejected even if its projection lands between 0
    // and 1.
    for (int c = 0; c < 3; ++c)
        if (std::abs (p[c] - t * d[c]) > 6.0f)
            return -1.0f;
    // A t slightly below 0 also counts as not a blend, because the caller only accepts t >= 0.
    return t;
}

// Checks that every pixel of an area that is not the ground is ground blended with the ink colour, and that
// some of them are mostly ink.
::testing::AssertionResult inkIs (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground,
                                  juce::Colour ink)
{
    // Counts pixels more than 60% of the way to the ink. Without them a blank area, or one with
    // only faint fringes, would pass the check.
    int strongPixels = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = test::pixel (image, x, y);
            // Ground within 4 levels is skipped, so the flat background and near-invisible edge
            // pixels are never tested as blends.
            if (test::similar (p, ground, 4))
                continue;
            const auto t = blendTowards (p, ground, ink);
            if (t < 0.0f)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") " << p.toDisplayString (true) << " is not "
                       << ink.toDisplayString (true) << " ink";
            // Only clearly inked pixels count towards the minimum below; the half-covered edges of
            // glyphs do not.
            strongPixels += t > 0.6f ? 1 : 0;
        }
    // Five strong pixels is the least that still shows a caption was really drawn in that ink.
    if (strongPixels < 5)
        return ::testing::AssertionFailure() << "only " << strongPixels << " pixels of ink";
    return ::testing::AssertionSuccess();
}

// The bounding box of all opaque pixels that differ from the ground (anti-aliased corners are not opaque).
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour ground)
{
    // Starts empty. The first matching pixel seeds the box and later ones widen it, so an image
    // with no ink returns an empty rectangle.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test::pixel (image, x, y).isOpaque() &&
                ! test::similar (test::pixel (image, x, y), ground, 8))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion (juce::Rectangle<int> (x, y, 1, 1));
    // The box is in image pixels, so at a scale it grows with the scale.
    return bounds;
}

//==============================================================================
// The pixel at a distance from the centre in a direction given clockwise from twelve o'clock.
juce::Point<int> polar (juce::Point<float> centre, float distance, float degrees)
{
    // 0 degrees is twelve o'clock and angles grow clockwise. Because image y grows downward, y
    // takes minus the cosine. Example: centre (35, 25), distance 17, 90 degrees gives (52, 25).
    const auto radians = juce::degreesToRadians (degrees);
    return { static_cast<int> (std::floor (centre.x + distance * std::sin (radians))),
             static_cast<int> (std::floor (centre.y - distance * std::cos (radians))) };
}

// The default knob: 70 x 70 with its 20 pixel text box below leaves a 70 x 50 rotary area, so the disc has
// radius 21 around (35, 25).
struct DefaultKnob
{
    // Sets up a knob like the panel's: 70 x 70 with the default text box and a range of 0 to 10.
    DefaultKnob()
    {
        knob.setSize (70, 70);
        knob.setRange (0.0, 10.0);
    }

    // The knob's name only identifies it here; the drawing tests look at nothing but its pixels.
    MetalKnob knob { "knTest" };
    // Half of the 70 pixel width, and half of the 50 pixel rotary area left above the text box.
    const juce::Point<float> centre { 35.0f, 25.0f };
    static constexpr float radius = 21.0f;
};

// The notch, drawn at radius 17 in the caption colour, must point at the value's angle, and the
// caption must be ink of that same colour.
TEST (WidgetsMetalKnob, NotchPointsAtTheValueInTheCaptionColour)
{
    struct Case
    {
        double value;
        float degrees; // clockwise from twelve o'clock
    };
    // The angles grow linearly over 288 degrees: 216 + value × 28.8, so 5 gives 360 (twelve
    // o'clock) and 10 gives 504 (144 degrees).
    const Case cases[] = { { 0.0, 216.0f }, { 5.0, 360.0f }, { 10.0, 504.0f } };
    // Every case probes all three angles, so a notch drawn in a fixed place, or in more than one
    // place, fails.
    const float allAngles[] = { 216.0f, 360.0f, 504.0f };

    for (const auto colour : { grey, lightBlue })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (colour.toDisplayString (true) + " at " + juce::String (c.value));
            DefaultKnob k;
            // Both label colours are tried, so neither notch nor caption may use a hard-coded
            // colour.
            k.knob.setLabel ("G", colour);
            k.knob.setValue (c.value, juce::dontSendNotification);
            const auto image = test::render (k.knob);

            for (const auto degrees : allAngles)
            {
                const auto p = polar (k.centre, 17.0f, degrees);
                EXPECT_TRUE (test::hasColour (image, p.x, p.y, degrees == c.degrees ? colour : discColour))
                    << "at " << degrees << " degrees";
            }

            // Near the rim opposite the notch the disc must be plain. A notch drawn as a line
            // through the centre would fail here.
            const auto inside = polar (k.centre, DefaultKnob::radius - 2.0f, c.degrees + 180.0f);
            EXPECT_TRUE (test::hasColour (image, inside.x, inside.y, discColour));
            // A 14 × 14 square around the centre (35, 25) holds the caption "G".
            EXPECT_TRUE (inkIs (image, { 28, 18, 14, 14 }, discColour, colour));
        }
}

// A knob whose label was never set paints the disc with neither notch nor caption.
TEST (WidgetsMetalKnob, WithoutSetLabelOnlyTheDiscShows)
{
    DefaultKnob k;
    k.knob.setValue (5.0, juce::dontSendNotification);
    const auto image = test::render (k.knob);

    // Every pixel well inside the disc, where caption and notch would be.
    for (int y = 4; y < 46; ++y)
        for (int x = 14; x < 56; ++x)
        {
            // Distance is measured to the pixel centre, and one pixel is kept clear of the rim so
            // the anti-aliased edge is not tested.
            const auto inside = k.centre.getDistanceFrom ({ float (x) + 0.5f, float (y) + 0.5f }) <
                                DefaultKnob::radius - 1.0f;
            if (inside)
            {
                // ASSERT stops at the first bad pixel instead of reporting hundreds of failures.
                ASSERT_TRUE (test::hasColour (image, x, y, discColour));
            }
        }
}

// An empty caption still shows the notch, here at 216 degrees for value 0, but no ink in the
// centre square.
TEST (WidgetsMetalKnob, EmptyCaptionDrawsOnlyDiscAndNotch)
{
    DefaultKnob k;
    k.knob.setLabel ({}, lightBlue);
    k.knob.setValue (0.0, juce::dontSendNotification);
    const auto image = test::render (k.knob);

    for (int y = 18; y < 32; ++y)
        for (int x = 28; x < 42; ++x)
            ASSERT_TRUE (test::hasColour (image, x, y, discColour));
    const auto notch = polar (k.centre, 17.0f, 216.0f);
    EXPECT_TRUE (test::hasColour (image, notch.x, notch.y, lightBlue));
}

TEST (WidgetsMetalKnob, DiscFitsTheSmallerSideCentred)
{
    struct Case
    {
        int width, height;
        float centreX, centreY, radius;
    };
    const Case cases[] = { { 100, 60, 50.0f, 30.0f, 26.0f },
                           { 60, 100, 30.0f, 50.0f, 26.0f },
                           { 71, 71, 35.5f, 35.5f, 31.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        MetalKnob knob ("knTest");
        // Without a text box the whole bounds is the rotary area, unlike DefaultKnob, which loses
        // 20 pixels to its box.
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setSize (c.width, c.height);
        const auto image = test::render (knob);
        const juce::Point<float> centre (c.centreX, c.centreY);

        for (const auto degrees : { 0.0f, 90.0f, 180.0f, 270.0f })
        {
            const auto inside = polar (centre, c.radius - 1.5f, degrees);
            const auto outside = polar (centre, c.radius + 1.5f, degrees);
            EXPECT_TRUE (test::hasColour (image, inside.x, inside.y, discColour)) << degrees << " degrees";
            // Beyond the rim the knob leaves the image untouched, so those pixels stay
            // transparent.
            EXPECT_TRUE (test::hasColour (image, outside.x, outside.y, juce::Colours::transparentBlack))
                << degrees << " degrees";
        }
    }
}

//==============================================================================
const juce::Colour offBackground { 0xff404244 };
// Grounds of the square button: a toggle that is off, a toggle that is on, and a push button
// whatever its state.
const juce::Colour onBackground { 0xfffffafa };
const juce::Colour pushBackground { 0xff505570 };

// Push buttons keep their ground in either state. Toggles change both ground and caption with
// their state. Disabling the button, or only its parent, greys the caption and leaves the ground
// as it was.
TEST (WidgetsSquareButton, ColoursFollowKindStateAndEnablement)
{
    // Where the button is disabled: nowhere, on the button itself, or on its parent only.
    enum class Disabled
    {
        no,
        itself,
        parent
    };
    struct Case
    {
        int pushMode, state;
        Disabled disabled;
        juce::Colour background, caption;
    };
    const Case cases[] = {
        { 0, 0, Disabled::no, offBackground, juce::Colour (0xffffffff) },
        { 0, 1, Disabled::no, onBackground, juce::Colour (0xff000000) },
        { 1, 1, Disabled::no, pushBackground, juce::Colour (0xff000000) },
        { 1, 0, Disabled::no, pushBackground, juce::Colour (0xffffffff) },
        { 0, 0, Disabled::itself, offBackground, grey },
        { 0, 1, Disabled::parent, onBackground, grey },
        { 1, 1, Disabled::parent, pushBackground, grey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("push " + juce::String (c.pushMode) + ", state " + juce::String (c.state) +
                      ", disabled " + juce::String (int (c.disabled)));
        juce::Component parent;
        SquareButton button ("OK", c.pushMode);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 60, 30);
        button.setState (c.state);
        // The button stays enabled in the parent case, so only the inherited enablement greys the
        // caption.
        button.setEnabled (c.disabled != Disabled::itself);
        parent.setEnabled (c.disabled != Disabled::parent);

        const auto image = test::render (button);
        // Two samples near the left edge and the top right corner, clear of the caption, show the
        // ground.
        EXPECT_TRUE (test::hasColour (image, 3, 15, c.background));
        EXPECT_TRUE (test::hasColour (image, 56, 3, c.background));
        // The caption is checked as ink of the expected colour over that ground anywhere in the
        // middle area.
        EXPECT_TRUE (inkIs (image, { 15, 5, 30, 20 }, c.background, c.caption));
    }
}

// The font height is 0.6 × the button height, capped at 14. Example: 20 gives 12, 15 gives 9, and
// 24 would give 14.4, so it gives 14.
TEST (WidgetsSquareButton, CaptionFontIsSixTenthsOfTheHeightUpTo14)
{
    struct Case
    {
        int height;
        float fontHeight;
    };
    // Height 40 also gives 14, which shows the cap holds and does not scale again above it.
    const Case cases[] = { { 20, 12.0f }, { 15, 9.0f }, { 24, 14.0f }, { 40, 14.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        SquareButton button ("EQ", 0);
        button.setSize (80, c.height);
        // A new toggle starts in state 1 (see ReleaseWithoutActionStillToggles), so its caption
        // sits on the "on" ground.
        const auto actual = inkBounds (test::render (button), onBackground);

        juce::Image reference (juce::Image::ARGB, 80, c.height, true);
        {
            juce::Graphics g (reference);
            g.fillAll (onBackground);
            g.setColour (juce::Colours::black);
            g.setFont (c.fontHeight);
            g.drawText ("EQ", reference.getBounds(), juce::Justification::centred);
        }
        // The caption's ink is compared with "EQ" drawn centred in the expected font, within a
        // pixel of size and vertical centre.
        const auto expected = inkBounds (reference, onBackground);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1);
        EXPECT_NEAR (actual.getCentreY(), expected.getCentreY(), 1);
    }
}

// Releasing acts wherever the pointer is, including (-50, 120), far outside the 40 × 20 bounds. A
// toggle flips, a push button stays at 1, and a disabled button neither changes nor calls its
// action.
TEST (WidgetsSquareButton, ReleaseTogglesAndRunsTheActionWhereverThePointerIs)
{
    struct Case
    {
        int pushMode;
        bool enabled;
        int stateBefore, stateAfter, calls;
    };
    const Case cases[] = {
        { 0, true, 1, 0, 1 },  { 0, true, 0, 1, 1 },  { 1, true, 1, 1, 1 },
        { 0, false, 1, 1, 0 }, { 1, false, 1, 1, 0 },
    };

    for (const auto& c : cases)
        for (const auto position : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (-50.0f, 120.0f) })
        {
            SCOPED_TRACE ("push " + juce::String (c.pushMode) + ", enabled " +
                          juce::String ((int) c.enabled) + ", from " + juce::String (c.stateBefore) +
                          ", at " + position.toString());
            SquareButton button ("B", c.pushMode);
            button.setBounds (0, 0, 40, 20);
            button.setEnabled (c.enabled);
            button.setState (c.stateBefore);

            int calls = 0;
            int stateSeenByAction = -1;
            juce::Point<float> positionSeenByAction;
            // The action records what it sees, so the test can check that the state has already
            // changed when it runs.
            button.onMouseUp = [&] (const juce::MouseEvent& e)
            {
                ++calls;
                stateSeenByAction = button.state;
                positionSeenByAction = e.position;
            };

            // mouseUp is called directly with a built event; no press comes before it.
            button.mouseUp (test::mouseEvent (button, position));
            EXPECT_EQ (button.state, c.stateAfter);
            EXPECT_EQ (calls, c.calls);
            if (calls > 0)
            {
                // The action sees the new state, so the toggle happens before the action runs.
                EXPECT_EQ (stateSeenByAction, c.stateAfter);
                EXPECT_EQ (positionSeenByAction, position);
            }
        }
}

// With no onMouseUp set, a release still toggles a new button from its starting state 1 to 0.
TEST (WidgetsSquareButton, ReleaseWithoutActionStillToggles)
{
    SquareButton button ("B", 0);
    button.mouseUp (test::mouseEvent (button, { 0, 0 }));
    EXPECT_EQ (button.state, 0);
}

// A push button shows a pointing hand and starts in state 1, and setPushMode(1) gives a toggle the
// hand too.
TEST (WidgetsSquareButton, PushModeShowsAHandCursor)
{
    SquareButton push ("OK", 1);
    EXPECT_TRUE (push.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (push.state, 1);

    SquareButton toggle ("T", 0);
    EXPECT_TRUE (toggle.getMouseCursor() == juce::MouseCursor::NormalCursor);
    toggle.setPushMode (1);
    EXPECT_TRUE (toggle.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    toggle.setPushMode (0);
    EXPECT_TRUE (toggle.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

// Counts the separate bands of rows that contain ink.
int countTextLines (const juce::Image& image, juce::Colour ground)
{
    // Counts bands by the rows where ink starts after a row without it. Example: two text lines
    // with a blank row between them give 2.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        // Two columns are left out at each side, so the button's outline and corners are not read
        // as ink.
        for (int x = 2; x < image.getWidth() - 2; ++x)
            ink = ink || ! test::similar (test::pixel (image, x, y), ground, 40);
        lines += ink && ! inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// setTexts sets a caption per state; an empty "on" text takes the "off" text.
TEST (WidgetsSquareButton, SetTextsGivesEachStateItsCaption)
{
    struct Case
    {
        juce::String off, on, expectedOff, expectedOn;
    };
    const Case cases[] = { { "A", "", "A", "A" }, { "FFT\nPOST", "FFT\nPRE", "FFT\nPOST", "FFT\nPRE" } };

    for (const auto& c : cases)
    {
        SquareButton button ("initial", 0);
        button.setTexts (c.off, c.on);
        EXPECT_EQ (button.offText, c.expectedOff);
        EXPECT_EQ (button.onText, c.expectedOn);
    }

    // Each state shows its own two-line caption, like a button made with that text alone.
    for (const auto state : { 0, 1 })
    {
        SquareButton button ("", 0);
        button.setTexts ("FFT\nPOST", "FFT\nPRE");
        button.setSize (32, 32);
        button.setState (state);
        const auto image = test::render (button);

        // The reference button is made with the caption alone, and its render must match the
        // setTexts button pixel for pixel.
        SquareButton reference (state == 0 ? "FFT\nPOST" : "FFT\nPRE", 0);
        reference.setSize (32, 32);
        reference.setState (state);
        const auto referenceImage = test::render (reference);

        // Both lines of the state's caption are shown as separate bands.
        EXPECT_EQ (countTextLines (image, state == 0 ? offBackground : onBackground), 2);
        int differences = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differences += test::pixel (image, x, y) == test::pixel (referenceImage, x, y) ? 0 : 1;
        EXPECT_EQ (differences, 0) << "state " << state;
    }
}

// The folder of fonts this run is pinned to, which names its screenshot; CTest runs the caption test
// once for each face the desktop may pick.
juce::String pinnedFontFolder()
{
    // The last part of the folder path in JUCE_FONT_PATH, or "system" when it is not set; it only
    // names traces and the saved sheet.
    const auto* folder = std::getenv ("JUCE_FONT_PATH");
    return folder != nullptr ? juce::File (folder).getFileName() : juce::String ("system");
}

// The characters of a caption's glyphs, one string per row of glyphs from the top.
juce::StringArray glyphRows (const juce::GlyphArrangement& glyphs)
{
    // Rows are keyed by the rounded baseline; std::map orders them from the top. Glyphs on one
    // baseline are joined in arrangement order, and whitespace is left out.
    std::map<int, juce::String> rows;
    for (const auto& glyph : glyphs)
        if (! glyph.isWhitespace())
            rows[juce::roundToInt (glyph.getBaselineY())] +=
                juce::String::charToString (glyph.getCharacter());

    juce::StringArray texts;
    for (const auto& row : rows)
        texts.add (row.second);
    return texts;
}

// Each line of a caption must stay on one row of glyphs, in order, with every glyph inside the 32
// × 32 square. The line "POSTPOST" is too wide at 14, so it has to be squeezed rather than
// wrapped.
TEST (WidgetsSquareButton, MultiLineCaptionsKeepOneWholeRowPerLineInsideTheButton)
{
    // The knob panel's analyzer tap button in both states, and a line too wide to squash alone.
    const char* captions[] = { "FFT\nPOST", "FFT\nPRE", "FFT\nPOSTPOST" };
    constexpr int side = 32;
    constexpr int zoom = 4;
    // The sheet holds two columns (states 0 and 1) by three rows (the captions), each cell 32 × 4
    // = 128 pixels, so 256 × 384 in all.
    juce::Image sheet (juce::Image::RGB, side * zoom * 2, side * zoom * 3, true);
    juce::Graphics sheetGraphics (sheet);
    // Low quality keeps each pixel a sharp 4 × 4 block in the enlarged sheet instead of a smoothed
    // blur.
    sheetGraphics.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (int row = 0; row < 3; ++row)
    {
        const juce::String caption (captions[row]);
        SCOPED_TRACE (caption.replace ("\n", " / ") + " with " + pinnedFontFolder());
        const auto glyphs =
            SquareButton::layOutCaption (caption, { 0.0f, 0.0f, side, side }, juce::Font (14.0f));
        // One string per line of the caption, in order; a wrapped line would add a row and fail
        // this.
        EXPECT_EQ (glyphRows (glyphs), juce::StringArray::fromLines (caption));
        for (const auto& glyph : glyphs)
            EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, side, side).contains (glyph.getBounds()))
                << juce::String::charToString (glyph.getCharacter()) << " at "
                << glyph.getBounds().toString();

        for (const auto state : { 0, 1 })
        {
            SquareButton button (caption, 0);
            button.setSize (side, side);
            button.setState (state);
            const auto image = test::render (button);
            const auto ground = state == 0 ? offBackground : onBackground;
            EXPECT_EQ (countTextLines (image, ground), 2) << "state " << state;
            const auto ink = inkBounds (image, ground);
            // The ink must keep one pixel from each edge, so it stays clear of the outline.
            EXPECT_TRUE (juce::Rectangle<int> (1, 1, side - 2, side - 2).contains (ink))
                << "state " << state << ": ink at " << ink.toString();

            // Top-left corner of the cell for this state and caption. Example: state 1 of the
            // third caption gives (128, 256).
            const auto at = juce::Point<int> (state, row) * (side * zoom);
            sheetGraphics.drawImageTransformed (image, juce::AffineTransform::scale (zoom).translated (at));
        }
    }
    // The sheet is named after the font folder, so runs with different fonts do not overwrite each
    // other.
    EXPECT_TRUE (test::savePng (sheet, "square-button-captions-" + pinnedFontFolder()));
}

// The icon goes in the top square of side min(width, height), centred across. Example: 40 × 32
// gives a 32 square at x = (40 − 32) / 2 = 4, and 21 × 10 gives a 10 square at x = 5.5.
TEST (WidgetsSquareButton, IconIsPaintedInTheTopSquareAtTheWindowsScale)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<float> expectedArea; // in the button's coordinates
    };
    const Case cases[] = {
        { 32, 32, 1.0f, { 0.0f, 0.0f, 32.0f, 32.0f } },
        { 40, 32, 1.5f, { 4.0f, 0.0f, 32.0f, 32.0f } },
        { 21, 10, 2.0f, { 5.5f, 0.0f, 10.0f, 10.0f } },
        { 20, 30, 1.5f, { 0.0f, 0.0f, 20.0f, 20.0f } },
    };
    const juce::Colour iconColour { 0xff20c060 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " +
                      juce::String (c.scale));
        SquareButton button ({}, 0);
        button.setSize (c.width, c.height);
        // State 0 makes the ground offBackground, which the check below the square needs.
        button.setState (0);
        // Each call records its area and the context's device pixels per unit, so the test can
        // tell the icon is drawn at the window's resolution.
        std::vector<std::pair<juce::Rectangle<float>, float>> paints; // area, device pixels per unit
        button.icon = [&] (juce::Graphics& g, juce::Rectangle<float> area)
        {
            paints.emplace_back (area, g.getInternalContext().getPhysicalPixelScaleFactor());
            g.setColour (iconColour);
            g.fillRect (area);
        };
        const auto image = test::render (button, c.scale);

        // Exactly one icon paint per render.
        ASSERT_EQ (paints.size(), 1u);
        EXPECT_EQ (paints[0].first, c.expectedArea);
        // The scale must reach the icon's context, so it draws at device resolution rather than
        // into a 1× picture that is later enlarged.
        EXPECT_FLOAT_EQ (paints[0].second, c.scale);

        // Painted over the background: the icon shows inside its square, the background below it.
        const auto inside = c.expectedArea.getCentre() * c.scale;
        EXPECT_TRUE (
            test::hasColour (image, static_cast<int> (inside.x), static_cast<int> (inside.y), iconColour));
        // When the button is taller than wide, a row two units above the bottom, below the square,
        // must still show the ground.
        if (c.height > c.width)
        {
            EXPECT_TRUE (test::hasColour (image, static_cast<int> (inside.x),
                                          static_cast<int> ((static_cast<float> (c.height) - 2.0f) * c.scale),
                                          offBackground));
        }
    }
}

//==============================================================================
const juce::Colour ice { 0xffeef6fc };

// The snowflake drawn into an area of an image filled with a ground colour.
juce::Image snowflakeOn (juce::Colour ground, int width, int height, juce::Rectangle<float> area)
{
    // The image starts transparent and is then filled, so every pixel is opaque ground before the
    // flake is drawn.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    drawSnowflake (g, area);
    return image;
}

// The flake's ink is centred in its area and scaled to the smaller side. For a side of 64 it is
// about 57.2 high (28.6 / 32 of the side), a little narrower than that, and light near the centre.
TEST (WidgetsSnowflake, FillsTheSquareCentredInItsAreaWithALightCore)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> area;
    };
    const Case cases[] = {
        { 32, 32, { 0.0f, 0.0f, 32.0f, 32.0f } },
        { 80, 80, { 6.0f, 3.0f, 64.0f, 64.0f } },
        { 64, 40, { 0.0f, 0.0f, 64.0f, 40.0f } },
        { 24, 48, { 2.0f, 0.0f, 20.0f, 48.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        const auto image = snowflakeOn (offBackground, c.width, c.height, c.area);
        const auto ink = inkBounds (image, offBackground).toFloat();
        // Example: the 24 × 48 case's 20 × 48 area gives a side of 20, so ink about 17.9 high
        // around (12, 24).
        const auto side = juce::jmin (c.area.getWidth(), c.area.getHeight());

        // The vertical arms with their round caps reach 14.3 of the design's 32 units from the centre.
        EXPECT_NEAR (ink.getCentreX(), c.area.getCentreX(), 1.0f);
        EXPECT_NEAR (ink.getCentreY(), c.area.getCentreY(), 1.0f);
        EXPECT_NEAR (ink.getHeight(), side * 28.6f / 32.0f, 1.5f);
        EXPECT_LT (ink.getWidth(), ink.getHeight());
        EXPECT_GT (ink.getWidth(), ink.getHeight() * 0.8f);

        const auto centre = c.area.getCentre();
        EXPECT_TRUE (
            test::hasColour (image, static_cast<int> (centre.x), static_cast<int> (centre.y), ice, 12));
    }
}

// The largest difference of a colour channel between two images of one size, leaving out a border.
int largestDifference (const juce::Image& a, const juce::Image& b, int border, int* pixelsOver = nullptr,
                       int threshold = 0)
{
    // Compares RGB only; alpha is ignored. `border` pixels are skipped on every side, and pixels
    // differing by more than `threshold` are counted into `pixelsOver` when it is given. Both
    // images are read with a's size.
    int largest = 0;
    for (int y = border; y < a.getHeight() - border; ++y)
        for (int x = border; x < a.getWidth() - border; ++x)
        {
            const auto p = test::pixel (a, x, y);
            const auto q = test::pixel (b, x, y);
            const auto difference =
                juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                            std::abs (p.getBlue() - q.getBlue()));
            largest = juce::jmax (largest, difference);
            if (pixelsOver != nullptr && difference > threshold)
                ++*pixelsOver;
        }
    return largest;
}

// At every window scale the Freeze button shows its snowflake as the vector drawing made at that scale,
// which a 32 x 32 picture scaled up is not: the picture's edges are blurred over several pixels.
TEST (WidgetsSnowflake, FreezeIconIsAsSharpAsTheVectorDrawingAtEveryScale)
{
    // The snowflake on a ground of 32 x 32 units, painted at a scale.
    const auto drawnAt = [] (float scale, juce::Colour ground)
    {
        // The side in device pixels. Example: scale 1.5 gives 48.
        const auto side = juce::roundToInt (32.0f * scale);
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        g.fillAll (ground);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Drawn in 32 × 32 units under the scale transform, so the path is rasterised directly at
        // device resolution.
        drawSnowflake (g, { 0.0f, 0.0f, 32.0f, 32.0f });
        return image;
    };

    for (const int state : { 0, 1 })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE ("state " + juce::String (state) + " at " + juce::String (scale));
            const auto ground = state == 0 ? offBackground : onBackground;
            SquareButton button ({}, 0);
            button.setSize (32, 32);
            button.setState (state);
            // drawSnowflake is used directly as the icon callback; it takes (Graphics&,
            // Rectangle<float>).
            button.icon = drawSnowflake;
            const auto shown = test::render (button, scale);
            const auto vector = drawnAt (scale, ground);

            // The border holds the button's rounded corners; the flake stays clear of it.
            EXPECT_LE (largestDifference (shown, vector, 2), 2);

            // At scale 1 an enlarged picture equals the vector drawing, so the control check runs
            // only above 1.
            if (scale > 1.0f)
            {
                juce::Image scaledUp (juce::Image::ARGB, vector.getWidth(), vector.getHeight(), true);
                juce::Graphics g (scaledUp);
                // The 1× drawing is enlarged to the same size as the vector drawing.
                g.drawImageTransformed (drawnAt (1.0f, ground), juce::AffineTransform::scale (scale));
                int blurred = 0;
                largestDifference (scaledUp, vector, 2, &blurred, 24);
                // Over 200 pixels differing by more than 24 shows that the two-level limit above
                // would catch an enlarged bitmap.
                EXPECT_GT (blurred, 200) << "the comparison does not tell a scaled-up picture apart";
            }
        }
}

//==============================================================================
const juce::Colour green { 0xff00b200 };
const juce::Colour yellow { 0xffcccc00 };
const juce::Colour red { 0xffff0000 };

// A meter as the knob panel sets up its level meters.
struct LevelMeter
{
    // 14 green, 4 yellow and 2 red make 20 segments, each 7 pixels high in the 140 pixel height.
    LevelMeter()
    {
        meter.setSegments (14, 4, 2);
        meter.backgroundColour = meterBackground;
        meter.setSize (28, 140);
    }

    // Indices count from the bottom: 0 to 13 are green, 14 to 17 yellow, and 18 and 19 red.
    static juce::Colour segmentColour (int index) { return index < 14 ? green : (index < 18 ? yellow : red); }

    // A pixel well inside segment `index` (segments are 7 pixels high, counted from the bottom).
    static int segmentRow (int index) { return 140 - (index + 1) * 7 + 4; }

    // Example of the row helper above: segment 0 gives 140 − 7 + 4 = 137, inside its rows 133 to
    // 139.
    vuMeter meter;
};

float fromDb (float db)
{
    // Decibels to amplitude. Example: -20 dB gives 0.1, and -6 dB about 0.501.
    return std::pow (10.0f, db / 20.0f);
}

// Without setSegments, a meter has seven green, two yellow and one red segment.
TEST (WidgetsVuMeter, DefaultSegmentsAreSevenGreenTwoYellowOneRed)
{
    vuMeter meter;
    std::vector<juce::Colour> expected (7, green);
    expected.insert (expected.end(), { yellow, yellow, red });
    EXPECT_EQ (meter.segmentColours, expected);
}

// Each segment spans 3 dB, so the 20 span -60 to 0 dB. Example: -31.5 dB is 28.5 / 3 = 9.5, which
// gives 9 full and one at half opacity. Silence, NaN and levels below -60 dB light nothing, and
// levels above 0 dBFS light all 20.
TEST (WidgetsVuMeter, LightsSegmentsFromTheBottomWithAPartialTop)
{
    struct Case
    {
        const char* name;
        float value;
        int fullSegments;
        float fraction; // opacity of the segment above the full ones
    };
    const Case cases[] = {
        { "silence", 0.0f, 0, 0.0f },
        { "NaN", std::nanf (""), 0, 0.0f },
        { "-66 dB", fromDb (-66.0f), 0, 0.0f },
        { "0 dBFS", 1.0f, 20, 0.0f },
        { "+12 dB", 4.0f, 20, 0.0f },
        { "-30 dB", fromDb (-30.0f), 10, 0.0f },
        { "-31.5 dB", fromDb (-31.5f), 9, 0.5f },
        { "-7.5 dB", fromDb (-7.5f), 17, 0.5f },
        { "-2 dB", fromDb (-2.0f), 19, 0.333f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LevelMeter m;
        m.meter.setLevel (c.value);
        const auto image = test::render (m.meter);

        for (int i = 0; i < 20; ++i)
        {
            // Segments below the level show their colour and the one above is blended over the
            // ground at the fraction's opacity. With a fraction of 0 that segment shows plain
            // ground.
            const auto expected =
                i < c.fullSegments ? LevelMeter::segmentColour (i)
                : i == c.fullSegments
                    ? meterBackground.overlaidWith (LevelMeter::segmentColour (i).withAlpha (c.fraction))
                    : meterBackground;
            // Column 14 is the middle of the 28 pixel width.
            EXPECT_TRUE (test::hasColour (image, 14, LevelMeter::segmentRow (i), expected, 3))
                << "segment " << i;
        }
    }
}

// In linear mode the value maps straight to segments: 0.5 lights 10 of 20. A decibel scale would
// put 0.5 (-6 dB) much higher.
TEST (WidgetsVuMeter, PhaseMeterShowsTheValueLinearly)
{
    vuMeter meter;
    meter.setSegments (0, 20, 0);
    meter.linear = true;
    meter.minDb = -96.0f;
    meter.backgroundColour = meterBackground;
    meter.setSize (60, 140);

    for (const auto& [value, lit] : { std::pair (0.5f, 10), std::pair (1.0f, 20), std::pair (0.0f, 0) })
    {
        SCOPED_TRACE (value);
        meter.setLevel (value);
        const auto image = test::render (meter);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE (
                test::hasColour (image, 30, LevelMeter::segmentRow (i), i < lit ? yellow : meterBackground))
                << "segment " << i;
    }
}

TEST (WidgetsVuMeter, SegmentsAreSeparatedAndOutlined)
{
    LevelMeter m;
    m.meter.setLevel (1.0f);
    const auto image = test::render (m.meter);
    const juce::Colour outline { 0xff767676 };

    // The top row of each segment is left as ground and separates it from the one above; the row
    // below is lit.
    EXPECT_TRUE (test::hasColour (image, 14, 140 - 7, meterBackground)); // top row of the bottom segment
    EXPECT_TRUE (test::hasColour (image, 14, 140 - 6, green));
    for (const auto y : { 1, 70, 138 })
    {
        // A grey outline runs down both sides and across the top and bottom rows.
        EXPECT_TRUE (test::hasColour (image, 0, y, outline));
        EXPECT_TRUE (test::hasColour (image, 27, y, outline));
    }
    EXPECT_TRUE (test::hasColour (image, 14, 0, outline));
    EXPECT_TRUE (test::hasColour (image, 14, 139, outline));
}

// The top segment stays red for holdFrames further paints after the full-scale one. On the next
// paint the peak is taken again at the current level, and the marked segment is then painted fully
// in its colour.
TEST (WidgetsVuMeter, PeakHoldsForHoldFramesPlusOnePaints)
{
    const auto topRow = LevelMeter::segmentRow (19);
    const auto lowRow = LevelMeter::segmentRow (4);

    for (const auto holdFrames : { 25, 3, 0 })
    {
        SCOPED_TRACE (holdFrames);
        LevelMeter m;
        m.meter.showPeak = true;
        m.meter.holdFrames = holdFrames;

        m.meter.setLevel (1.0f);
        EXPECT_TRUE (test::hasColour (test::render (m.meter), 14, topRow, red));

        // -46.5 dB lights four and a half segments: the half-lit one takes the next peak.
        m.meter.setLevel (fromDb (-46.5f));
        // Numbering starts at 2 because the full-scale render above is paint 1. With holdFrames 0
        // no paint holds.
        for (int paint = 2; paint <= holdFrames + 1; ++paint)
            ASSERT_TRUE (test::hasColour (test::render (m.meter), 14, topRow, red)) << "paint " << paint;

        const auto retaken = test::render (m.meter);
        EXPECT_TRUE (test::hasColour (retaken, 14, topRow, meterBackground));
        // Segment 4, half lit by the level, shows fully green once it carries the peak.
        EXPECT_TRUE (test::hasColour (retaken, 14, lowRow, green));
    }
}

TEST (WidgetsVuMeter, PeakVanishesAfterTheHoldWhenSilentAndHidesWithTheFlag)
{
    const auto topRow = LevelMeter::segmentRow (19);
    // Builds a meter whose peak is held at full scale by one paint, then drops the level to
    // silence.
    LevelMeter m;
    m.meter.showPeak = true;
    m.meter.holdFrames = 4;
    m.meter.setLevel (1.0f);
    test::render (m.meter);
    m.meter.setLevel (0.0f);

    // Paints without the flag neither show the peak nor count towards its hold.
    m.meter.showPeak = false;
    // Ten paints with the flag off neither show the peak nor use up any of its four frames of
    // hold.
    for (int paint = 0; paint < 10; ++paint)
        ASSERT_TRUE (test::hasColour (test::render (m.meter), 14, topRow, meterBackground));
    m.meter.showPeak = true;

    // With the flag back on, paints 2 to 5 still hold the peak, because the hold continues from
    // the first paint.
    for (int paint = 2; paint <= 5; ++paint)
        ASSERT_TRUE (test::hasColour (test::render (m.meter), 14, topRow, red)) << "paint " << paint;

    // After the hold the peak is taken again at silence, so no segment is shown at all.
    const auto after = test::render (m.meter);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (test::hasColour (after, 14, LevelMeter::segmentRow (i), meterBackground))
            << "segment " << i;
}

TEST (WidgetsVuMeter, ReadoutTexts)
{
    // Levels are shown as 20·log10 with one decimal: 2 gives 6.0 and 1.2e-5 gives -98.4. Zero,
    // negative, NaN and 1e-6 (-120 dB) show "-Inf".
    const std::pair<float, const char*> levels[] = {
        { 0.0f, "-Inf" },  { 1.0f, "0.0" },      { 2.0f, "6.0" },   { 0.5f, "-6.0" },
        { 1e-6f, "-Inf" }, { 1.2e-5f, "-98.4" }, { -0.5f, "-Inf" }, { std::nanf (""), "-Inf" },
    };
    for (const auto& [value, text] : levels)
        EXPECT_EQ (vuMeter::levelText (value).toStdString(), text) << value;

    // Phase values from 0 to 1 map to 0 to 180 degrees, with the fraction dropped rather than
    // rounded: 0.999 is 179.82 and shows 179, while 0.004 is 0.72 and shows 0.
    const std::pair<float, const char*> phases[] = {
        { 0.0f, "0 deg" },     { 0.5f, "90 deg" },  { 1.0f, "180 deg" },
        { 0.999f, "179 deg" }, { 0.004f, "0 deg" },
    };
    for (const auto& [value, text] : phases)
        EXPECT_EQ (vuMeter::phaseText (value).toStdString(), text) << value;
}

//==============================================================================
juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    // Sets `size` and returns null for an unknown resource name; an invalid image is then
    // returned, which the size test's ASSERT catches.
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data == nullptr ? juce::Image()
                           : juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// Each logo has its stated size, a transparent top-left corner, and more than a tenth of its
// pixels nearly opaque.
TEST (WidgetsImages, EmbeddedImagesHaveTheirSizesAndContent)
{
    struct Case
    {
        const char* resourceName;
        int width, height;
    };
    const Case cases[] = { { "logo_Zor_150x48_png", 150, 48 }, { "Tavelo_logo_180x48_png", 180, 48 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resourceName);
        const auto image = embeddedImage (c.resourceName);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        // Drawn on a transparent ground, and not empty.
        int opaquePixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                opaquePixels += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
        EXPECT_GT (opaquePixels, image.getWidth() * image.getHeight() / 10);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

// The widgets as the knob panel shows them, checked at a few places and written to <build tree>/screenshots
// for a look by eye.
TEST (WidgetsScreenshot, WidgetsOnThePanel)
{
    // The panel ground, with the two logos drawn at its right-hand side.
    static const juce::Colour panelColour { 0xff2a232d };
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (panelColour);
            g.drawImageAt (embeddedImage ("logo_Zor_150x48_png"), getWidth() - 165, 40);
            g.drawImageAt (embeddedImage ("Tavelo_logo_180x48_png"), getWidth() - 180, 90);
        }
    } panel;
    panel.setSize (660, 260);
    // Owns the widgets for the whole test; the panel only holds them as children.
    std::vector<std::unique_ptr<juce::Component>> children;

    // Sets up a knob as the panel does, with a 65 × 20 text box below and steps of 0.1.
    const auto addKnob = [&] (const char* caption, juce::Colour colour, double value, int x, int y)
    {
        auto knob = std::make_unique<MetalKnob> (juce::String ("kn") + caption);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 65, 20);
        knob->setRange (0.0, 10.0, 0.1);
        knob->setValue (value, juce::dontSendNotification);
        knob->setLabel (caption, colour);
        knob->setBounds (x, y, 70, 70);
        panel.addAndMakeVisible (*knob);
        children.push_back (std::move (knob));
    };
    addKnob ("HP", grey, 0.0, 5, 5);
    addKnob ("F", lightBlue, 5.0, 95, 5);
    addKnob ("G", lightBlue, 7.5, 95, 75);
    addKnob ("Q", lightBlue, 10.0, 95, 150);
    addKnob ("OUT", grey, 5.0, 180, 150);

    const auto addButton =
        [&] (const juce::String& text, int pushMode, int state, juce::Rectangle<int> bounds)
    {
        auto button = std::make_unique<SquareButton> (text, pushMode);
        button->setState (state);
        button->setBounds (bounds);
        panel.addAndMakeVisible (*button);
        children.push_back (std::move (button));
        // A raw pointer to the button just stored, so callers can chain setEnabled, setTexts or an
        // icon. It stays valid while `children` holds the button.
        return static_cast<SquareButton*> (children.back().get());
    };
    addButton ("Lo-Shelf", 0, 1, { 95, 225, 70, 30 });
    addButton ("Peak", 0, 0, { 180, 225, 70, 30 });
    addButton ("Disabled", 0, 1, { 265, 225, 70, 30 })->setEnabled (false);
    addButton ("HELP", 1, 1, { 200, 5, 60, 20 });
    addButton ("SETTINGS", 1, 1, { 265, 5, 60, 20 });
    addButton ({}, 0, 0, { 340, 15, 32, 32 })->setTexts ("FFT\nPOST", "FFT\nPRE");
    addButton ({}, 0, 1, { 380, 15, 32, 32 })->setTexts ("FFT\nPOST", "FFT\nPRE");
    addButton ({}, 0, 0, { 420, 15, 32, 32 })->icon = drawSnowflake;
    addButton ({}, 0, 1, { 460, 15, 32, 32 })->icon = drawSnowflake;

    // Each meter has held a full-scale peak before it got its current value.
    const auto addMeter = [&] (float value, bool linear, juce::Rectangle<int> bounds)
    {
        auto meter = std::make_unique<vuMeter>();
        // Either the level meter layout of 14/4/2 segments or the linear one of 20 yellow
        // segments.
        meter->setSegments (linear ? 0 : 14, linear ? 20 : 4, linear ? 0 : 2);
        meter->linear = linear;
        meter->backgroundColour = meterBackground;
        meter->showPeak = true;
        meter->setBounds (bounds);
        // One render at full scale makes the meter hold a peak, which the panel render then shows
        // above the current level.
        meter->setLevel (1.0f);
        test::render (*meter);
        meter->setLevel (value);
        panel.addAndMakeVisible (*meter);
        children.push_back (std::move (meter));
    };
    addMeter (fromDb (-12.5f), false, { 270, 80, 28, 140 });
    addMeter (fromDb (-31.0f), false, { 300, 80, 28, 140 });
    addMeter (0.37f, true, { 340, 80, 60, 140 });

    // The panel is rendered at 1× and 2× and saved under a separate name for each.
    for (const auto& [scale, name] : { std::pair { 1.0f, "widgets" }, std::pair { 2.0f, "widgets_2x" } })
    {
        const auto image = test::render (panel, scale);
        // Probe points are given in panel units and scaled by expectPixels. For example (52, 38)
        // is (47, 33) inside the HP knob, 14.4 pixels from its disc's centre.
        test::expectPixels (image,
                            { { { 2, 2 }, panelColour, "the panel" },
                              { { 52, 38 }, discColour, "the HP knob's disc" },
                              { { 100, 230 }, onBackground, "Lo-Shelf, on" },
                              { { 185, 230 }, offBackground, "Peak, off" },
                              { { 270, 8 }, pushBackground, "HELP" },
                              { { 284, 85 }, red, "the held peak of the first meter" },
                              { { 284, 200 }, green, "a low segment of the first meter" },
                              { { 370, 200 }, yellow, "a lit bar of the linear meter" } },
                            scale);
        EXPECT_TRUE (test::savePng (image, name));
    }
}
} // namespace
