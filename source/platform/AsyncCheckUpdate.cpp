#include "platform/AsyncCheckUpdate.h"

namespace
{
constexpr int deliveryDelayMilliseconds = 500;
// One line, so that it fits the dialog without an ellipsis.
constexpr auto failureMessage = "Could not check: no network or no answer.";
} // namespace

AsyncCheckUpdate::AsyncCheckUpdate (const juce::String& siteRoot)
    : address (MakerSite::versionCheckAddress (siteRoot))
{
}

AsyncCheckUpdate::~AsyncCheckUpdate()
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        stopping = true;
        if (request != nullptr)
            request->cancel();
    }

    // The cancelled request ends at its next step, within the request's time-outs at worst.
    if (worker.joinable())
        worker.join();
    stopTimer();
}

void AsyncCheckUpdate::start()
{
    jassert (! worker.joinable());
    worker = std::thread ([this] { run(); });
}

void AsyncCheckUpdate::interpretReply (const juce::String& reply, const juce::String& currentVersion,
                                       int& code, juce::String& message)
{
    code = 0;
    message = failureMessage;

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
    juce::Thread::setCurrentThreadName (threadName);
    interpretReply (fetchReply(), JucePlugin_VersionString, resultCode, resultMessage);

    const std::lock_guard<std::mutex> lock (requestLock);
    if (! stopping)
        startTimer (deliveryDelayMilliseconds);
}

void AsyncCheckUpdate::timerCallback()
{
    stopTimer();

    if (onFinished)
        onFinished (resultCode, resultMessage);
}

// The whole reply of a successful request; empty for no connection, an error status (an error page is
// never taken for a version) or a cancelled request.
juce::String AsyncCheckUpdate::fetchReply()
{
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (requestTimeoutMilliseconds);
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (stopping)
            return {};
        request = &stream;
    }

    juce::String reply;
    if (stream.connect (nullptr) && stream.getStatusCode() == 200)
        reply = stream.readEntireStreamAsString();

    const std::lock_guard<std::mutex> lock (requestLock);
    request = nullptr;
    return stopping ? juce::String() : reply;
}
