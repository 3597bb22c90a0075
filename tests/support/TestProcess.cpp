#include "TestProcess.h"

#include "engine/ZorTaveloAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

void test::useTemporaryHome()
{
    const auto home = juce::File::createTempFile ("zt-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

int test::runCrashingChild()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ZorTaveloAudioProcessor processor;
    std::raise (SIGSEGV);
    return 0;
}

void test::crashChildWithHome (const juce::File& home)
{
    char self[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return;

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");

        // The crash record is written with the framework's file and text classes, which allocate: a
        // best effort that the thread sanitizer would otherwise stop as a signal-unsafe call.
        const juce::String tsanOptions (std::getenv ("TSAN_OPTIONS") != nullptr ? std::getenv ("TSAN_OPTIONS")
                                                                                : "");
        ::setenv ("TSAN_OPTIONS", (tsanOptions + " report_signal_unsafe=0").toRawUTF8(), 1);
        ::execl (self, self, crashChildArgument, static_cast<char*> (nullptr));
        ::_exit (127);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
}
