#include "platform/Browser.h"
#include "support/ForkCounter.h"
#include "support/FreshHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Stands in for the desktop's xdg-open (first on PATH while it lives): writes the one argument it was
// given, exactly, to a file, and counts its arguments there too.
class FakeOpener
{
public:
    FakeOpener()
        : previousPath (std::getenv ("PATH"))
    {
        folder.createDirectory();
        const auto recordPath = record().getFullPathName().quoted();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + recordPath + ".new\nmv " +
                                    recordPath + ".new " + recordPath + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    FakeOpener (const FakeOpener&) = delete;
    FakeOpener& operator= (const FakeOpener&) = delete;

    juce::File record() const { return folder.getChildFile ("opened"); }

    // What the opener was given, once it has run.
    juce::String opened() const
    {
        if (! test::pollUntil ([this] { return record().existsAsFile(); }))
            return "(not run)";
        const auto text = record().loadFileAsString();
        record().deleteFile();
        return text;
    }

private:
    const juce::String previousPath;
    const juce::File folder = juce::File::createTempFile ("zt-opener");
};

// Every address reaches the opener as one argument, byte for byte, and nothing in it is run; the process
// is never forked to start it.
TEST (Browser, OpensEachAddressAsOneArgumentWithoutForkingTheProcess)
{
    ASSERT_TRUE (test::countForks());
    const test::FreshHome home;
    const FakeOpener opener;
    const auto injected = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ran");
    const juce::String addresses[] = {
        "https://example.com/?a=support",
        "https://example.com/a page with spaces",
        "https://example.com/\"quoted\" 'and' `back`",
        "https://example.com/$(touch " + injected.getFullPathName() + ")",
        "https://example.com/; touch " + injected.getFullPathName(),
    };

    const int forksBefore = test::forksSoFar;
    for (const auto& address : addresses)
    {
        ASSERT_TRUE (Browser::open (address)) << address;
        EXPECT_EQ (opener.opened(), "1|" + address);
    }
    EXPECT_EQ (test::forksSoFar - forksBefore, 0);
    EXPECT_FALSE (injected.exists());
}
} // namespace
