/*
 * Draws the EQ's summed response as a rounded curve with a dot per band, a ring and info bubble
 * for the band under the mouse, and optional crosshair guides, and turns mouse gestures into band
 * edits. Paint compares the engine's settings byte for byte with its snapshot. Only on a
 * difference, or when dirty, does it rebuild the dots, the sampled response and the curve, in that
 * order. Drags, wheel turns, double clicks and the band menu report through the onBand callbacks,
 * except solo, which goes to the engine directly. The clock repaints when the editor comes back
 * into view or drawsSomethingNew reports a change.
 */
#include "display/EQCurveEditor.h"

#include "widgets/Visibility.h"

#include "display/DisplayAxes.h"
#include "engine/EQEngine.h"
#include "model/ParameterConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int editorWidth = 800;
constexpr int bubbleWidth = 128;
constexpr int bubbleHeight = 60;
constexpr float bubbleFontHeight = 14.0f;
constexpr int dotSize = 10;
constexpr int hitDistance = 10;
constexpr float cornerRadius = 20.0f;
// The response is sampled from 1 Hz in equal steps of hertz. On the log axis this packs most
// samples into the upper octaves, and the first sample falls left of x = 0.
constexpr float firstFrequency = 1.0f;
constexpr float frequencyStep = 33.331665f; // 19999 Hz / 600
constexpr float curveOffset = 5.0f;         // pixels to the right of the frequency mapping
constexpr float defaultQ = 1.0f;
// Wheel changes are clamped to the two ends of the Q parameter's range.
constexpr float lowestQ = ParameterConversion::qRange.toReal (0.0f);
constexpr float highestQ = ParameterConversion::qRange.toReal (1.0f);

const juce::Colour curveColour { 0xffadd8e6 };
const juce::Colour soloDotColour { 0xffff0000 };
const juce::Colour activeDotColour { 0xffffffff };
const juce::Colour inactiveDotColour { 0xffc4e3ed }; // the curve colour brightened by 0.4
const juce::Colour ringColour { 0xffffffff };
const juce::Colour bubbleFillColour { 0xfff5fffa };
const juce::Colour bubbleTextColour { 0xff000000 };
const juce::Colour guideColour { 0x80a0a0af };

// Item ids start at 1, because an async menu reports 0 when it is dismissed without a choice.
enum MenuItem
{
    soloItem = 1,
    shelfItem = 2,
    peakItem = 3
};

// Truncates a pixel position toward zero. Settings far out of range (a host may send anything) put
// a dot far away, never at a position whose int arithmetic overflows.
int toPixel (float position) noexcept
{
    constexpr float farAway = 100000.0f;
    return static_cast<int> (std::isnan (position) ? -farAway : juce::jlimit (-farAway, farAway, position));
}

// Converts magnitude to dB with a floor of -100 dB, which also covers zero and negative input. For
// example, 0.001 gives -60 dB, while 1e-6 gives -120 and is clamped to -100.
float toDecibels (double magnitude) noexcept
{
    return magnitude > 0.0 ? std::max (20.0f * std::log10 (static_cast<float> (magnitude)), -100.0f)
                           : -100.0f;
}

// Whether the band takes a shelf type in its menu: the first and the last band only.
bool hasShelfChoice (int band) noexcept
{
    return band == 0 || band == EQCurveEditor::numBands - 1;
}
} // namespace

// bubbleLimit is the furthest top-left corner that keeps the bubble 3 pixels inside the editor,
// which is 800 - 128 - 3 = 669 across.
EQCurveEditor::EQCurveEditor (int height, EQEngine* engineToShow)
    : engine (engineToShow)
    , bubbleLimit (editorWidth - bubbleWidth - 3, height - bubbleHeight - 3)
    , clock (*this, [this] (bool seenAgain) { tick (seenAgain); })
{
    setSize (editorWidth, height);
    // One path element for the start point plus one per response sample, with three slots each.
    rawCurve.preallocateSpace (3 * (responseSize + 1));

    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf0234567));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffa0a0a0));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));

    // Places the dots from the snapshot before any paint.
    updateDots();
}

EQCurveEditor::~EQCurveEditor()
{
    // The framework lets go of a dismissed menu's look-and-feel at once, not when the menu is deleted.
    if (bandMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void EQCurveEditor::setEngine (EQEngine* newEngine)
{
    engine = newEngine;
    // Forces the next paint to recompute, even if the new engine's settings match the old snapshot
    // byte for byte.
    dirty = true;
}

//==============================================================================
void EQCurveEditor::paint (juce::Graphics& g)
{
    // Recorded before the engine check, so drawsSomethingNew compares against what this paint saw,
    // whether or not there is an engine.
    paintedTraces = currentTraces();
    if (engine == nullptr)
        return;

    const EQSettings current = engine->getSettings();
    // Order matters here. The curve is built from the response, which updateResponse must fill
    // first, and the dots come from the snapshot just taken.
    if (dirty || ! haveSameBytes (current, snapshot))
    {
        dirty = false;
        snapshot = current;
        updateDots();
        updateResponse();
        updateCurve();
    }

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    drawDots (g);

    if (hoveredBand >= 0)
        drawBandInfo (g);

    if (showGuides && mousePoint.x > -1)
        drawGuides (g);
}

void EQCurveEditor::updateDots()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    for (int b = 0; b < numBands; ++b)
    {
        // Dots follow the snapshot rather than the live settings, so they move only after paint
        // has taken a new snapshot.
        const auto& band = snapshot.bands[b];
        dots[static_cast<size_t> (b)] = { band.frequency, band.gain, band.q,
                                          toPixel (DisplayAxes::frequencyToX (band.frequency, w)),
                                          toPixel (DisplayAxes::gainToY (band.gain, h)) };
    }
}

void EQCurveEditor::updateResponse()
{
    // Fills response[k] with the engine's magnitude at firstFrequency + k * frequencyStep.
    engine->evaluateResponse (firstFrequency, frequencyStep, response.data(), responseSize);
}

void EQCurveEditor::updateCurve()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    rawCurve.clear();
    // h / 2 is the 0 dB line of the ±24 dB gain axis, so the curve starts flat at the left edge.
    rawCurve.startNewSubPath (0.0f, h * 0.5f);

    for (size_t k = 0; k < static_cast<size_t> (responseSize); ++k)
    {
        const float frequency = firstFrequency + frequencyStep * static_cast<float> (k);
        // Worked: at width 800, sample 0 (1 Hz) lands near x = -341 after the 5-pixel offset, and
        // sample 1 (34.3 Hz) lands near x = 67.
        rawCurve.lineTo (DisplayAxes::frequencyToX (frequency, w) + curveOffset,
                         DisplayAxes::gainToY (toDecibels (response[k]), h));
    }

    curve = rawCurve.createPathWithRoundedCorners (cornerRadius);
}

void EQCurveEditor::drawDots (juce::Graphics& g) const
{
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = engine->getBand (b);
        // The colours come from the engine's live solo and active flags rather than the snapshot,
        // and solo takes precedence.
        g.setColour (band.solo.load()     ? soloDotColour
                     : band.active.load() ? activeDotColour
                                          : inactiveDotColour);

        const auto& dot = dots[static_cast<size_t> (b)];
        g.fillEllipse (
            juce::Rectangle<int> (dot.x - dotSize / 2, dot.y - dotSize / 2, dotSize, dotSize).toFloat());
    }
}

void EQCurveEditor::drawBandInfo (juce::Graphics& g)
{
    const auto& dot = dots[static_cast<size_t> (hoveredBand)];
    const auto dotArea =
        juce::Rectangle<int> (dot.x - dotSize / 2, dot.y - dotSize / 2, dotSize, dotSize).toFloat();

    g.setColour (ringColour);
    // The ring marks the hovered band even when the bubble is turned off.
    g.drawEllipse (dotArea, 3.0f);

    if (! showBandInfo)
        return;

    // The type is read from the live settings, but the numbers come from the dot, which a drag or
    // wheel turn has already updated.
    updateBubbleText (dot, engine->getSettings().bands[hoveredBand].type);
    // The bubble sits 10 pixels below and to the right of the dot's centre, clamped so it stays
    // inside the editor.
    bubble.setPosition (static_cast<float> (juce::jlimit (0, bubbleLimit.x, dot.x + 10)),
                        static_cast<float> (juce::jlimit (0, bubbleLimit.y, dot.y + 10)));

    g.setColour (ringColour);
    g.drawRoundedRectangle (bubble, 5.0f, 2.0f);
    g.setColour (bubbleFillColour.withAlpha (bubbleAlpha));
    g.fillRoundedRectangle (bubble, 5.0f);

    g.setColour (bubbleTextColour);
    bubbleText.draw (g, juce::AffineTransform::translation (bubble.getPosition()));
}

void EQCurveEditor::updateBubbleText (const BandDot& dot, int type)
{
    // The glyphs are rebuilt only when the band, type, frequency, gain or Q has changed since the
    // last bubble.
    const BubbleContent content { hoveredBand, type, dot.frequency, dot.gain, dot.q };
    if (content == bubbleContent)
        return;

    bubbleContent = content;
    const auto text = juce::String::formatted ("Band %d: ", hoveredBand + 1) +
                      EQEngine::getFilterTypeName (type) + "\n" +
                      juce::String::formatted ("Freq = %5.2f Hz\nGain = %2.2f dB\nQ = %.2f",
                                               static_cast<double> (dot.frequency),
                                               static_cast<double> (dot.gain), static_cast<double> (dot.q));

    // Laid out in the bubble's own coordinates; the bubble sits on whole pixels.
    bubbleText.clear();
    bubbleText.addFittedText (juce::Font (bubbleFontHeight), text, 0.0f, 0.0f,
                              static_cast<float> (bubbleWidth), static_cast<float> (bubbleHeight),
                              juce::Justification::centred, 3, 0.0f);
}

void EQCurveEditor::drawGuides (juce::Graphics& g) const
{
    const auto x = static_cast<float> (mousePoint.x);
    const auto y = static_cast<float> (mousePoint.y);

    g.setColour (guideColour);
    g.drawLine (0.0f, y, static_cast<float> (getWidth()), y, 1.0f);
    g.drawLine (x, 0.0f, x, static_cast<float> (getHeight()), 1.0f);
}

//==============================================================================
int EQCurveEditor::findBandAt (juce::Point<int> point) const
{
    // Later bands are tested last, so where dots overlap the highest band wins.
    int found = -1;

    // The distance is truncated before the test, so a hit is any point less than 10 pixels from a
    // dot's centre.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& dot = dots[static_cast<size_t> (b)];
        const double distance =
            std::hypot (static_cast<double> (point.x) - dot.x, static_cast<double> (point.y) - dot.y);

        if (static_cast<int> (distance) < hitDistance)
            found = b;
    }

    return found;
}

void EQCurveEditor::mouseMove (const juce::MouseEvent& e)
{
    hoveredBand = findBandAt (e.getPosition());

    // Hovering restores the bubble opacity that a drag may have lowered.
    if (hoveredBand >= 0)
        bubbleAlpha = 0.8f;

    // Kept for the guides; mouseExit sets it to -1, which hides them.
    mousePoint = e.getPosition();
}

void EQCurveEditor::mouseExit (const juce::MouseEvent&)
{
    // Leaving the display, whichever way, takes the guides, the ring and the bubble with it.
    hoveredBand = -1;
    mousePoint = { -1, -1 };
}

void EQCurveEditor::mouseDown (const juce::MouseEvent&)
{
    // A drag takes its band on its first drag event over a dot.
}

void EQCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // Events outside the editor are ignored, so a drag never sends a frequency or gain beyond the
    // ends of the axes.
    if (! juce::isPositiveAndNotGreaterThan (point.x, getWidth()) ||
        ! juce::isPositiveAndNotGreaterThan (point.y, getHeight()))
        return;

    mousePoint = point;

    if (draggedBand < 0)
    {
        // A drag that starts off any dot takes the first dot it passes over. onBandDrag with true
        // opens the gesture that mouseUp closes.
        draggedBand = findBandAt (point);
        if (draggedBand >= 0 && onBandDrag)
            onBandDrag (draggedBand, true);
    }

    if (draggedBand < 0)
        return;

    // The pointer's pixel maps back through the shared axes; at width 800, x = 400 gives 20 * 2^5
    // = 640 Hz.
    const float frequency =
        DisplayAxes::xToFrequency (static_cast<float> (point.x), static_cast<float> (getWidth()));
    const float gain = DisplayAxes::yToGain (static_cast<float> (point.y), static_cast<float> (getHeight()));

    auto& dot = dots[static_cast<size_t> (draggedBand)];
    // The dot moves to the pointer at once, before the engine's settings reflect the move, and
    // keeps its Q.
    dot = { frequency, gain, dot.q, point.x, point.y };

    // The bubble turns nearly transparent while the dot is dragged under it.
    bubbleAlpha = bubble.contains (juce::Point<int> (point.x - 5, point.y - 5).toFloat()) ? 0.25f : 0.8f;

    if (onBandMoved)
        onBandMoved (draggedBand, frequency, gain, true);
}

void EQCurveEditor::mouseUp (const juce::MouseEvent& e)
{
    // Closes the gesture opened in mouseDrag, then frees the band for the next drag.
    if (draggedBand >= 0 && onBandDrag)
        onBandDrag (draggedBand, false);
    draggedBand = -1;

    if (e.mods.isRightButtonDown() && hoveredBand >= 0)
        showBandMenu (hoveredBand, e);

    // Opening the menu has cleared hoveredBand, so a right double click does not also reset.
    if (e.getNumberOfClicks() == 2 && hoveredBand >= 0)
    {
        const int band = hoveredBand;

        // A double click puts frequency and gain back to the defaults and Q back to 1. The last
        // argument is false here, unlike the drag's true.
        if (onBandMoved)
            onBandMoved (band, defaultSettings.bands[band].frequency, defaultSettings.bands[band].gain,
                         false);

        if (onBandQChanged)
            onBandQChanged (band, defaultQ);
    }
}

void EQCurveEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (hoveredBand < 0 || engine == nullptr)
        return;

    // Worked: a Q of 1.0 and a wheel deltaY of 0.1 give 1.1, which lies within the range ends. The
    // dot's Q is set at once so the bubble shows it.
    const float q =
        juce::jlimit (lowestQ, highestQ, engine->getSettings().bands[hoveredBand].q + wheel.deltaY);
    dots[static_cast<size_t> (hoveredBand)].q = q;

    if (onBandQChanged)
        onBandQChanged (hoveredBand, q);
}

//==============================================================================
juce::PopupMenu EQCurveEditor::buildBandMenu (int band)
{
    juce::PopupMenu menu;
    // The menu takes the editor's colours; the destructor dismisses any open menu before this
    // look-and-feel goes away.
    menu.setLookAndFeel (&menuLookAndFeel);

    // The label offers the opposite of the band's current solo state.
    const bool soloed = engine != nullptr && engine->getBand (band).solo.load();
    menu.addItem (soloItem, soloed ? "UnSolo" : "Solo");

    if (hasShelfChoice (band))
    {
        menu.addSeparator();
        menu.addItem (shelfItem, band == 0 ? "Low Shelf" : "High Shelf");
        menu.addItem (peakItem, "Peak");
    }

    return menu;
}

void EQCurveEditor::applyBandMenuResult (int band, int result)
{
    // Solo is not part of the settings record, so the curve is recomputed whatever was chosen.
    dirty = true;

    if (engine == nullptr)
        return;

    // A dismissed menu reports 0, which matches no item, so only the recompute is requested. The
    // shelf test is repeated so that only the first and last bands can change type.
    if (result == soloItem)
        engine->setBandSolo (band, ! engine->getBand (band).solo.load());
    else if (result == shelfItem && hasShelfChoice (band) && onBandTypeChosen)
        onBandTypeChosen (band, band == 0 ? FilterType::lowShelf : FilterType::highShelf);
    else if (result == peakItem && hasShelfChoice (band) && onBandTypeChosen)
        onBandTypeChosen (band, FilterType::peak);
}

void EQCurveEditor::showBandMenu (int band, const juce::MouseEvent& e)
{
    // Clears the hover so that no ring or bubble is drawn over the open menu.
    hoveredBand = -1;

    // At the mouse, as a child of the editor window rather than a desktop window of its own. Plug-ins
    // run no modal loops, so the choice comes back later, when the editor may already be gone.
    const auto options =
        juce::PopupMenu::Options()
            .withParentComponent (getTopLevelComponent())
            .withTargetScreenArea (juce::Rectangle<int> (1, 1).withPosition (e.getScreenPosition()));

    // Tells the destructor to dismiss the menu; the callback clears the flag once a choice or a
    // dismissal arrives.
    bandMenuOpen = true;
    buildBandMenu (band).showMenuAsync (
        options,
        [safeThis = juce::Component::SafePointer<EQCurveEditor> (this), band] (int result)
        {
            // The editor may have been deleted while the menu was open; SafePointer is then null
            // and the choice is dropped.
            if (safeThis == nullptr)
                return;
            safeThis->bandMenuOpen = false;
            safeThis->applyBandMenuResult (band, result);
        });
}

//==============================================================================
void EQCurveEditor::tick (bool seenAgain)
{
    // A tick after the editor comes back into view always repaints; otherwise the editor repaints
    // only for a change that paint would draw.
    if (seenAgain || drawsSomethingNew())
        repaint();
}

bool EQCurveEditor::drawsSomethingNew() const
{
    if (! (currentTraces() == paintedTraces))
        return true;

    // This is the same test paint uses to decide on a recompute, so a tick repaints exactly when
    // paint would rebuild or the traces have changed.
    return engine != nullptr && (dirty || ! haveSameBytes (engine->getSettings(), snapshot));
}
