#include "AsyncCheckUpdate.h"

#include "ZorDialogWindow.h"

namespace
{
constexpr int deliveryDelayMilliseconds = 500;
constexpr int stopTimeoutMilliseconds = 100;
constexpr int pollMilliseconds = 10;

// A whole reply of a successful request; empty for no connection or an error status, so that an
// error page is never taken for a version.
juce::String readReply (const juce::String& address)
{
    auto statusCode = 0;
    const auto stream = juce::URL (address).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withStatusCode (&statusCode));

    if (stream == nullptr || statusCode != 200)
        return {};

    return stream->readEntireStreamAsString();
}

// Holds the one checker after the editor that started it is gone. The framework deletes it when it
// shuts down, while timers can still be stopped.
class HeldUpdateChecker : public juce::DeletedAtShutdown
{
public:
    ~HeldUpdateChecker() override { clearSingletonInstance(); }

    std::unique_ptr<AsyncCheckUpdate> updateChecker;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (HeldUpdateChecker)
};

JUCE_IMPLEMENT_SINGLETON (HeldUpdateChecker)
} // namespace

// What the checker and its request job share; whichever lets go last deletes it.
class AsyncCheckUpdate::Request : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Request>;

    explicit Request (const juce::String& requestAddress)
        : address (requestAddress)
    {
    }

    const juce::String address;
    juce::String reply; // written by the job before it signals finished
    juce::WaitableEvent finished { true };
};

AsyncCheckUpdate::AsyncCheckUpdate (const juce::String& siteRoot)
    : juce::Thread ("AsyncCheckUpdate")
    , address (MakerSite::versionCheckAddress (siteRoot))
{
}

AsyncCheckUpdate::~AsyncCheckUpdate()
{
    // The thread only waits for the request job in short steps, so it stops well within the time-out
    // and is never killed.
    stopThread (stopTimeoutMilliseconds);
    stopTimer();
}

void AsyncCheckUpdate::interpretReply (const juce::String& reply, const juce::String& currentVersion,
                                       int& code, juce::String& message)
{
    code = 0;
    message = {};

    if (reply.isEmpty())
        return;

    // Runs of digits compare by value, so 1.0.10 is newer than 1.0.9.
    if (reply.compareNatural (currentVersion) < 1)
    {
        code = 2;
        message = "You're up to date.\nVersion: " + reply;
    }
    else
    {
        code = 1;
        message = "A new update is available (version: " + reply + ").";
    }
}

void AsyncCheckUpdate::run()
{
    checkVersion (resultCode, resultMessage);

    if (! threadShouldExit())
        startTimer (deliveryDelayMilliseconds);
}

void AsyncCheckUpdate::timerCallback()
{
    stopTimer();

    if (onFinished)
        onFinished (resultCode, resultMessage);
}

void AsyncCheckUpdate::checkVersion (int& code, juce::String& message)
{
    interpretReply (fetchReply(), JucePlugin_VersionString, code, message);
}

juce::String AsyncCheckUpdate::fetchReply()
{
    const Request::Ptr request = new Request (address);

    const auto launched = juce::Thread::launch (
        [request]
        {
            request->reply = readReply (request->address);
            request->finished.signal();
        });
    if (! launched)
        return {};

    // stopThread() wakes the wait at once.
    while (! request->finished.wait (0))
    {
        if (threadShouldExit())
            return {};
        wait (pollMilliseconds);
    }

    return request->reply;
}

void startUpdateCheck (ZorDialogWindow& dialog, const juce::String& siteRoot)
{
    auto checker = std::make_unique<AsyncCheckUpdate> (siteRoot);

    checker->onFinished =
        [safeDialog = juce::Component::SafePointer<ZorDialogWindow> (&dialog)] (int, juce::String message)
    {
        if (safeDialog != nullptr)
            safeDialog->show (0, "Version check", message);
    };

    // The lowest priority on the ordinary scheduler: Linux runs "background" threads under SCHED_IDLE,
    // where a busy machine could keep this one from stopping within the destructor's time-out.
    checker->startThread (juce::Thread::Priority::low);
    HeldUpdateChecker::getInstance()->updateChecker = std::move (checker);
}
