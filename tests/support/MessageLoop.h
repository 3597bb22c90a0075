#pragma once

#include <juce_events/juce_events.h>

namespace test
{
// Long enough for a sanitizer build on a busy machine; a passing test waits only as long as it must.
inline constexpr int messageLoopDeadlineMilliseconds = 10000;

// Runs the message loop in short steps until the condition holds or the deadline passes; returns whether
// it holds, so that a test asserts on the outcome.
template <typename Condition>
bool pumpUntil (Condition&& condition, int deadlineMilliseconds = messageLoopDeadlineMilliseconds)
{
    constexpr int stepMilliseconds = 5;
    const auto deadline =
        juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (deadlineMilliseconds);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMilliseconds);
    }
    return true;
}
} // namespace test
