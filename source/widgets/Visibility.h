#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component that may hide what lies under it, such as a full-screen overlay. While it is visible, says
// it covers and its bounds hold those of a sibling behind it, nothing of that sibling can be seen.
class Covering
{
public:
    virtual bool coversWhatLiesUnder() const noexcept = 0;

protected:
    ~Covering() = default;
};

// Whether anything a component paints could be seen. In a window: the component and every parent are
// visible, no Covering sibling in front of it or of a parent covers it, and the native window is
// viewable (on X11: mapped, with every ancestor window mapped, which a host's closed plug-in window and
// a minimised window are not). In no window (painted into an image): it and every parent below the
// top-level one are visible and uncovered. Timers that only feed the display skip their work while
// this is false. Message thread only.
bool couldBeSeen (const juce::Component& component);

// How often a display timer looks again while its component could not be seen; the first tick that
// finds it seen again does all the work that waited and goes back to the timer's own rate.
inline constexpr int unseenTickMilliseconds = 200;

// Whether a Covering sibling in front of the component covers it.
bool isCovered (const juce::Component& component);
