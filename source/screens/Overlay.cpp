#include "screens/Overlay.h"

Overlay::Overlay (Escape escape, int fadeMs)
    : fadeMilliseconds (fadeMs)
    , closesOnEscape (escape == Escape::closes)
{
    if (closesOnEscape)
    {
        addKeyListener (this);
        setWantsKeyboardFocus (true);
    }
}

Overlay::~Overlay()
{
    removeKeyListener (this);
}

void Overlay::close()
{
    fadeOut (*this);
}

bool Overlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    if (closesOnEscape && key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() &&
        ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
        close();

    return false;
}

void Overlay::fadeInOnTop (juce::Component& part)
{
    // Fading a part, the overlay around it shows at once; fading the overlay itself makes it visible.
    if (&part != this)
        setVisible (true);

    juce::Desktop::getInstance().getAnimator().fadeIn (&part, fadeMilliseconds);

    // Only once visible can the overlay take the focus.
    toFront (closesOnEscape);
}

void Overlay::fadeOut (juce::Component& part)
{
    juce::Desktop::getInstance().getAnimator().fadeOut (&part, fadeMilliseconds);
}
