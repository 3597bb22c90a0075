#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs a function once after a delay on the message thread, unless stopped, restarted or destroyed
// first. Owned by the component it acts on, so nothing is left pending when that component goes.
class OneShotTimer : private juce::Timer
{
public:
    ~OneShotTimer() override { stopTimer(); }

    void start (int milliseconds, std::function<void()> function)
    {
        callback = std::move (function);
        startTimer (milliseconds);
    }

    void stop() { stopTimer(); }
    bool isPending() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        if (callback)
            callback();
    }

    std::function<void()> callback;
};
