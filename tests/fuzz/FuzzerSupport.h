#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points; a fuzzer defines the second and may define the first.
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
} // namespace fuzz
