/*
 * Gives the test program a child mode that crashes on purpose, so that tests can check the crash
 * handling the processor installs. crashChildWithHome forks, points the child's HOME at the given
 * folder, and runs this same executable again with crashChildArgument and the recipe.
 * runCrashingChild reads those arguments, can first install a handler of its own for the signal it
 * will die of, as a host would, then builds a processor and crashes the way the recipe names. The
 * parent gets the child's raw wait status.
 */
#include "TestProcess.h"

#include "plugin/ZorTaveloAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* hostHandlerArgument = "--host-handler";

// _exit, not exit, because only async-signal-safe calls may run inside a signal handler.
void exitFromHostHandler (int)
{
    ::_exit (test::hostHandlerExitCode);
}

void installHostHandler (int signalNumber)
{
    struct sigaction host
    {
    };
    host.sa_handler = exitFromHostHandler;
    ::sigemptyset (&host.sa_mask);
    ::sigaction (signalNumber, &host, nullptr);
}

// The null write is the fault under test: the undefined-behaviour checker must let it happen.
[[noreturn]] __attribute__ ((no_sanitize ("undefined"))) void crash (const juce::String& how)
{
    if (how == "null-write")
    {
        int* volatile target = nullptr;
        *target = 1;
    }
    else if (how == "abort")
    {
        std::abort();
    }
    else if (how == "raise-fpe")
    {
        std::raise (SIGFPE);
    }

    // Any other recipe ends here, as does a raise whose signal was handled and returned; _exit(1)
    // ends the child if even SIGSEGV returns.
    std::raise (SIGSEGV);
    ::_exit (1);
}
} // namespace

int test::runCrashingChild (int argc, char** argv)
{
    // With no recipe given, the child dies of a raised SIGSEGV.
    const juce::String how (argc > 2 ? argv[2] : "raise-segv");

    if (argc > 3 && std::strcmp (argv[3], hostHandlerArgument) == 0)
        installHostHandler (how == "abort" ? SIGABRT : (how == "raise-fpe" ? SIGFPE : SIGSEGV));

    // The processor is built inside a framework initialiser, so its crash handler is installed
    // before the crash.
    const juce::ScopedJuceInitialiser_GUI juce;
    const ZorTaveloAudioProcessor processor;
    crash (how);
}

int test::crashChildWithHome (const juce::File& home, const CrashRecipe& recipe)
{
    // readlink writes no terminating zero; the zeroed buffer and the size minus one leave one at
    // the end.
    char self[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return -1;

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::execl (self, self, crashChildArgument, recipe.how, recipe.hostHandler ? hostHandlerArgument : "",
                 static_cast<char*> (nullptr));
        ::_exit (127);
    }

    // The raw status is returned, for the caller to read with WIFSIGNALED, WTERMSIG or
    // WEXITSTATUS.
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}
