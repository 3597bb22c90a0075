/*
 * Tests the crash log that the processor sets up. Child processes crashed through
 * test::crashChildWithHome, each given its own temporary home, append CR LF records to a log under
 * that home, each ending with the signal's description. The crash then reaches the handler
 * installed before, which the child's exit status shows. Other tests read, with sigaction, the
 * dispositions of the six handled signals. They check that handlers go in with the first
 * processor, stay while any processor lives, are put back with the last one, and that a handler
 * installed later is left in place. A processor that never crashes writes nothing.
 */
#include "platform/CrashLog.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/ScopedHome.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
// currentDispositions reports these in this order, so its results index in step with this array.
const int handledSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS };

// Where the tests expect the log, relative to the home given to the crashing child.
juce::File crashLogUnder (const juce::File& home)
{
    return home.getChildFile (".config/Brelvanox/ZorTavelo/CrashLog.txt");
}

// Read as raw bytes, so every carriage return written is still there for the line-end check.
juce::String readLog (const juce::File& log)
{
    juce::MemoryBlock bytes;
    log.loadFileAsData (bytes);
    return bytes.toString();
}

// createTempFile only picks an unused name; createDirectory turns it into the folder. Each test
// deletes it when done.
juce::File makeHome()
{
    const auto home = juce::File::createTempFile ("zt-crash-home");
    home.createDirectory();
    return home;
}

TEST (CrashLog, EachCrashAppendsARecordWithCrLfLineEnds)
{
    const auto home = makeHome();

    // Two crashes under one home must append two records to the same log rather than replace it.
    test::crashChildWithHome (home);
    test::crashChildWithHome (home);

    const auto log = crashLogUnder (home);
    ASSERT_TRUE (log.existsAsFile());
    const auto text = readLog (log);

    EXPECT_TRUE (text.startsWith ("Stack trace recorded on "));
    juce::StringArray records;
    // Each record's opening phrase becomes a \x01 separator and the text is split on it; the empty
    // piece before the first separator is then dropped, leaving one string per record.
    records.addTokens (text.replace ("Stack trace recorded on ", "\x01"), "\x01", "");
    records.removeEmptyStrings();
    ASSERT_EQ (records.size(), 2);

    for (const auto& record : records)
    {
        EXPECT_TRUE (record.contains ("\r\nOperating system: Linux"));
        EXPECT_TRUE (record.contains ("\r\n\r\n"));
        // The default crash of crashChildWithHome is expected to be a segmentation fault.
        EXPECT_TRUE (record.endsWith ("Signal 11 (segmentation fault)")) << record.getLastCharacters (60);

        // The backtrace starts at the code that crashed, not in the handler, and names this program.
        const auto backtrace = record.fromFirstOccurrenceOf ("\r\n\r\n", false, false)
                                   .upToLastOccurrenceOf ("\r\n\r\n", false, false);
        EXPECT_TRUE (backtrace.contains ("zt_tests(")) << backtrace;
        EXPECT_FALSE (backtrace.contains ("handleSignal")) << backtrace;
    }

    // Every line break is CR LF, inside the backtrace too.
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_EQ (text[i - 1], '\r') << "at " << i;
        }
    }

    const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
    // The header's date must have a four-character year and a time in two-digit fields, and the
    // month and year must match the current time.
    EXPECT_TRUE (firstLine.matchesWildcard ("Stack trace recorded on * ???? *:??:??", false)) << firstLine;
    const auto now = juce::Time::getCurrentTime();
    EXPECT_TRUE (
        firstLine.contains (" " + now.getMonthName (true) + " " + juce::String (now.getYear()) + " "))
        << firstLine;

    home.deleteRecursively();
}

// A host's own crash handling runs after the record, with its own exit code: for faults of the
// hardware, for aborts and for signals sent, with and without a handler of the host's.
TEST (CrashLog, TheCrashGoesOnToTheHandlerFoundBefore)
{
    struct Case
    {
        test::CrashRecipe recipe;
        int signalNumber;
        const char* fault;
    };
    // A null write, an abort and a raised floating-point signal with a host handler installed; the
    // first two again without one.
    const Case cases[] = {
        { { "null-write", true }, SIGSEGV, "Signal 11 (segmentation fault)" },
        { { "abort", true }, SIGABRT, "Signal 6 (abort)" },
        { { "raise-fpe", true }, SIGFPE, "Signal 8 (arithmetic exception)" },
        { { "null-write", false }, SIGSEGV, "Signal 11 (segmentation fault)" },
        { { "abort", false }, SIGABRT, "Signal 6 (abort)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.recipe.how) + (c.recipe.hostHandler ? " with" : " without") +
                      " a handler of the host's");
        const auto home = makeHome();
        const int status = test::crashChildWithHome (home, c.recipe);

        if (c.recipe.hostHandler)
        {
            // A normal exit with hostHandlerExitCode shows the host's handler ran after the log
            // was written.
            ASSERT_TRUE (WIFEXITED (status)) << status;
            EXPECT_EQ (WEXITSTATUS (status), test::hostHandlerExitCode);
        }
        else
        {
            // The default action, or a sanitizer's report and exit where one runs.
            EXPECT_TRUE ((WIFSIGNALED (status) && WTERMSIG (status) == c.signalNumber) ||
                         (WIFEXITED (status) && WEXITSTATUS (status) != 0))
                << status;
        }

        const auto text = readLog (crashLogUnder (home));
        EXPECT_TRUE (text.startsWith ("Stack trace recorded on ")) << text;
        EXPECT_TRUE (text.endsWith (c.fault)) << text.getLastCharacters (60);
        // Searching from index 1 skips the record at the start; -1 means no second record was
        // written.
        EXPECT_EQ (text.indexOf (1, "Stack trace recorded on "), -1) << "one record only";
        home.deleteRecursively();
    }
}

// What sigaction reports for one signal: the handler and whether it takes the fault's details.
struct Disposition
{
    // sa_sigaction when SA_SIGINFO is set, otherwise sa_handler, so the field the kernel will call
    // is compared.
    void* handler;
    // Only the SA_SIGINFO bit is kept, so other flags never make two dispositions differ.
    int flags;

    bool operator== (const Disposition& other) const
    {
        return handler == other.handler && flags == other.flags;
    }
};

std::vector<Disposition> currentDispositions()
{
    std::vector<Disposition> dispositions;
    for (const int signalNumber : handledSignals)
    {
        // A null new action makes sigaction only report the current one, so reading changes
        // nothing.
        struct sigaction current
        {
        };
        ::sigaction (signalNumber, nullptr, &current);
        const bool withInfo = (current.sa_flags & SA_SIGINFO) != 0;
        dispositions.push_back ({ withInfo ? reinterpret_cast<void*> (current.sa_sigaction)
                                           : reinterpret_cast<void*> (current.sa_handler),
                                  current.sa_flags & SA_SIGINFO });
    }
    return dispositions;
}

// Empty handlers whose addresses only serve as markers in the dispositions.
void hostsOwnHandler (int) {}
void laterHandler (int) {}

// Installs a handler for the rest of the scope, then puts back what was there.
struct ScopedHandler
{
    ScopedHandler (int signalNumberToHandle, void (*handler) (int))
        : signalNumber (signalNumberToHandle)
    {
        // Value-initialised, so the mask is empty and no flags are set; the handler takes the
        // plain signal number.
        struct sigaction replacement
        {
        };
        replacement.sa_handler = handler;
        ::sigaction (signalNumber, &replacement, &previous);
    }
    // Puts back whatever was there, even if another handler was installed while this one was in
    // place.
    ~ScopedHandler() { ::sigaction (signalNumber, &previous, nullptr); }

    const int signalNumber;
    struct sigaction previous
    {
    };
};

TEST (CrashLog, HandlersAreInstalledOnceAndPutBackWithTheLastProcessor)
{
    // A host's SIGSEGV handler is in place first, so it must be what comes back at the end.
    const ScopedHandler host (SIGSEGV, hostsOwnHandler);
    const auto before = currentDispositions();

    auto first = std::make_unique<ZorTaveloAudioProcessor>();
    const auto withOne = currentDispositions();
    // Every one of the handled signals must have changed once one processor exists.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FALSE (withOne[i] == before[i]) << "signal " << handledSignals[i];

    auto second = std::make_unique<ZorTaveloAudioProcessor>();
    EXPECT_EQ (currentDispositions(), withOne);

    first.reset();
    // The second processor still lives, so nothing is put back yet.
    EXPECT_EQ (currentDispositions(), withOne);

    second.reset();
    EXPECT_EQ (currentDispositions(), before);
}

TEST (CrashLog, AHandlerInstalledAfterOursStaysWhenTheProcessorGoes)
{
    const auto before = currentDispositions();
    auto processor = std::make_unique<ZorTaveloAudioProcessor>();

    // Installed after the processor's, so when the processor goes, SIGBUS must keep this handler
    // while the other signals return to what they were before.
    const ScopedHandler later (SIGBUS, laterHandler);
    processor.reset();

    const auto after = currentDispositions();
    for (size_t i = 0; i < before.size(); ++i)
    {
        if (handledSignals[i] == SIGBUS)
            EXPECT_EQ (after[i].handler, reinterpret_cast<void*> (laterHandler));
        else
            EXPECT_EQ (after[i], before[i]) << "signal " << handledSignals[i];
    }
}
// A plug-in loaded (in a host's scanner, say) and closed again leaves no log and no folder behind; the
// crash of the test above makes both.
TEST (CrashLog, NothingIsWrittenWithoutACrash)
{
    // Two processors at once, so installing with the first and putting back with the last both run
    // without a crash.
    const test::ScopedHome home;
    {
        const ZorTaveloAudioProcessor first;
        const ZorTaveloAudioProcessor second;
    }
    EXPECT_FALSE (home.settingsFolder().getParentDirectory().exists());
    EXPECT_FALSE (CrashLog::getLogFile().exists());
}
} // namespace
