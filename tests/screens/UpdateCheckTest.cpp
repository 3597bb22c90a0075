/*
 * Tests the update check against a local HTTP server whose replies are scripted, and checks how
 * results reach a callback and the version dialog. LocalHttpServer accepts connections on one
 * thread and serves each on its own worker, recording request lines and counting replies written.
 * Tests wait on those counts, then run the message loop until onFinished or the dialog reports.
 * Replies marked heldBack wait for release(), so a checker or dialog can be deleted or replaced
 * while its request is still open. Environment variables keep requests off a proxy, or send them
 * through the local server acting as one.
 */
#include "platform/AsyncCheckUpdate.h"
#include "screens/ZorDialogWindow.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"
#include "support/OpenEditor.h"
#include "support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A minimal HTTP server on 127.0.0.1 and a free port. It answers the n-th request with the n-th
// scripted reply (the last one repeats); a reply may be held back until release() is called.
class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        // When true, serve waits up to ten seconds on released before it writes this reply.
        bool heldBack = false;
    };

    explicit LocalHttpServer (std::vector<Reply> repliesToSend)
        : replies (std::move (repliesToSend))
    {
        // Port 0 lets the system pick a free port, which root() reads back; if binding fails,
        // listening stays false and tests assert on it.
        listening = listener.createListener (0, "127.0.0.1");
        acceptor = std::thread ([this] { acceptConnections(); });
    }

    ~LocalHttpServer()
    {
        // stopping is set first so the acceptor leaves its 20 ms poll, and release() frees held
        // workers at once. The acceptor is joined before the workers because it is the only writer
        // to the unlocked workers vector.
        stopping = true;
        release();
        acceptor.join();
        for (auto& worker : workers)
            worker.join();
        listener.close();
    }

    bool isListening() const { return listening; }
    juce::String root() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"; }

    // released is a manual-reset event, so one signal frees every held worker and every later wait
    // returns at once.
    void release() { released.signal(); }

    bool waitForRequests (int count, int milliseconds) const
    {
        return test::pollUntil ([&] { return requestCount() >= count; }, milliseconds);
    }

    bool waitForReplies (int count, int milliseconds) const
    {
        return test::pollUntil ([&] { return repliesSent.load() >= count; }, milliseconds);
    }

    juce::StringArray requestLines() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

private:
    int requestCount() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests.size();
    }

    void acceptConnections()
    {
        while (! stopping)
        {
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            // The socket is shared into the worker lambda so it lives until that worker finishes
            // with it.
            std::shared_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                workers.emplace_back ([this, client] { serve (*client); });
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;
        char buffer[1024];
        // Reads only up to the blank line that ends the header. It also stops after two silent
        // seconds or a failed read, so the request body is never read.
        while (! request.toString().contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto bytes = client.read (buffer, (int) sizeof (buffer), false);
            if (bytes <= 0)
                break;
            request.append (buffer, (size_t) bytes);
        }

        Reply reply;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Only the request line is kept, e.g. "GET /verifyversion.asp?PID=KQX9 HTTP/1.1".
            requests.add (request.toString().upToFirstOccurrenceOf ("\r\n", false, false));
            // Chosen under the same lock as the count, so concurrent workers get distinct replies.
            // With two replies, request 1 takes index 0, request 2 index 1, and request 3
            // min(3,2)-1 = 1, the last again.
            reply = replies[(size_t) juce::jmin (requests.size(), (int) replies.size()) - 1];
        }

        if (reply.heldBack)
            released.wait (10000);

        const auto body = reply.body.toStdString();
        // Content-Length plus Connection: close tell the client exactly where the body ends.
        const auto head =
            "HTTP/1.1 " + juce::String (reply.status) + " Reply\r\nContent-Type: text/plain\r\n" +
            "Content-Length: " + juce::String ((int) body.size()) + "\r\nConnection: close\r\n\r\n";
        const auto message = head.toStdString() + body;
        client.write (message.data(), (int) message.size());
        client.close();
        // Counted only after the write and close, so waitForReplies(n) means n replies were fully
        // sent.
        ++repliesSent;
    }

    const std::vector<Reply> replies;
    juce::StreamingSocket listener;
    bool listening = false;
    std::atomic<bool> stopping { false };
    std::thread acceptor;
    std::vector<std::thread> workers; // only the acceptor adds, only the destructor joins
    mutable std::mutex mutex;
    juce::StringArray requests;
    std::atomic<int> repliesSent { 0 };
    juce::WaitableEvent released { true };
};

// What the user is told when the check could not be completed.
const juce::String failureMessage ("Could not check: no network or no answer.");

// calls counts deliveries so a missing or doubled report shows; code -1 means nothing arrived.
struct Outcome
{
    int calls = 0;
    int code = -1;
    juce::String message;
};

class UpdateCheck : public ::testing::Test
{
protected:
    // Requests to the local server must not go through a proxy the environment may name.
    void SetUp() override
    {
        ::setenv ("no_proxy", "127.0.0.1", 1);
        ::setenv ("NO_PROXY", "127.0.0.1", 1);
    }

    // The callback captures outcome by reference, so outcome must outlive the checker. The
    // callback is set before start() so no result can come without it.
    static std::unique_ptr<AsyncCheckUpdate> startChecker (const juce::String& root, Outcome& outcome)
    {
        auto checker = std::make_unique<AsyncCheckUpdate> (root);
        checker->onFinished = [&outcome] (int code, juce::String message)
        {
            ++outcome.calls;
            outcome.code = code;
            outcome.message = message;
        };
        checker->start();
        return checker;
    }

    // Runs the message loop until the outcome arrives or the time is up.
    static void waitForOutcome (const Outcome& outcome)
    {
        test::pumpUntil ([&] { return outcome.calls > 0; });
    }
};

// Exercises interpretReply without a network: 2 means up to date, 1 update available, 0 failed.
// Parts compare as numbers, so 1.0.10 beats 1.0.9.
TEST_F (UpdateCheck, ComparesTheReplyWithTheCurrentVersion)
{
    struct Case
    {
        const char* reply;
        const char* current;
        int code;
        const char* message;
    };
    for (const auto& c : {
             Case { "1.0.1", "1.0.1", 2, "You're up to date.\nVersion: 1.0.1" },
             Case { "1.0.0", "1.0.1", 2, "You're up to date.\nVersion: 1.0.0" },
             Case { "1.0.2", "1.0.1", 1, "A new update is available (version: 1.0.2)." },
             Case { "1.0.10", "1.0.9", 1, "A new update is available (version: 1.0.10)." },
             Case { "1.0.9", "1.0.10", 2, "You're up to date.\nVersion: 1.0.9" },
             Case { "2.0", "1.0.1", 1, "A new update is available (version: 2.0)." },
             Case { "", "1.0.1", 0, failureMessage.toRawUTF8() },
         })
    {
        SCOPED_TRACE (c.reply);
        int code = -1;
        // Starting from -1 and "stale" proves both outputs are written in every case.
        juce::String message ("stale");
        AsyncCheckUpdate::interpretReply (c.reply, c.current, code, message);
        EXPECT_EQ (code, c.code);
        EXPECT_EQ (message, c.message);
    }
}

TEST_F (UpdateCheck, AsksTheSiteAndReportsTheOutcome)
{
    struct Case
    {
        LocalHttpServer::Reply reply;
        int code;
        const char* message;
    };
    for (const auto& c : {
             Case { { 200, "1.0.1" }, 2, "You're up to date.\nVersion: 1.0.1" },
             Case { { 200, "1.0.10" }, 1, "A new update is available (version: 1.0.10)." },
             Case { { 200, "" }, 0, failureMessage.toRawUTF8() },
             // An error page is no version.
             Case { { 500, "1.0.2" }, 0, failureMessage.toRawUTF8() },
         })
    {
        SCOPED_TRACE (c.reply.body + " " + juce::String (c.reply.status));
        // A fresh server per case, so requestLines holds exactly this case's one request.
        LocalHttpServer server ({ c.reply });
        ASSERT_TRUE (server.isListening());

        Outcome outcome;
        const auto checker = startChecker (server.root(), outcome);
        // Waits for the reply to be written before pumping for the outcome.
        ASSERT_TRUE (server.waitForReplies (1, 5000));

        waitForOutcome (outcome);
        EXPECT_EQ (outcome.calls, 1);
        EXPECT_EQ (outcome.code, c.code);
        EXPECT_EQ (outcome.message, c.message);
        EXPECT_EQ (server.requestLines(), juce::StringArray ("GET /verifyversion.asp?PID=KQX9 HTTP/1.1"));
    }
}

TEST_F (UpdateCheck, ServerDownShowsThatTheCheckFailed)
{
    juce::String root;
    {
        // The server is built and destroyed so root names a port where nothing listens any more.
        // One default Reply is given because serve indexes the reply list.
        LocalHttpServer closedAgain (std::vector<LocalHttpServer::Reply> (1));
        root = closedAgain.root();
    }

    Outcome outcome;
    const auto checker = startChecker (root, outcome);
    waitForOutcome (outcome);
    EXPECT_EQ (outcome.calls, 1);
    EXPECT_EQ (outcome.code, 0);
    EXPECT_EQ (outcome.message, failureMessage);

    // The dialog shows it in full on its one line of 16 point text, ten pixels in from either side.
    juce::Component editor;
    editor.setSize (800, 580);
    ZorDialogWindow dialog;
    editor.addChildComponent (dialog);
    // The returned check is held until the end, so it lives while the dialog is awaited.
    const auto check = startUpdateCheck (dialog, root);
    test::pumpUntil ([&] { return dialog.isVisible(); });
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Version check");
    EXPECT_EQ (dialog.getMessage(), failureMessage);
    // The text must fit the dialog width less ten pixels on each side.
    EXPECT_LE (juce::Font (16.0f).getStringWidthFloat (failureMessage),
               static_cast<float> (dialog.getWidth() - 20));
}

TEST_F (UpdateCheck, CheckerDeletedDuringTheRequestStopsItsThreadAndNeverReports)
{
    // The reply is held so the request is still open when the checker is deleted.
    LocalHttpServer server ({ { 200, "1.0.5", true } });
    Outcome outcome;
    auto checker = startChecker (server.root(), outcome);
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    EXPECT_EQ (test::countThreadsNamed (AsyncCheckUpdate::threadName), 1);

    // Deleting the checker is expected to join its thread, so none by that name remains.
    checker.reset();
    EXPECT_EQ (test::countThreadsNamedAfterJoin (AsyncCheckUpdate::threadName), 0);

    // Released only after the deletion. The 800 ms of pumping gives any stray delivery time to
    // arrive, and calls must stay 0.
    server.release();
    ASSERT_TRUE (server.waitForReplies (1, 5000));
    test::pumpMessages (800);
    EXPECT_EQ (outcome.calls, 0);
}

TEST_F (UpdateCheck, OfTwoQuickChecksOnlyTheSecondReports)
{
    // The first request is still waiting for its reply when the second check replaces it.
    LocalHttpServer server ({ { 200, "1.0.5", true }, { 200, "1.0.1" } });
    juce::Component editor;
    editor.setSize (800, 580);
    ZorDialogWindow dialog;
    editor.addChildComponent (dialog);

    auto check = startUpdateCheck (dialog, server.root());
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    // Replacing check drops the first check while its request waits.
    check = startUpdateCheck (dialog, server.root());
    ASSERT_TRUE (server.waitForReplies (1, 5000));

    test::pumpUntil ([&] { return dialog.isVisible(); });
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Version check");
    EXPECT_EQ (dialog.getMessage(), "You're up to date.\nVersion: 1.0.1");

    // The dialog is closed so that a late report from the replaced check would show it again.
    dialog.close();
    server.release();
    ASSERT_TRUE (server.waitForReplies (2, 5000));
    test::pumpMessages (800);
    EXPECT_FALSE (dialog.isVisible()) << "the replaced check reported after all";
}

TEST_F (UpdateCheck, AnswerForADeletedDialogIsDropped)
{
    LocalHttpServer server ({ { 200, "1.0.1" } });
    auto dialog = std::make_unique<ZorDialogWindow>();

    auto check = startUpdateCheck (*dialog, server.root());
    int deliveries = 0;
    // Wraps the callback so a delivery is counted only after the original handler has run.
    check->onFinished = [deliver = check->onFinished, &deliveries] (int code, juce::String message)
    {
        deliver (code, message);
        ++deliveries;
    };
    ASSERT_TRUE (server.waitForReplies (1, 5000));
    // The dialog goes after the reply is sent but before the loop delivers it.
    dialog.reset();

    // Delivery reaches the deleted dialog here; the sanitizer builds see any access to it.
    test::pumpUntil ([&] { return deliveries > 0; });
    EXPECT_EQ (deliveries, 1);
}

// Sets an environment variable for the lifetime of the object.
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        // getenv returns null when unset; previous then stays empty and the destructor unsets the
        // variable.
        if (const auto* current = std::getenv (variableName))
            previous = current;
        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* const name;
    std::optional<std::string> previous;
};

TEST_F (UpdateCheck, NoCheckOutlivesTheLastEditorAndProcessor)
{
    // The editors ask the maker's site; the local server stands in as the proxy every request goes
    // through, and holds its answer back until they are all gone.
    LocalHttpServer proxy ({ { 200, "", true } });
    // Both spellings are set because clients may read either.
    const ScopedVariable httpsProxy ("https_proxy", proxy.root());
    const ScopedVariable upperCaseHttpsProxy ("HTTPS_PROXY", proxy.root());

    constexpr int instances = 2;
    {
        std::vector<std::unique_ptr<ZorTaveloAudioProcessor>> processors;
        std::vector<std::unique_ptr<test::OpenEditor>> editors;
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (std::make_unique<ZorTaveloAudioProcessor>());
            editors.push_back (std::make_unique<test::OpenEditor> (*processors.back()));
        }
        for (auto& editor : editors)
            editor->screen().onCheckUpdates();
        ASSERT_TRUE (proxy.waitForRequests (instances, 5000));
        EXPECT_EQ (test::countThreadsNamed (AsyncCheckUpdate::threadName), instances);
        // CONNECT lines show each check tunnelled through the proxy.
        for (const auto& line : proxy.requestLines())
            EXPECT_TRUE (line.startsWith ("CONNECT ")) << line;

        // Editors are destroyed before the processors they were built from.
        editors.clear();
        processors.clear();
    }
    // Checked with the proxy's answer still held, so no thread could have ended by finishing its
    // request.
    EXPECT_EQ (test::countThreadsNamedAfterJoin (AsyncCheckUpdate::threadName), 0);
}
} // namespace
