#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// How many X windows deep inside the window of `top` the deepest window under a point of the screen lies:
// 0 for the top window itself, more for its descendants (a hosted plug-in's window is inside the host's
// embedding window), -1 when the point is outside it.
int depthOfWindowUnder (juce::ComponentPeer& top, juce::Point<int> screenPoint);
} // namespace test
