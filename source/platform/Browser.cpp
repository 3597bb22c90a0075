#include "platform/Browser.h"

#include <cerrno>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool Browser::open (const juce::String& address)
{
    // posix_spawn starts the child without copying this process's memory map. The shell starts xdg-open
    // in the background and ends at once, so it is reaped here at once and the opener is left to the
    // system; the address is the shell's "$1", which it never parses.
    std::vector<std::string> arguments { "/bin/sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh",
                                         address.toStdString() };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t shell = 0;
    if (posix_spawn (&shell, argv.front(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid (shell, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
