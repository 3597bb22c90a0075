#pragma once

#include <juce_core/juce_core.h>

// Appends a record to "CrashLog.txt" in the user's "Brelvanox/ZorTavelo" folder when the process dies
// of an unhandled fault. The file is for the user to send to support; the program never reads it.
namespace CrashLog
{
// Makes the handler the process-wide crash handler.
void install();

juce::File getLogFile();

// The record for a crash: time, operating system, backtrace and the fault the platform reported.
juce::String composeRecord (void* platformExceptionInfo);

// The handler given to the framework: writes the record and returns, after which the process ends.
void handleCrash (void* platformExceptionInfo);
} // namespace CrashLog
