#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// On an X server with no window manager, the framework's windows find the window manager's atoms only
// if some client has made them, and die of a BadAtom error without them. Makes them on a connection
// that stays open (so that the server keeps them) before the framework opens its own. Needs a display.
void internWindowManagerAtoms();

// Whether the X server shows the window: it and every ancestor mapped.
bool isViewable (juce::ComponentPeer& peer);

// Unmaps or maps the window as a host or window manager would, behind the framework's back, and runs
// the message loop until the X server has done it; returns whether it has.
bool setMapped (juce::ComponentPeer& peer, bool mapped);

// While it lives, notes the X server's expose events of one window as the framework reads them: the
// areas the server asks to be painted again (a window uncovered, its contents lost), which the framework
// repaints whatever the window's components want. One at a time; message thread only.
class ExposeSpy
{
public:
    explicit ExposeSpy (juce::ComponentPeer& peer);
    ~ExposeSpy();

    ExposeSpy (const ExposeSpy&) = delete;
    ExposeSpy& operator= (const ExposeSpy&) = delete;

    // The areas exposed since the spy was made or last reset, in the window's pixels.
    const juce::RectangleList<int>& exposed() const;
    void reset();
};
} // namespace test
