#pragma once

#include <chrono>
#include <thread>

namespace test
{
// Long enough for a sanitizer build on a busy machine; a passing test waits only as long as it must.
inline constexpr int waitDeadlineMilliseconds = 10000;

// How often a wait checks its condition.
inline constexpr int waitStepMilliseconds = 5;

// Checks the condition until it holds or the deadline passes, doing `step` between checks (running the
// message loop, processing a block, or sleeping); returns whether it holds, so that a test asserts on
// the outcome. Every wait of the tests comes here: none waits a fixed time for something to happen.
template <typename Condition, typename Step>
bool waitUntil (Condition&& condition, Step&& step, int deadlineMilliseconds = waitDeadlineMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMilliseconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        step();
    }
    return true;
}

// The same on a thread that need not run the message loop: sleeps between checks.
template <typename Condition>
bool pollUntil (Condition&& condition, int deadlineMilliseconds = waitDeadlineMilliseconds)
{
    return waitUntil (
        condition, [] { std::this_thread::sleep_for (std::chrono::milliseconds (waitStepMilliseconds)); },
        deadlineMilliseconds);
}
} // namespace test
