/*
 * Tests EQCurveEditor against a live EQEngine. Each paint fills getResponse() with 600 magnitudes,
 * which are compared with products of the engine's own filter magnitudes, and the rendered 800 x
 * 300 image is checked for the curve, dots, guides and bubble. The fixture records every
 * onBandMoved and onBandQChanged callback in calls, and also forwards each Q to the engine. The
 * mouse helpers call the editor's mouse handlers directly with synthetic events. Most tests paint
 * once before using the mouse helpers.
 */
#include "display/EQCurveEditor.h"
#include "engine/EQEngine.h"
#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::Colour curveColour { 0xffadd8e6 };
// Dot colours as the solo test uses them: soloDot for the soloed band, activeDot for a switched-on
// band, inactiveDot for a switched-off band.
const juce::Colour soloDot { 0xffff0000 };
const juce::Colour activeDot { 0xffffffff };
const juce::Colour inactiveDot { 0xffc4e3ed };

// The frequency of response element k: 1 Hz to just below 20 kHz in steps of 19999 / 600 Hz.
float responseFrequency (int k)
{
    // Element k is 1 + 33.331665 k Hz, so element 30 is about 1000.95 Hz and element 599 is about
    // 19966.7 Hz.
    return 1.0f + 33.331665f * static_cast<float> (k);
}

double pixelY (double decibels)
{
    // Maps +24 dB to row 0, 0 dB to row 150 and -24 dB to row 300; for example +12 dB gives 75 and
    // -6 dB gives 187.5.
    return 300.0 * (24.0 - decibels) / 48.0;
}

// One recorded callback: a moved call fills frequency, gain and activate, while a qChanged call
// fills only q.
struct Call
{
    enum Kind
    {
        moved,
        qChanged
    };

    Kind kind;
    int band;
    float frequency = 0.0f;
    float gain = 0.0f;
    bool activate = false;
    float q = 0.0f;
};

class CurveEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.onBandMoved = [this] (int band, float frequency, float gain, bool activate) {
            // Aggregate initialisation leaves q at 0 for moved calls.
            calls.push_back ({ Call::moved, band, frequency, gain, activate });
        };
        // As the main screen does: the Q goes straight to the engine.
        editor.onBandQChanged = [this] (int band, float q)
        {
            calls.push_back ({ Call::qChanged, band, 0.0f, 0.0f, false, q });
            // Keeps the engine in step, so later paints and the dots reflect the new Q.
            engine.setBandQ (band, q);
        };
    }

    // Tests call this before reading getResponse() or dot positions, because the checks are made
    // after a paint.
    juce::Image paint() { return test::render (editor); }

    void move (juce::Point<int> p) { editor.mouseMove (test::mouseEvent (editor, p)); }
    void drag (juce::Point<int> p) { editor.mouseDrag (test::mouseEvent (editor, p)); }
    void release (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                  int clicks = 1)
    {
        // By default a single left-button release; clicks = 2 makes it the second click of a
        // double click.
        editor.mouseUp (test::mouseEvent (editor, p, mods, clicks));
    }
    void wheel (juce::Point<int> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        editor.mouseWheelMove (test::mouseEvent (editor, p), details);
    }

    // The product of the magnitudes of the given engine filters at response element k.
    double productAt (int k, std::initializer_list<const EQFilter*> filters) const
    {
        // An empty list gives 1.0, the flat 0 dB response.
        double product = 1.0;
        for (const auto* filter : filters)
            product *= filter->getMagnitudeForFrequency (responseFrequency (k));
        return product;
    }

    // The centre of the ink of one column, weighted by opacity.
    static double inkCentre (const juce::Image& image, int x)
    {
        // Alpha-weighted mean of pixel centres (y + 0.5); two opaque rows 149 and 150 give 150. A
        // column with no ink returns -1.
        double sum = 0.0, weight = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto alpha = image.getPixelAt (x, y).getFloatAlpha();
            sum += alpha * (y + 0.5);
            weight += alpha;
        }
        return weight > 0.0 ? sum / weight : -1.0;
    }

    // 48 kHz engine; AReplacedEngineIsDrawnFromItsOwnFilters swaps in one at 44.1 kHz.
    EQEngine engine { 48000.0f, 512 };
    EQCurveEditor editor { 300, &engine };
    std::vector<Call> calls;
};

//==============================================================================
TEST_F (CurveEditor, AllBandsOffGiveAFlatLineAtZeroDecibels)
{
    // Without the guide lines, only the curve and the dots put ink into the image.
    editor.showGuides = false;
    const auto image = paint();

    for (int k = 0; k < 600; ++k)
        ASSERT_EQ (editor.getResponse()[static_cast<size_t> (k)], 1.0f) << k;

    // A two-pixel line on rows 149 and 150 from the left edge, interrupted only by the four dots.
    for (int x = 0; x < 800; ++x)
    {
        // Skips every column within 6 pixels of a dot centre, so that only the curve is checked
        // there.
        if (std::abs (x - 206) < 7 || std::abs (x - 451) < 7 || std::abs (x - 617) < 7 ||
            std::abs (x - 698) < 7)
            continue;
        ASSERT_TRUE (test::hasColour (image, x, 149, curveColour));
        ASSERT_TRUE (test::hasColour (image, x, 150, curveColour));
        ASSERT_EQ (image.getPixelAt (x, 148).getAlpha(), 0) << x;
        ASSERT_EQ (image.getPixelAt (x, 151).getAlpha(), 0) << x;
    }
    // Bands that are off by default are drawn with the inactive colour.
    EXPECT_TRUE (test::hasColour (image, 206, 150, inactiveDot));
}

TEST_F (CurveEditor, HighAndLowPassCountOnlyInsideTheirRange)
{
    struct Case
    {
        float highPass, lowPass;
        bool highPassCounts, lowPassCounts;
    };
    // 20 Hz high-pass and 20 kHz low-pass count as off and are left out of the response; 21 Hz and
    // 19999 Hz are just inside the range and do count.
    for (const auto& c : { Case { 20.0f, 20000.0f, false, false }, Case { 21.0f, 20000.0f, true, false },
                           Case { 20.0f, 19999.0f, false, true }, Case { 21.0f, 19999.0f, true, true } })
    {
        engine.setHighPassFrequency (c.highPass);
        engine.setLowPassFrequency (c.lowPass);
        paint();

        SCOPED_TRACE (juce::String (c.highPass) + " Hz, " + juce::String (c.lowPass) + " Hz");
        std::vector<const EQFilter*> included;
        if (c.highPassCounts)
            included.push_back (&engine.getHighPass());
        if (c.lowPassCounts)
            included.push_back (&engine.getLowPass());

        for (const int k : { 0, 300, 599 })
        {
            double expected = 1.0;
            for (const auto* filter : included)
                expected *= filter->getMagnitudeForFrequency (responseFrequency (k));
            // The tolerance is relative, one part in a million.
            EXPECT_NEAR (editor.getResponse()[static_cast<size_t> (k)], expected, expected * 1.0e-6) << k;
        }
    }
    // Runs after the loop, so the last case (both filters counting) applies: the 21 Hz high-pass
    // cuts element 0 (1 Hz) below 0.01, and the 19999 Hz low-pass pulls element 599 below 0.9.
    EXPECT_LT (editor.getResponse()[0], 0.01f);
    EXPECT_LT (editor.getResponse()[599], 0.9f);
}

TEST_F (CurveEditor, ResponseIsTheProductOfTheActiveStagesOnly)
{
    engine.setHighPassFrequency (40.0f);
    engine.setLowPassFrequency (15000.0f);
    engine.setMasterGain (-12.0f); // neither the output gain nor the master switch shows in the curve
    const float gains[] = { 6.0f, 12.0f, -12.0f, -6.0f };
    for (int b = 0; b < 4; ++b)
    {
        engine.setBandGain (b, gains[b]);
        // Band 2 is switched off, so it is left out of the expected product below.
        engine.setBandActive (b, b != 2);
    }
    engine.setBandQ (1, 2.0f);
    paint();

    const auto expected = [this] (int k)
    {
        return productAt (k, { &engine.getHighPass(), &engine.getBand (0), &engine.getBand (1),
                               &engine.getBand (3), &engine.getLowPass() });
    };
    for (const int k : { 0, 1, 3, 12, 30, 150, 300, 450, 599 })
        EXPECT_NEAR (editor.getResponse()[static_cast<size_t> (k)], expected (k), expected (k) * 1.0e-6) << k;

    const auto masterOff = editor.getResponse();
    engine.setMasterActive (true);
    paint();
    // Switching the master on must leave every element unchanged.
    EXPECT_EQ (editor.getResponse(), masterOff);

    // A Peak band alone, on one of the response frequencies, reaches its gain there.
    for (int b = 0; b < 4; ++b)
        engine.setBandActive (b, b == 1);
    engine.setHighPassFrequency (20.0f);
    engine.setLowPassFrequency (20000.0f);
    // Element 30 sits at about 1000.95 Hz, so a +12 dB peak there should give exactly 10^(12/20),
    // about 3.98.
    engine.setBandFrequency (1, responseFrequency (30));
    paint();
    EXPECT_NEAR (editor.getResponse()[30], std::pow (10.0, 12.0 / 20.0), 1.0e-3);
}

TEST_F (CurveEditor, TheCurveLiesFivePixelsRightOfTheFrequencyAxis)
{
    // The high-pass has no dot: its slope shows where the curve is drawn.
    editor.showGuides = false;
    engine.setHighPassFrequency (1000.0f);
    const auto image = paint();

    for (const int x : { 400, 457, 520, 600, 650 })
    {
        // The frequency at the column centre, shifted 5 pixels left, over ten octaves from 20 Hz
        // across 800 pixels. For x = 400 this is 20 * 2^4.944, about 615 Hz.
        const double frequency = 20.0 * std::pow (2.0, 10.0 * (x + 0.5 - 5.0) / 800.0);
        const double decibels = 20.0 * std::log10 (engine.getHighPass().getMagnitudeForFrequency (frequency));
        // The ink's centre must lie within 0.75 pixel of the row for that frequency's decibels.
        EXPECT_NEAR (inkCentre (image, x), pixelY (decibels), 0.75) << x;
    }
}

TEST_F (CurveEditor, ASoloedBandIsDrawnAloneWithARedDot)
{
    engine.setHighPassFrequency (100.0f);
    engine.setLowPassFrequency (5000.0f);
    engine.setBandActive (1, true);
    engine.setBandGain (1, 12.0f);
    engine.setBandActive (2, true);
    engine.setBandGain (2, -6.0f);

    // Menu result 1 toggles solo for the band; the second call at 232 ends it again.
    editor.applyBandMenuResult (1, 1);
    auto image = paint();
    // With band 1 soloed, the response ignores the high-pass, the low-pass and band 2.
    for (int k = 0; k < 600; k += 7)
        ASSERT_NEAR (editor.getResponse()[static_cast<size_t> (k)], productAt (k, { &engine.getBand (1) }),
                     1.0e-6)
            << k;
    // Dot rows follow pixelY: band 1 at +12 dB is on row 75, band 2 at -6 dB is on row 187, and
    // band 0 (still off) stays at row 150.
    EXPECT_TRUE (test::hasColour (image, 451, 75, soloDot));
    EXPECT_TRUE (test::hasColour (image, 617, 187, activeDot));
    EXPECT_TRUE (test::hasColour (image, 206, 150, inactiveDot));

    editor.applyBandMenuResult (1, 1);
    image = paint();
    for (int k = 0; k < 600; k += 7)
    {
        const auto expected = productAt (
            k, { &engine.getHighPass(), &engine.getBand (1), &engine.getBand (2), &engine.getLowPass() });
        ASSERT_NEAR (editor.getResponse()[static_cast<size_t> (k)], expected, expected * 1.0e-6) << k;
    }
    // After unsoloing, band 1's dot goes back to the active colour.
    EXPECT_TRUE (test::hasColour (image, 451, 75, activeDot));
}

TEST_F (CurveEditor, AReplacedEngineIsDrawnFromItsOwnFilters)
{
    engine.setBandActive (1, true);
    engine.setBandGain (1, 12.0f);
    paint();

    // The same settings at another sample rate: the record is unchanged, the filters are not.
    EQEngine other (44100.0f, 512);
    other.setBandActive (1, true);
    other.setBandGain (1, 12.0f);
    // The settings records match byte for byte, so a correct response proves that the editor reads
    // the new engine's filters, not the record.
    ASSERT_TRUE (haveSameBytes (engine.getSettings(), other.getSettings()));

    editor.setEngine (&other);
    paint();
    for (const int k : { 30, 300, 599 })
        EXPECT_NEAR (editor.getResponse()[static_cast<size_t> (k)], productAt (k, { &other.getBand (1) }),
                     1.0e-6)
            << k;
}

TEST_F (CurveEditor, WithoutAnEngineNothingIsDrawnOrChanged)
{
    paint();
    // The first paint happens while the engine is still attached; after detaching, no input may
    // reach callbacks or the solo state.
    editor.setEngine (nullptr);

    EXPECT_EQ (test::countInk (paint(), { 0, 0, 800, 300 }), 0);
    move ({ 451, 150 });
    wheel ({ 451, 150 }, 1.0f);
    editor.applyBandMenuResult (1, 1);
    // Without an engine, the menu holds a single item.
    EXPECT_EQ (editor.buildBandMenu (1).getNumItems(), 1);
    // Lets any queued message run before checking that nothing was reported.
    test::pumpMessages (100);

    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (engine.getSoloBand(), -1);
}

TEST_F (CurveEditor, DraggingADotReportsFrequencyAndGainFromThePosition)
{
    paint();
    move ({ 451, 150 });
    // The hover picks the dot; the drags below then move that band.
    ASSERT_EQ (editor.getHoveredBand(), 1);

    struct Case
    {
        juce::Point<int> point;
        bool reported;
    };
    // Grabbed near the dot; then anywhere inside, edges included; points outside are ignored.
    for (const auto& c :
         { Case { { 455, 153 }, true }, Case { { 300, 60 }, true }, Case { { 800, 300 }, true },
           Case { { 0, 0 }, true }, Case { { -1, 100 }, false }, Case { { 400, 301 }, false } })
    {
        calls.clear();
        drag (c.point);
        SCOPED_TRACE (c.point.toString());
        if (! c.reported)
        {
            EXPECT_TRUE (calls.empty());
            continue;
        }

        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].kind, Call::moved);
        EXPECT_EQ (calls[0].band, 1);
        EXPECT_TRUE (calls[0].activate);
        // Unlike the curve, the drag has no 5-pixel shift: x = 800 gives 20 * 2^10 = 20480 Hz. The
        // gain is 24 - 48y/300, so y = 60 gives 14.4 dB.
        const double frequency = 20.0 * std::pow (2.0, 10.0 * c.point.x / 800.0);
        EXPECT_NEAR (calls[0].frequency, frequency, frequency * 1.0e-5);
        EXPECT_NEAR (calls[0].gain, 24.0 - 48.0 * c.point.y / 300.0, 1.0e-5);
        // The dot follows the pointer exactly, including the edge points.
        EXPECT_EQ (editor.getDot (1).x, c.point.x);
        EXPECT_EQ (editor.getDot (1).y, c.point.y);
    }

    // Released: a drag that starts over no dot moves nothing.
    release ({ 0, 0 });
    calls.clear();
    // After the release, no band is held, so dragging reports nothing.
    drag ({ 100, 100 });
    EXPECT_TRUE (calls.empty());
}

TEST_F (CurveEditor, TheWheelChangesTheHoveredBandsQWithinLimits)
{
    paint();
    move ({ 617, 152 });
    ASSERT_EQ (editor.getHoveredBand(), 2);

    struct Case
    {
        float delta, q;
    };
    // Each case starts from the previous Q, beginning at 1. A delta of 0.25 gives 1.25, +50 clamps
    // to 10, -50 clamps to 0.1, and a further -0.05 stays at 0.1.
    for (const auto& c :
         { Case { 0.25f, 1.25f }, Case { 50.0f, 10.0f }, Case { -50.0f, 0.1f }, Case { -0.05f, 0.1f } })
    {
        calls.clear();
        wheel ({ 617, 152 }, c.delta);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].kind, Call::qChanged);
        EXPECT_EQ (calls[0].band, 2);
        EXPECT_FLOAT_EQ (calls[0].q, c.q) << c.delta;
        EXPECT_FLOAT_EQ (editor.getDot (2).q, c.q);
    }

    calls.clear();
    // Away from every dot, the wheel reports nothing.
    move ({ 100, 250 });
    wheel ({ 100, 250 }, 1.0f);
    EXPECT_TRUE (calls.empty());
}

TEST_F (CurveEditor, ADoubleClickResetsTheBandAndSwitchesItOff)
{
    engine.setBandFrequency (2, 2000.0f);
    engine.setBandGain (2, 6.0f);
    engine.setBandQ (2, 3.0f);
    engine.setBandActive (2, true);
    paint();
    move ({ 533, 114 }); // the dot of 2000 Hz, +6 dB is at (531, 112)
    ASSERT_EQ (editor.getHoveredBand(), 2);

    calls.clear();
    // A single click on a dot changes nothing.
    release ({ 533, 114 });
    EXPECT_TRUE (calls.empty());

    // A double click sends two calls in this order: moved to 4200 Hz and 0 dB with activate false,
    // then a Q of 1.
    release ({ 533, 114 }, juce::ModifierKeys::leftButtonModifier, 2);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].kind, Call::moved);
    EXPECT_EQ (calls[0].band, 2);
    EXPECT_EQ (calls[0].frequency, 4200.0f);
    EXPECT_EQ (calls[0].gain, 0.0f);
    EXPECT_FALSE (calls[0].activate);
    EXPECT_EQ (calls[1].kind, Call::qChanged);
    EXPECT_EQ (calls[1].band, 2);
    EXPECT_EQ (calls[1].q, 1.0f);
}

TEST_F (CurveEditor, ARightClickOpensTheMenuOnlyOverADotAndNeverResets)
{
    paint();
    move ({ 100, 250 });
    // A right click away from a dot opens no menu, even with a click count of 2.
    release ({ 100, 250 }, juce::ModifierKeys::rightButtonModifier, 2);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    move ({ 451, 150 });
    // Over a dot, the menu opens as one modal component and the hover is cleared.
    release ({ 451, 150 }, juce::ModifierKeys::rightButtonModifier, 2);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ (editor.getHoveredBand(), -1);
    EXPECT_TRUE (calls.empty()) << "the menu's double click must not reset the band";

    // Dismisses the menu and waits until no modal component is left, so no menu lingers into other
    // tests. With no item chosen, the solo stays unchanged.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (test::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    EXPECT_EQ (engine.getSoloBand(), -1);
}

TEST_F (CurveEditor, ADotIsHitWithinTenPixels)
{
    paint(); // band 2's dot at (451, 150)

    struct Case
    {
        juce::Point<int> point;
        int band;
    };
    // The distance is truncated before it is compared: 9.9 pixels hit, 10 do not.
    for (const auto& c : { Case { { 451, 150 }, 1 }, Case { { 458, 157 }, 1 }, Case { { 461, 150 }, -1 },
                           Case { { 451, 140 }, -1 }, Case { { 444, 143 }, 1 } })
    {
        move (c.point);
        EXPECT_EQ (editor.getHoveredBand(), c.band) << c.point.toString();
    }
}

TEST_F (CurveEditor, OverlappingDotsActOnTheHighestBand)
{
    // Bands 0 and 2 are moved onto band 1's place, so three dots overlap and band 2 must win.
    engine.setBandFrequency (0, 1000.0f);
    engine.setBandFrequency (2, 1000.0f);
    paint();

    move ({ 451, 150 });
    EXPECT_EQ (editor.getHoveredBand(), 2);

    drag ({ 452, 150 });
    release ({ 452, 150 });
    wheel ({ 452, 150 }, 0.5f);
    // The drag reports one moved call, the single-click release reports nothing, and the wheel
    // reports one qChanged call.
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].band, 2);
    EXPECT_EQ (calls[1].band, 2);
}

TEST_F (CurveEditor, TheBandMenuOffersSoloAndForTheOuterBandsTheirTypes)
{
    // Renders a menu as "text=id" items joined by commas, with "-" for a separator.
    const auto itemTexts = [this] (int band)
    {
        const auto menu = editor.buildBandMenu (band);
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator
                           ? "-"
                           : it.getItem().text + "=" + juce::String (it.getItem().itemID));
        return texts.joinIntoString (",");
    };
    // Only the outer bands offer types, with item ids 2 and 3 after the solo item.
    EXPECT_EQ (itemTexts (0), "Solo=1,-,Low Shelf=2,Peak=3");
    EXPECT_EQ (itemTexts (1), "Solo=1");
    EXPECT_EQ (itemTexts (2), "Solo=1");
    EXPECT_EQ (itemTexts (3), "Solo=1,-,High Shelf=2,Peak=3");

    // The screen sends a chosen type to the band's host parameter, which sets the engine's band.
    std::vector<std::pair<int, int>> chosen;
    editor.onBandTypeChosen = [&] (int band, int type)
    {
        chosen.emplace_back (band, type);
        engine.setBandType (band, type);
    };

    editor.applyBandMenuResult (3, 1);
    EXPECT_EQ (engine.getSoloBand(), 3);
    // While the band is soloed, the first item reads UnSolo.
    EXPECT_EQ (itemTexts (3), "UnSolo=1,-,High Shelf=2,Peak=3");
    editor.applyBandMenuResult (3, 1);
    EXPECT_EQ (engine.getSoloBand(), -1);

    struct Case
    {
        int band, result, type;
    };
    // Band 0 maps result 3 to type 0 and result 2 to type 1; band 3 maps result 3 to type 0 and
    // result 2 to type 2. Result 0 (nothing chosen) keeps type 2, and band 1's result 2 changes
    // nothing because middle bands have no type items.
    for (const auto& c : { Case { 0, 3, 0 }, Case { 0, 2, 1 }, Case { 3, 3, 0 }, Case { 3, 2, 2 },
                           Case { 3, 0, 2 }, Case { 1, 2, 0 } })
    {
        editor.applyBandMenuResult (c.band, c.result);
        EXPECT_EQ (engine.getSettings().bands[c.band].type, c.type) << c.band << ": " << c.result;
        EXPECT_EQ (engine.getBand (c.band).type.load(), c.type) << c.band << ": " << c.result;
    }

    // Only the four real choices reach onBandTypeChosen.
    const std::vector<std::pair<int, int>> expectedChoices { { 0, 0 }, { 0, 1 }, { 3, 0 }, { 3, 2 } };
    EXPECT_EQ (chosen, expectedChoices);

    // Choosing a type ends a solo.
    editor.applyBandMenuResult (0, 1);
    // Choosing Peak while band 0 is soloed must clear the solo.
    editor.applyBandMenuResult (0, 3);
    EXPECT_EQ (engine.getSoloBand(), -1);
    EXPECT_EQ (engine.getBand (0).type.load(), 0);
}

//==============================================================================
TEST_F (CurveEditor, GuideLinesFollowTheMouseAndGoWhenItLeaves)
{
    auto image = paint();
    // Guides are on by default and pass through (0, 0) until the mouse arrives, so they ink the
    // top row and the left column.
    EXPECT_GT (image.getPixelAt (300, 0).getAlpha(), 0) << "drawn at (0, 0) before the mouse came";
    EXPECT_GT (image.getPixelAt (0, 250).getAlpha(), 0);

    move ({ 300, 250 });
    image = paint();
    // After the move, the horizontal guide covers rows 249 and 250, the vertical guide covers
    // columns 299 and 300, and the old top-row line is gone.
    EXPECT_GT (test::countInk (image, { 0, 249, 200, 2 }), 300);
    EXPECT_GT (test::countInk (image, { 299, 0, 2, 140 }), 200);
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);

    // Leaving at a point below the editor removes both guides.
    editor.mouseExit (test::mouseEvent (editor, { 300, 310 }));
    image = paint();
    EXPECT_EQ (test::countInk (image, { 0, 249, 200, 2 }), 0);
    EXPECT_EQ (test::countInk (image, { 299, 0, 2, 140 }), 0);
}

TEST_F (CurveEditor, TheBubbleStaysInsideAndClearsWhenADotIsDraggedUnderIt)
{
    editor.showGuides = false;
    engine.setBandFrequency (3, 20000.0f);
    // 20 kHz at -24 dB puts the dot at the bottom-right corner: x = 80 * log2(1000), about 797.3,
    // and y = pixelY(-24) = 300.
    engine.setBandGain (3, -24.0f);
    paint();
    move ({ 796, 299 }); // the dot at (797, 300)
    ASSERT_EQ (editor.getHoveredBand(), 3);
    drag ({ 795, 298 });

    // Clamped to (669, 237), 128 x 60: outline at the edges, the fill at 0.8 inside.
    auto image = paint();
    // The bubble's top and bottom outline rows at 237 and 296 are inked, and nothing is drawn
    // above it at 234.
    EXPECT_GT (image.getPixelAt (733, 237).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (733, 296).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (733, 234).getAlpha(), 0);
    EXPECT_TRUE (test::hasColour (image, 672, 240, juce::Colour (0xccf5fffa), 3));

    // With the dot dragged under the bubble, the fill drops from alpha 0xcc to 0x40.
    drag ({ 780, 280 });
    image = paint();
    EXPECT_TRUE (test::hasColour (image, 672, 240, juce::Colour (0x40f5fffa), 3));

    drag ({ 600, 100 });
    image = paint();
    // Dragged away from the corner, the bubble sits at the dot's side with its full fill again.
    EXPECT_TRUE (test::hasColour (image, 613, 113, juce::Colour (0xccf5fffa), 3));

    editor.mouseExit (test::mouseEvent (editor, { 600, 310 }));
    EXPECT_EQ (editor.getHoveredBand(), -1) << "the bubble leaves with the mouse";
}
} // namespace
