#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

// libFuzzer's entry points; a fuzzer defines the second and may define the first.
//
// libFuzzer installs its signal handlers after LLVMFuzzerInitialize, and only for signals that have no
// handler yet. So anything that installs handlers of its own (a processor's crash log) is made in the
// first LLVMFuzzerTestOneInput, never in LLVMFuzzerInitialize: it then finds libFuzzer's handlers and
// hands every fault on to them, and libFuzzer reports it and saves the input.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzz
{
// Set when the process exits. The framework is never shut down (see startJuce), so its checks at
// exit complain about singletons still alive; that is no finding and is not printed.
inline std::atomic<bool> exiting { false };

// Starts the framework's GUI side once per process (components need it) and makes a failed jassert
// abort, so that libFuzzer reports it like a crash. The framework stays up until the process ends:
// shutting it down from a static destructor would run after some of its own statics are gone.
inline void startJuce()
{
    struct AbortingLogger : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (exiting)
                return;

            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            if (message.startsWith ("JUCE Assertion failure"))
                std::abort();
        }
    };

    struct Environment
    {
        Environment()
        {
            juce::Logger::setCurrentLogger (&logger);
            std::atexit ([] { exiting = true; });
        }

        juce::ScopedJuceInitialiser_GUI initialiser;
        AbortingLogger logger;
    };

    static const auto* environment = new Environment();
    juce::ignoreUnused (environment);
}

// The plug-in a fuzzer drives, made on the first input (after libFuzzer's signal handlers, see above) and
// never destroyed: a plug-in library it loaded stays loaded until the process ends.
template <typename Plugin>
Plugin& madeOnFirstInput()
{
    static auto* const instance = new Plugin();
    return *instance;
}

// With ZT_FUZZ_MARKERS set, an input that names a way of failing fails that way: the check that every
// way a fuzzer can stop leaves libFuzzer's report and the input (tests/fuzz/check_reports.sh). A fuzzer
// calls it once what it tests exists, so that the processor's crash log handlers are in place. Without
// it, which is how fuzzing runs, the markers are ordinary inputs.
inline void failOnMarker (const std::uint8_t* data, std::size_t size)
{
    static const bool enabled = std::getenv ("ZT_FUZZ_MARKERS") != nullptr;
    if (! enabled)
        return;

    const std::string_view input (reinterpret_cast<const char*> (data), size);
    if (input == "zt-marker:assert")
        jassertfalse;
    else if (input == "zt-marker:abort")
        std::abort();
    else if (input == "zt-marker:trap")
        __builtin_trap();
    else if (input == "zt-marker:segv")
        std::raise (SIGSEGV);
    else if (input == "zt-marker:overflow")
    {
        const auto bytes = std::make_unique<char[]> (size);
        std::memcpy (bytes.get(), data, size + 1);
    }
    else if (input == "zt-marker:hang")
        for (volatile bool forever = true; forever;)
            ;
}
} // namespace fuzz
