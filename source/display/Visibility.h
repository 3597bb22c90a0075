#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether anything a component paints could be seen: in a window, the component is showing (it and
// every parent visible, the window shown and not minimised); in no window (painted into an image), it
// and every parent below the top-level one are visible. Timers that only feed the display skip their
// work while this is false.
inline bool couldBeSeen (const juce::Component& component)
{
    if (component.getPeer() != nullptr)
        return component.isShowing();

    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}
