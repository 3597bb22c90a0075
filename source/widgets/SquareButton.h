#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The program's button: a flat rectangle with slightly rounded corners, a centred caption and an
// optional icon. A toggle button flips its own state at every release and shows each state in its own
// colours and caption; a push button always stays on and shows a hand cursor. It acts on mouse release
// only, through onMouseUp; the framework button's click machinery (onClick, toggle state) is not used.
class SquareButton : public juce::Button
{
public:
    // pushMode: 1 = push button, 0 = toggle button. The caption is also the button's name and serves both
    // states; the state starts on.
    SquareButton (const juce::String& caption, int pushMode);
    ~SquareButton() override;

    // Sets the state from outside (e.g. from the engine's values) without running onMouseUp.
    void setState (int value);

    // 1 makes it a push button with a hand cursor; 0 makes it a toggle and leaves the cursor alone.
    void setPushMode (int value);

    // An empty on text means the off text serves both states.
    void setTexts (const juce::String& off, const juce::String& on);

    // Every release that ends a press on an enabled button counts, wherever the pointer is by then.
    void mouseUp (const juce::MouseEvent& e) override;

    // The caption's glyphs centred in area: one row per line of text, every line on its own row and inside
    // the area. The lines share the font's height, reduced when they do not all fit above each other; a
    // line too wide is squashed, and shrunk when squashing alone would make it unreadable. A line never
    // wraps.
    static juce::GlyphArrangement layOutCaption (const juce::String& text, juce::Rectangle<float> area,
                                                 const juce::Font& font);

    std::function<void (const juce::MouseEvent&)> onMouseUp; // run after the state has flipped
    int pushMode = 0;
    int state = 1; // non-zero = on
    // Paints an optional icon under the caption, into the largest square at the top of the button,
    // centred horizontally, with the button's own graphics context: the icon is drawn at the window's
    // scale, not scaled up from a smaller picture.
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> icon;
    juce::String onText;
    juce::String offText;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareButton)
};
