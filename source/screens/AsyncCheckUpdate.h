#pragma once

#include "MakerSite.h"

#include <juce_events/juce_events.h>

#include <functional>

class ZorDialogWindow;

// One manual check for a newer version: asks the maker's web site for the latest released version on
// its own thread and reports on the message thread through a timer, half a second after the answer.
//
// The request itself runs on a detached job that shares only a reference-counted record with this
// checker. A checker deleted while the request is still waiting for the network therefore returns
// within a few milliseconds, without killing a thread; the job finishes in the background and its
// answer is dropped.
class AsyncCheckUpdate : public juce::Thread, private juce::Timer
{
public:
    // The plug-in always asks the maker's site; tests pass the root of a local server.
    explicit AsyncCheckUpdate (const juce::String& siteRoot = MakerSite::root());
    ~AsyncCheckUpdate() override;

    // The outcome of a reply compared with currentVersion: code 0 for an empty reply (no answer),
    // 1 when the reply is a newer version, 2 when it is not; message is what the user is shown.
    static void interpretReply (const juce::String& reply, const juce::String& currentVersion, int& code,
                                juce::String& message);

    // Called on the message thread with the result code (0 no answer, 1 newer version exists,
    // 2 up to date) and the message.
    std::function<void (int resultCode, juce::String message)> onFinished;

private:
    class Request;

    void run() override;
    void timerCallback() override;
    void checkVersion (int& code, juce::String& message);
    juce::String fetchReply();

    int resultCode = 0;
    juce::String resultMessage;
    const juce::String address;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncCheckUpdate)
};

// Starts a manual check whose outcome is shown in dialog, replacing (and deleting) the one checker
// held before. The held checker outlives the editor; if the dialog is gone when the answer arrives,
// the answer is dropped. Message thread only.
void startUpdateCheck (ZorDialogWindow& dialog, const juce::String& siteRoot = MakerSite::root());
