#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

// How often the display's parts (the analyzer, the curve, the meters) look for something new to draw.
inline constexpr int displayTickMilliseconds = 40;

// How often a display timer looks again while its component could not be seen; the first tick that
// finds it seen again does all the work that waited and goes back to the timer's own rate.
inline constexpr int unseenTickMilliseconds = 200;

// Whether a Covering sibling in front of the component covers it.
bool isCovered (const juce::Component& component);

// Paces a display's ticks: one every 40 ms while its component could be seen (couldBeSeen), given whether
// it has just come into sight (all that waited is to be drawn); while it could not be seen, the clock
// only looks again every 200 ms and ticks nothing. While the component is in a window the ticks ride on the
// window's vertical blanks, which the framework wakes the process for whatever we do (its repaints are
// dispatched there): the display then wakes nothing of its own, seen or unseen, and its frames land on
// the blanks, where they would be painted anyway. A tick comes at the first blank at most 2 ms before
// it is due; on average the interval holds. Without a window (painted into an image) a timer paces it.
// Message thread only.
class DisplayClock : private juce::Timer, private juce::ComponentListener
{
public:
    DisplayClock (juce::Component& owner, std::function<void (bool seenAgain)> tick);
    ~DisplayClock() override;

    // The current interval: 40 ms while seen, 200 ms while not.
    int getInterval() const noexcept { return interval; }

    // Whether a timer of its own paces the ticks (the component is in no window).
    bool runsOwnTimer() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void onVerticalBlank();
    void follow();
    void look();
    void setInterval (int milliseconds);

    juce::Component& owner;
    int interval = displayTickMilliseconds;
    bool seen = false;
    std::function<void (bool seenAgain)> tick;
    juce::uint32 due = 0;
    juce::VBlankAttachment verticalBlanks;
};
