#pragma once

#include <juce_core/juce_core.h>

// Appends a record to "CrashLog.txt" in the program's application-data folder when the process dies
// of a fault, then hands the fault on to whatever handled it before, so the process ends exactly as it
// would have without us. The file is for the user to send to support; the program never reads it.
//
// Everything that needs memory or locks is done when the handlers are installed, which writes nothing:
// the handlers themselves only format into fixed buffers and, for a record, make the log's folders and
// open the file relative to a folder opened then.
namespace CrashLog
{
// Which faults get a record.
enum class Coverage
{
    // Faults in this library's own code, or with it on the faulting thread's stack: for a plug-in,
    // which lives in a host's process.
    ownCode,
    // Every fault: for the stand-alone app, whose process is ours.
    wholeProcess,
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGSYS on the first call,
// keeping the handlers found then. Each call needs a matching release(). Whole-process coverage,
// once asked for, stays until the handlers are removed.
void acquire (Coverage coverage);

// After the last matching release, puts back the handlers found by the first acquire() (where no one
// has replaced ours since) and closes the log file.
void release();

juce::File getLogFile();
} // namespace CrashLog
