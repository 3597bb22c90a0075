#pragma once

#include "model/EQSettings.h"
#include "widgets/Visibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class EQEngine;

// The interactive top layer of the EQ display: the combined response of the engine's filters as a
// smooth curve, a dot per parametric band, a ring and an information bubble for the band under the
// mouse and guide lines that follow the mouse. Dragging a dot moves the band, the wheel over a dot
// changes its Q, a double click resets it and a right click opens its menu (solo, shelf or peak).
//
// Its clock ticks every 40 ms and repaints the curve, with the analyzer and the grid underneath, only
// when what it draws changed. While it could not be seen (couldBeSeen) a tick does nothing; the first
// tick after draws everything again.
class EQCurveEditor : public juce::Component
{
public:
    static constexpr int numBands = EQSettings::numBands;
    static constexpr int responseSize = 600;

    // The displayed state of a band and the pixel position of its dot.
    struct BandDot
    {
        float frequency; // Hz
        float gain;      // dB
        float q;
        int x;
        int y;
    };

    EQCurveEditor (int height, EQEngine* engineToShow);

    // Closes a band menu that is still open: the menu draws with this editor's look-and-feel.
    ~EQCurveEditor() override;

    // The engine may be replaced at any time, or be null for a while; a new engine's curve is
    // recomputed at the next paint even when its settings equal the last ones.
    void setEngine (EQEngine* newEngine);

    // A dot's drag: called when it takes its band and when it ends, around the moves it makes.
    std::function<void (int band, bool starts)> onBandDrag;
    // Called while a dot is dragged (activate true) and on a double-click reset (activate false).
    std::function<void (int band, float frequency, float gain, bool activate)> onBandMoved;
    std::function<void (int band, float q)> onBandQChanged;
    // A shelf or peak chosen in a band's menu.
    std::function<void (int band, int type)> onBandTypeChosen;

    bool showGuides = true;
    bool showBandInfo = true;

    // The right-click menu of a band, and what choosing one of its items does.
    juce::PopupMenu buildBandMenu (int band);
    void applyBandMenuResult (int band, int result);

    int getHoveredBand() const noexcept { return hoveredBand; }
    const DisplayClock& getClock() const noexcept { return clock; }
    const BandDot& getDot (int band) const { return dots[static_cast<size_t> (band)]; }

    // The chain's magnitude behind the drawn curve, from 1 Hz in steps of 19999 Hz / 600.
    const std::array<float, responseSize>& getResponse() const noexcept { return response; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    void tick (bool seenAgain);

    // What a paint shows besides the engine's settings: the traces of the mouse and their switches.
    struct MouseTraces
    {
        juce::Point<int> mouse;
        int hovered;
        bool guides, bandInfo;
        bool operator== (const MouseTraces& other) const noexcept
        {
            return mouse == other.mouse && hovered == other.hovered && guides == other.guides &&
                   bandInfo == other.bandInfo;
        }
    };
    MouseTraces currentTraces() const noexcept
    {
        return { mousePoint, hoveredBand, showGuides, showBandInfo };
    }

    // Whether a paint now would draw something other than the last one did.
    bool drawsSomethingNew() const;

    void updateDots();
    void updateResponse();
    void updateCurve();
    int findBandAt (juce::Point<int> point) const;
    void showBandMenu (int band, const juce::MouseEvent& e);

    void drawDots (juce::Graphics& g) const;
    void drawBandInfo (juce::Graphics& g);
    void updateBubbleText (const BandDot& dot, int type);
    void drawGuides (juce::Graphics& g) const;

    EQEngine* engine = nullptr;
    EQSettings snapshot = defaultSettings;
    juce::Path rawCurve;
    juce::Path curve;
    int draggedBand = -1;
    int hoveredBand = -1;
    juce::Point<int> mousePoint;
    juce::Point<int> bubbleLimit;
    juce::Rectangle<float> bubble { 0.0f, 0.0f, 128.0f, 60.0f };
    float bubbleAlpha = 0.8f;

    // What the bubble's text was last laid out for; the text is rebuilt only when one of them changes.
    struct BubbleContent
    {
        int band, type;
        float frequency, gain, q;
        bool operator== (const BubbleContent& other) const noexcept
        {
            return band == other.band && type == other.type && frequency == other.frequency &&
                   gain == other.gain && q == other.q;
        }
    };
    BubbleContent bubbleContent { -1, -1, 0.0f, 0.0f, 0.0f };
    juce::GlyphArrangement bubbleText;
    bool dirty = true;
    MouseTraces paintedTraces { { -1, -1 }, -1, false, false };
    std::array<BandDot, numBands> dots {};
    std::array<float, responseSize> response {};

    juce::LookAndFeel_V4 menuLookAndFeel;
    bool bandMenuOpen = false;

    // Last, so that it goes first.
    DisplayClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQCurveEditor)
};
