#pragma once

#include "support/Waiting.h"

#include <juce_events/juce_events.h>

namespace test
{
// Runs the message loop in short steps until the condition holds or the deadline passes; returns whether
// it holds.
template <typename Condition>
bool pumpUntil (Condition&& condition, int deadlineMilliseconds = waitDeadlineMilliseconds)
{
    return waitUntil (
        condition, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (waitStepMilliseconds); },
        deadlineMilliseconds);
}
} // namespace test
