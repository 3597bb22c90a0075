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
        ::execl (self, self, crashChildArgument, static_cast<char*> (nullptr));
        ::_exit (127);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
}
