// The framework's X11 declarations (its window system, the library it loads and Xlib's types).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "widgets/Visibility.h"

#include <array>

namespace
{
// Asking the X server costs a round trip, so a viewable answer is taken again for this long: the
// display's timers of one window share it, and a window unmapped meanwhile is noticed a few frames
// late. An unviewable answer is never kept, so that a window mapped again is drawn at the next tick.
constexpr juce::uint32 viewableAnswerMilliseconds = 200;

struct ViewableAnswer
{
    void* window = nullptr;
    juce::uint32 time = 0;
};

// A few windows at once: several plug-in editors may be open in one host process.
std::array<ViewableAnswer, 4> viewableAnswers;

bool askWhetherViewable (juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return true;

    const auto window =
        static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
#else
    return ! peer.isMinimised();
#endif
}

bool windowIsViewable (juce::ComponentPeer& peer)
{
    const auto window = peer.getNativeHandle();
    const auto now = juce::Time::getMillisecondCounter();

    auto* slot = &viewableAnswers[0];
    for (auto& answer : viewableAnswers)
    {
        if (answer.window == window)
        {
            if (now - answer.time < viewableAnswerMilliseconds)
                return true;
            slot = &answer;
            break;
        }
        if (answer.time < slot->time)
            slot = &answer;
    }

    if (! askWhetherViewable (peer))
    {
        *slot = {};
        return false;
    }

    *slot = { window, now };
    return true;
}
} // namespace

bool isCovered (const juce::Component& component)
{
    const auto* parent = component.getParentComponent();
    if (parent == nullptr)
        return false;

    const auto area = component.getBoundsInParent();
    for (int i = parent->getIndexOfChildComponent (&component) + 1; i < parent->getNumChildComponents(); ++i)
    {
        const auto* sibling = parent->getChildComponent (i);
        const auto* cover = dynamic_cast<const Covering*> (sibling);
        if (cover != nullptr && sibling->isVisible() && cover->coversWhatLiesUnder() &&
            sibling->getBoundsInParent().contains (area))
            return true;
    }
    return false;
}

bool couldBeSeen (const juce::Component& component)
{
    const auto* c = &component;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible() || isCovered (*c))
            return false;

    auto* peer = c->getPeer();
    return peer == nullptr || (c->isVisible() && windowIsViewable (*peer));
}

DisplayClock::DisplayClock (juce::Component& c, std::function<void (bool seenAgain)> onTick)
    : owner (c)
    , tick (std::move (onTick))
{
    owner.addComponentListener (this);
    follow();
}

DisplayClock::~DisplayClock()
{
    owner.removeComponentListener (this);
}

void DisplayClock::setInterval (int milliseconds)
{
    if (milliseconds == interval)
        return;

    interval = milliseconds;
    due = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (interval);
    if (isTimerRunning())
        startTimer (interval);
}

void DisplayClock::timerCallback()
{
    // A window came (its peer tells no listener of ours): the blanks take over.
    if (owner.getPeer() != nullptr)
    {
        follow();
        return;
    }
    look();
}

void DisplayClock::look()
{
    const bool seenNow = couldBeSeen (owner);
    const bool seenAgain = seenNow && ! seen;
    if (seenNow != seen)
        setInterval (seenNow ? displayTickMilliseconds : unseenTickMilliseconds);
    seen = seenNow;
    if (seen)
        tick (seenAgain);
}

void DisplayClock::componentParentHierarchyChanged (juce::Component&)
{
    follow();
}

void DisplayClock::onVerticalBlank()
{
    constexpr int earlyMilliseconds = 2;
    const auto now = juce::Time::getMillisecondCounter();
    const auto late = static_cast<int> (now - due);
    if (late < -earlyMilliseconds)
        return;

    // A clock that fell a whole interval behind (a busy message thread) starts over rather than
    // catching up in a burst.
    due = (late >= interval ? now : due) + static_cast<juce::uint32> (interval);
    look();
}

void DisplayClock::follow()
{
    const bool inWindow = owner.getPeer() != nullptr;
    if (inWindow == verticalBlanks.isEmpty())
    {
        verticalBlanks = inWindow ? juce::VBlankAttachment (&owner, [this] { onVerticalBlank(); })
                                  : juce::VBlankAttachment();
        due = juce::Time::getMillisecondCounter();
    }

    if (inWindow)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (interval);
}
