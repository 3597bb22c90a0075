#pragma once

#include "platform/MakerSite.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One manual check for a newer version: asks the maker's web site for the latest released version on
// its own thread and reports on the message thread through a timer, half a second after the answer.
//
// Deleting the checker cancels a request still under way and joins its thread, so no code of the
// plug-in runs once the checker is gone. The wait is short: a cancelled request stops at its next step,
// and the request's own connection and stall time-outs bound it in any case.
class AsyncCheckUpdate : private juce::Timer
{
public:
    // The plug-in always asks the maker's site; tests pass the root of a local server.
    explicit AsyncCheckUpdate (const juce::String& siteRoot = MakerSite::root());
    ~AsyncCheckUpdate() override;

    // Sends the request on the checker's thread. Once only; set onFinished before.
    void start();

    // The outcome of a reply compared with currentVersion: code 0 for an empty reply (no answer), with a
    // message saying the check could not be completed; 1 when the reply is a newer version, 2 when it is
    // not. message is what the user is shown.
    static void interpretReply (const juce::String& reply, const juce::String& currentVersion, int& code,
                                juce::String& message);

    // Called on the message thread with the result code (0 no answer, 1 newer version exists,
    // 2 up to date) and the message.
    std::function<void (int resultCode, juce::String message)> onFinished;

    // The name the checker's thread runs under, as the system lists it (at most 15 characters on Linux).
    static constexpr auto threadName = "Update check";

    // Longest time the request waits for a connection, and for the reply to move on once connected.
    static constexpr int requestTimeoutMilliseconds = 3000;

private:
    void run();
    void timerCallback() override;
    juce::String fetchReply();

    int resultCode = 0;
    juce::String resultMessage;
    const juce::String address;

    std::mutex requestLock;
    bool stopping = false;                   // guarded by requestLock
    juce::WebInputStream* request = nullptr; // the request under way, guarded by requestLock
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncCheckUpdate)
};
