/*
 * A clickable rounded rectangle that works either as a toggle (push mode 0) or as a push button
 * (push mode 1), with a caption chosen by its state. In toggle mode a mouse-up flips `state`
 * before calling `onMouseUp`, so the handler reads the new state; push mode leaves `state` alone
 * and shows a pointing-hand cursor. Both captions start as the button's name until setTexts
 * replaces them.
 */
#include "SquareButton.h"

SquareButton::SquareButton (const juce::String& caption, int pushModeToUse)
    : juce::Button (caption)
    , onText (caption)
    , offText (caption)
{
    setPushMode (pushModeToUse);
}

SquareButton::~SquareButton() = default;

void SquareButton::setState (int value)
{
    state = value;
    repaint();
}

void SquareButton::setPushMode (int value)
{
    pushMode = value;
    if (value == 1)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareButton::setTexts (const juce::String& off, const juce::String& on)
{
    offText = off;
    // An empty on-caption falls back to the off-caption, so setTexts ("X", "") shows "X" in both
    // states and never a blank button.
    onText = on.isNotEmpty() ? on : off;
    repaint();
}

void SquareButton::mouseUp (const juce::MouseEvent& e)
{
    // A disabled button ignores the click completely: no toggle, no handler call.
    if (! isEnabled())
        return;

    // Flipped before the handler runs: a toggle at 0 becomes 1, and the handler then sends "on".
    if (pushMode == 0)
        state = state == 0 ? 1 : 0;

    if (onMouseUp)
        onMouseUp (e);

    repaint();
}

void SquareButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Push mode wins over the state; no hover or pressed look.
    const auto background = pushMode == 1 ? 0xff505570u : (state != 0 ? 0xfffffafau : 0xff404244u);
    g.setColour (juce::Colour (background));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 2.0f);

    // Centred across the width at the top edge: a 20-pixel-wide icon in a 32-pixel button is drawn
    // at x = 6.
    if (icon.isValid())
        g.drawImageAt (icon, (width - icon.getWidth()) / 2, 0);

    // 60% of the height, capped at 14: a 20-pixel button gets 12, a 30-pixel one gets 14 rather
    // than 18.
    g.setFont (juce::jmin (static_cast<float> (height) * 0.6f, 14.0f));

    // Disabled wins over the state.
    const auto caption = ! isEnabled() ? 0xff808080u : (state != 0 ? 0xff000000u : 0xffffffffu);
    g.setColour (juce::Colour (caption));
    g.drawFittedText (state != 0 ? onText : offText, 0, 0, width, height, juce::Justification::centred, 1);
}
