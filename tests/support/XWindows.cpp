// The framework's X11 declarations (its window system, the library it loads and Xlib's types).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XWindows.h"

#include "MessageLoop.h"
#include "WindowManagerAtoms.h"

namespace test
{
namespace
{
// The spy's state: the framework reads events through a plain function pointer.
struct ExposeRecord
{
    // The library's own reader, kept so the spy can forward to it and the destructor can put it
    // back.
    juce::X11Symbols::XNextEvent readEvent = nullptr;
    ::Window window = 0;
    juce::RectangleList<int> exposed;
};
// One shared record, so only one ExposeSpy can exist at a time, as the constructor asserts.
ExposeRecord exposeRecord;

// The real read runs first; only afterwards is the event filled, and only Expose events of the
// watched window are recorded.
int readEventNotingExposes (::Display* display, XEvent* event)
{
    const int result = exposeRecord.readEvent (display, event);
    if (event->type == Expose && event->xexpose.window == exposeRecord.window)
        exposeRecord.exposed.add (
            { event->xexpose.x, event->xexpose.y, event->xexpose.width, event->xexpose.height });
    return result;
}

::Window nativeWindowOf (juce::ComponentPeer& peer)
{
    // On X11 a peer's native handle is the window's id carried in a pointer.
    return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}
} // namespace

void internWindowManagerAtoms()
{
    // The framework binds the library's functions when its window system starts, which is later.
    auto* x = juce::X11Symbols::getInstance();
    if (! x->loadAllSymbols())
        return;

    // Opened once per process and kept open.
    static auto* const display = x->xOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const auto* name : windowManagerAtomNames)
        x->xInternAtom (display, name, False);
    x->xSync (display, False);
}

bool isViewable (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, nativeWindowOf (peer),
                                                                  &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool setMapped (juce::ComponentPeer& peer, bool mapped)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (mapped)
            x->xMapWindow (display, nativeWindowOf (peer));
        else
            x->xUnmapWindow (display, nativeWindowOf (peer));
        x->xSync (display, False);
    }
    // Mapping takes effect asynchronously, so the message loop runs until the window's state
    // matches, or false comes back at the deadline.
    return pumpUntil ([&] { return isViewable (peer) == mapped; });
}

ExposeSpy::ExposeSpy (juce::ComponentPeer& peer)
{
    jassert (exposeRecord.readEvent == nullptr);
    auto* x = juce::X11Symbols::getInstance();
    // Saving the reader and clearing the rectangles comes before the swap, so the first call
    // through the spy already has its real reader and starts from no exposes.
    exposeRecord = { x->xNextEvent, nativeWindowOf (peer), {} };
    x->xNextEvent = readEventNotingExposes;
}

ExposeSpy::~ExposeSpy()
{
    juce::X11Symbols::getInstance()->xNextEvent = exposeRecord.readEvent;
    // Clearing the record lets a later spy pass the constructor's assertion.
    exposeRecord = {};
}

const juce::RectangleList<int>& ExposeSpy::exposed() const
{
    return exposeRecord.exposed;
}

void ExposeSpy::reset()
{
    exposeRecord.exposed.clear();
}
} // namespace test
