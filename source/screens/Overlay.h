#pragma once

#include "widgets/Visibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the program's overlays share. An overlay fades in on top of its siblings and fades out again;
// one that closes on Escape (without Shift, Ctrl or Alt) also takes the keyboard focus when it comes in,
// so that the key reaches it, and never consumes the key. Each overlay decides what it fades (itself or
// a part of it) and what closing means for it. Once in, it covers what lies under it: the display's
// timers behind it skip their work. Message thread only.
class Overlay : public juce::Component, public Covering, private juce::KeyListener
{
public:
    // How long an overlay takes to fade in or out unless it says otherwise.
    static constexpr int standardFadeMs = 250;

    enum class Escape
    {
        ignored,
        closes,
    };

    explicit Overlay (Escape escape, int fadeMs = standardFadeMs);
    ~Overlay() override;

    // Fades the overlay out and hides it; overlays with more to undo say so.
    virtual void close();

    // Once faded in: what shows through a translucent part (the settings' dimmed cover) is not kept current.
    bool coversWhatLiesUnder() const noexcept override { return getAlpha() >= 1.0f; }

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

protected:
    // Shows the overlay with `part` (the overlay or one of its children) fading in, and brings it to the
    // front of its siblings.
    void fadeInOnTop (juce::Component& part);

    // Fades `part` out through a proxy image when showing; hides it at once in any case.
    void fadeOut (juce::Component& part);

    const int fadeMilliseconds;

private:
    const bool closesOnEscape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
