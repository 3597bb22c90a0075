#include "platform/CrashLog.h"

#include "platform/AppDataFolder.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>

#if JUCE_LINUX
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace
{
constexpr const char* logFileName = "CrashLog.txt";
} // namespace

juce::File CrashLog::getLogFile()
{
    return AppDataFolder::get().getChildFile (logFileName);
}

#if JUCE_LINUX

namespace
{
constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS };
constexpr int numHandledSignals = static_cast<int> (std::size (handledSignals));
constexpr int maxFrames = 128;
constexpr const char* lineBreak = "\r\n";

// Text built inside the signal handler: a fixed buffer, cut short when full, written with write().
class FixedText
{
public:
    void append (const char* text) noexcept
    {
        while (*text != 0 && length < sizeof (buffer))
            buffer[length++] = *text++;
    }

    void appendDecimal (unsigned long value, int minimumDigits = 1) noexcept
    {
        char digits[24];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char> ('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < static_cast<int> (sizeof (digits)));

        while (count < minimumDigits && count < static_cast<int> (sizeof (digits)))
            digits[count++] = '0';

        while (count > 0 && length < sizeof (buffer))
            buffer[length++] = digits[--count];
    }

    void clear() noexcept { length = 0; }

    void writeTo (int file) const noexcept
    {
        size_t written = 0;
        while (written < length)
        {
            const auto result = ::write (file, buffer + written, length - written);
            if (result <= 0)
                return;
            written += static_cast<size_t> (result);
        }
    }

private:
    char buffer[256];
    size_t length = 0;
};

// The addresses one loaded object (our library, or the program) occupies.
struct AddressRange
{
    uintptr_t begin = 0;
    uintptr_t end = 0;

    bool contains (uintptr_t address) const noexcept { return address >= begin && address < end; }
    bool contains (const void* address) const noexcept
    {
        return contains (reinterpret_cast<uintptr_t> (address));
    }
};

// Everything the handler reads. Filled before the handlers go in; only the file descriptors are
// closed again, after the handlers have been removed.
struct HandlerState
{
    struct sigaction previous[numHandledSignals]
    {
    };
    // The log's folder, or the nearest of its parents that existed at installation, and the folders
    // still missing below it ("a/b", or empty): the file and its folders are made only for a record.
    int existingFolder = -1;
    char missingFolders[256] {};
    int framePipe[2] = { -1, -1 };
    AddressRange ownCode;
    long utcOffsetSeconds = 0;
    char operatingSystem[64] {};
    std::atomic<bool> wholeProcess { false };
    std::atomic<bool> recordStarted { false };
};

HandlerState state;
std::mutex installLock;
int numUsers = 0;

void handleSignal (int signalNumber, siginfo_t* info, void* context);

//==============================================================================
const char* describeSignal (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGSEGV:
            return "segmentation fault";
        case SIGBUS:
            return "bus error";
        case SIGILL:
            return "illegal instruction";
        case SIGFPE:
            return "arithmetic exception";
        case SIGABRT:
            return "abort";
        case SIGSYS:
            return "bad system call";
        default:
            return "unknown";
    }
}

// The local time as the framework's Time::toString (date, time, seconds, 24-hour clock) writes it, from
// the clock and the time zone offset found at installation: the time zone functions are not safe here.
void appendLocalTime (FixedText& text) noexcept
{
    static constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long> (now.tv_sec) + state.utcOffsetSeconds;
    const long long secondsPerDay = 86400;
    long long days = seconds / secondsPerDay;
    long long secondOfDay = seconds % secondsPerDay;
    if (secondOfDay < 0)
    {
        secondOfDay += secondsPerDay;
        --days;
    }

    // Civil date from days since 1970-01-01, in 400-year eras starting in March.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    const long long dayOfMonth = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    text.appendDecimal (static_cast<unsigned long> (dayOfMonth));
    text.append (" ");
    text.append (months[month - 1]);
    text.append (" ");
    text.appendDecimal (static_cast<unsigned long> (year));
    text.append (" ");
    text.appendDecimal (static_cast<unsigned long> (secondOfDay / 3600));
    text.append (":");
    text.appendDecimal (static_cast<unsigned long> (secondOfDay / 60 % 60), 2);
    text.append (":");
    text.appendDecimal (static_cast<unsigned long> (secondOfDay % 60), 2);
}

// The frames, one per line as backtrace_symbols_fd gives them, with CR LF line breaks and no line
// break after the last. They pass through a pipe made at installation: both ends are non-blocking, so
// a backtrace too long for the pipe is cut short instead of blocking.
void writeFrames (int logFile, void* const* frames, int numFrames) noexcept
{
    ::backtrace_symbols_fd (frames, numFrames, state.framePipe[1]);

    FixedText text;
    int pendingLineBreaks = 0;
    char chunk[128];

    for (;;)
    {
        const auto length = ::read (state.framePipe[0], chunk, sizeof (chunk));
        if (length <= 0)
            break;

        for (ssize_t i = 0; i < length; ++i)
        {
            if (chunk[i] == '\n')
            {
                ++pendingLineBreaks;
                continue;
            }

            for (; pendingLineBreaks > 0; --pendingLineBreaks)
                text.append (lineBreak);

            const char single[2] = { chunk[i], 0 };
            text.append (single);
        }

        text.writeTo (logFile);
        text.clear();
    }
}

void writeRecord (int logFile, int signalNumber, void* const* frames, int numFrames) noexcept
{
    FixedText header;
    header.append ("Stack trace recorded on ");
    appendLocalTime (header);
    header.append (lineBreak);
    header.append ("Operating system: ");
    header.append (state.operatingSystem);
    header.append (lineBreak);
    header.append (lineBreak);
    header.writeTo (logFile);

    writeFrames (logFile, frames, numFrames);

    FixedText fault;
    fault.append (lineBreak);
    fault.append (lineBreak);
    fault.append ("Signal ");
    fault.appendDecimal (static_cast<unsigned long> (signalNumber));
    fault.append (" (");
    fault.append (describeSignal (signalNumber));
    fault.append (")");
    fault.writeTo (logFile);
}

// Makes the folders still missing and opens the log for appending; -1 when that fails. Only calls
// that are safe in a signal handler.
int openLogFile() noexcept
{
    char path[sizeof (state.missingFolders)];
    std::memcpy (path, state.missingFolders, sizeof (path));
    path[sizeof (path) - 1] = 0;

    int folder = ::fcntl (state.existingFolder, F_DUPFD_CLOEXEC, 0);
    for (char* name = path; folder >= 0 && *name != 0;)
    {
        char* end = name;
        while (*end != 0 && *end != '/')
            ++end;
        const bool last = *end == 0;
        *end = 0;

        ::mkdirat (folder, name, 0755);
        const int inner = ::openat (folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (folder);
        folder = inner;
        name = last ? end : end + 1;
    }

    if (folder < 0)
        return -1;

    const int file = ::openat (folder, logFileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ::close (folder);
    return file;
}

//==============================================================================
const void* instructionPointer (const void* context) noexcept
{
    const auto* machine = &static_cast<const ucontext_t*> (context)->uc_mcontext;
#if defined(__x86_64__)
    return reinterpret_cast<const void*> (machine->gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*> (machine->gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*> (machine->pc);
#else
    juce::ignoreUnused (machine);
    return nullptr;
#endif
}

// Whether the hardware raised the signal at the faulting instruction, which runs again (and faults
// again) when the handler returns.
bool isRepeatableFault (int signalNumber, const siginfo_t* info) noexcept
{
    const bool faultSignal =
        signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGILL || signalNumber == SIGFPE;
    return faultSignal && info->si_code > 0;
}

// A fault is ours when it happened in our code, touched our memory, or has our code on the faulting
// thread's stack (an abort called from our code, say).
bool isOwnFault (int signalNumber, const siginfo_t* info, const void* context, void* const* frames,
                 int numFrames) noexcept
{
    if (state.wholeProcess.load (std::memory_order_relaxed))
        return true;

    if (isRepeatableFault (signalNumber, info) && state.ownCode.contains (info->si_addr))
        return true;

    if (context != nullptr && state.ownCode.contains (instructionPointer (context)))
        return true;

    for (int i = 0; i < numFrames; ++i)
        if (state.ownCode.contains (frames[i]))
            return true;

    return false;
}

// The previous handler is already back in place. A fault of the hardware happens again when this
// handler returns and reaches it with its own details; a signal that was sent is sent again, with the
// same details, and arrives once this handler returns.
void passOn (int signalNumber, siginfo_t* info) noexcept
{
    if (isRepeatableFault (signalNumber, info))
        return;

    sigset_t justThisSignal;
    ::sigemptyset (&justThisSignal);
    ::sigaddset (&justThisSignal, signalNumber);
    ::pthread_sigmask (SIG_BLOCK, &justThisSignal, nullptr);

    if (::syscall (SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall (SYS_gettid), signalNumber, info) != 0)
        ::raise (signalNumber);
}

int slotOf (int signalNumber) noexcept
{
    for (int slot = 0; slot < numHandledSignals; ++slot)
        if (handledSignals[slot] == signalNumber)
            return slot;
    return -1;
}

void handleSignal (int signalNumber, siginfo_t* info, void* context)
{
    const int slot = slotOf (signalNumber);
    if (slot < 0)
        return;

    // From here on the signal goes where it went before us, also when writing the record faults.
    ::sigaction (signalNumber, &state.previous[slot], nullptr);

    void* frames[maxFrames];
    const int numFrames = ::backtrace (frames, maxFrames);

    // The first frames are this handler's own; the interrupted code's follow the signal trampoline.
    int firstInterrupted = 0;
    while (firstInterrupted < numFrames && state.ownCode.contains (frames[firstInterrupted]))
        ++firstInterrupted;

    const auto interrupted = frames + firstInterrupted;
    const int numInterrupted = numFrames - firstInterrupted;

    if (state.existingFolder >= 0 && isOwnFault (signalNumber, info, context, interrupted, numInterrupted) &&
        ! state.recordStarted.exchange (true))
    {
        const int logFile = openLogFile();
        if (logFile >= 0)
        {
            writeRecord (logFile, signalNumber, interrupted, numInterrupted);
            ::close (logFile);
        }
    }

    passOn (signalNumber, info);
}

//==============================================================================
// The address range of the loaded object (library or program) that holds this code.
AddressRange findOwnCode()
{
    struct Search
    {
        uintptr_t address;
        AddressRange found;
    };
    Search search { reinterpret_cast<uintptr_t> (&handleSignal), {} };

    ::dl_iterate_phdr (
        [] (dl_phdr_info* object, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            AddressRange range { UINTPTR_MAX, 0 };
            for (int i = 0; i < object->dlpi_phnum; ++i)
            {
                const auto& header = object->dlpi_phdr[i];
                if (header.p_type != PT_LOAD)
                    continue;
                const uintptr_t start = object->dlpi_addr + header.p_vaddr;
                range.begin = std::min (range.begin, start);
                range.end = std::max (range.end, static_cast<uintptr_t> (start + header.p_memsz));
            }

            if (! range.contains (s.address))
                return 0;
            s.found = range;
            return 1;
        },
        &search);

    return search.found;
}

// Nothing is created here: a process that never crashes leaves no file behind.
void openFiles()
{
    auto folder = CrashLog::getLogFile().getParentDirectory();
    juce::String missing;
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
    {
        missing = folder.getFileName() + (missing.isEmpty() ? "" : "/") + missing;
        folder = folder.getParentDirectory();
    }

    if (missing.getNumBytesAsUTF8() < sizeof (state.missingFolders))
    {
        missing.copyToUTF8 (state.missingFolders, sizeof (state.missingFolders));
        state.existingFolder =
            ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

    if (::pipe2 (state.framePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        state.framePipe[0] = state.framePipe[1] = -1;
}

void closeFiles()
{
    for (auto* descriptor : { &state.existingFolder, &state.framePipe[0], &state.framePipe[1] })
    {
        if (*descriptor >= 0)
            ::close (*descriptor);
        *descriptor = -1;
    }
}

void prepareState()
{
    openFiles();

    // The first backtrace loads the unwinder, which allocates: done here, never in the handler.
    void* warmUp[1];
    ::backtrace (warmUp, 1);

    const auto now = std::time (nullptr);
    std::tm local {};
    state.utcOffsetSeconds = ::localtime_r (&now, &local) != nullptr ? local.tm_gmtoff : 0;

    const auto name = juce::SystemStats::getOperatingSystemName();
    name.copyToUTF8 (state.operatingSystem, sizeof (state.operatingSystem));

    state.ownCode = findOwnCode();
    state.recordStarted = false;
}

void installHandlers()
{
    struct sigaction ours
    {
    };
    ours.sa_sigaction = handleSignal;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    ::sigemptyset (&ours.sa_mask);

    for (int slot = 0; slot < numHandledSignals; ++slot)
        ::sigaction (handledSignals[slot], &ours, &state.previous[slot]);
}

// Puts back the previous handler of each signal that still has ours; one that someone else has
// installed since stays.
void removeHandlers()
{
    for (int slot = 0; slot < numHandledSignals; ++slot)
    {
        struct sigaction current
        {
        };
        ::sigaction (handledSignals[slot], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == handleSignal)
            ::sigaction (handledSignals[slot], &state.previous[slot], nullptr);
    }
}
} // namespace

void CrashLog::acquire (Coverage coverage)
{
    const std::lock_guard<std::mutex> lock (installLock);

    if (coverage == Coverage::wholeProcess)
        state.wholeProcess = true;

    if (numUsers++ > 0)
        return;

    prepareState();
    installHandlers();
}

void CrashLog::release()
{
    const std::lock_guard<std::mutex> lock (installLock);

    if (numUsers == 0 || --numUsers > 0)
        return;

    removeHandlers();
    closeFiles();
    state.wholeProcess = false;
}

#else

void CrashLog::acquire (Coverage) {}

void CrashLog::release() {}

#endif
