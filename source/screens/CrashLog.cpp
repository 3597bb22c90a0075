/*
 * Records why and where the process died. install() registers handleCrash with the framework. On a
 * fatal fault, handleCrash builds a record of the time, operating system, stack backtrace and
 * reported fault, then appends it to a fixed file under the user's application-data folder.
 * describeFault turns the framework's untyped fault argument into one line whose form depends on
 * the platform.
 */
#include "CrashLog.h"

#include <csignal>

namespace
{
// On Windows only the address of the exception information is printed; on POSIX the signal's
// number is printed with one of five short names, or unknown for any other signal.
juce::String describeFault (void* platformExceptionInfo)
{
#if JUCE_WINDOWS
    return "Exception information at 0x" +
           juce::String::toHexString ((juce::pointer_sized_int) platformExceptionInfo);
#else
    // On POSIX systems the framework passes the number of the signal that ended the process.
    const auto signalNumber =
        static_cast<int> (reinterpret_cast<juce::pointer_sized_int> (platformExceptionInfo));
    juce::String name;
    switch (signalNumber)
    {
        case SIGSEGV:
            name = "segmentation fault";
            break;
        case SIGBUS:
            name = "bus error";
            break;
        case SIGILL:
            name = "illegal instruction";
            break;
        case SIGFPE:
            name = "arithmetic exception";
            break;
        case SIGABRT:
            name = "abort";
            break;
        default:
            name = "unknown";
            break;
    }
    return "Signal " + juce::String (signalNumber) + " (" + name + ")";
#endif
}
} // namespace

void CrashLog::install()
{
    juce::SystemStats::setApplicationCrashHandler (handleCrash);
}

juce::File CrashLog::getLogFile()
{
    return juce::File (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() + "/" +
        "Brelvanox" + "/" + "ZorTavelo" + "/" + "CrashLog.txt");
}

juce::String CrashLog::composeRecord (void* platformExceptionInfo)
{
    return "Stack trace recorded on " + juce::Time::getCurrentTime().toString (true, true, true, true) +
           "\n" + "Operating system: " + juce::SystemStats::getOperatingSystemName() + "\n\n" +
           juce::SystemStats::getStackBacktrace().trimEnd() + "\n\n" + describeFault (platformExceptionInfo);
}

void CrashLog::handleCrash (void* platformExceptionInfo)
{
    const auto file = getLogFile();
    const auto record = composeRecord (platformExceptionInfo);

    // create() makes any missing folders and an empty file and succeeds on an existing file, so
    // earlier records are kept; appendText then adds this record without a Unicode header, with
    // each line feed written as CR LF.
    if (file.create().wasOk())
        file.appendText (record, false, false, "\r\n");
}
