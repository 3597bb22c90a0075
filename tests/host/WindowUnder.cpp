// The framework's X11 declarations (its window system, the library it loads and Xlib's types).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowUnder.h"

namespace test
{
int depthOfWindowUnder (juce::ComponentPeer& top, juce::Point<int> screenPoint)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const auto topWindow =
        static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (top.getNativeHandle()));

    // Holds the X lock across every Xlib call of the walk below.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    int depth = -1;
    // Descends from the root, each step asking X for the child of `current` that contains the
    // point.
    for (::Window current = root;;)
    {
        int localX = 0, localY = 0;
        ::Window child = 0;
        // A failed translation or no child ends the walk with the depth counted so far.
        if (! x->xTranslateCoordinates (display, root, current, screenPoint.x, screenPoint.y, &localX,
                                        &localY, &child) ||
            child == 0)
            return depth;

        // Windows above `top` keep -1; for example, root → A → top → B gives 1.
        if (child == topWindow)
            depth = 0;
        else if (depth >= 0)
            ++depth;
        current = child;
    }
}
} // namespace test
