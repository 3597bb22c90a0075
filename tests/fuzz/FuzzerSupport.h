#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points; a fuzzer defines the second and may define the first.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzz
{
// Starts the framework's GUI side once per process (components need it) and makes a failed jassert
// abort, so that libFuzzer reports it like a crash.
inline void startJuce()
{
    struct AbortingLogger : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            if (message.startsWith ("JUCE Assertion failure"))
                std::abort();
        }
    };

    struct Environment
    {
        Environment() { juce::Logger::setCurrentLogger (&logger); }
        ~Environment() { juce::Logger::setCurrentLogger (nullptr); }

        juce::ScopedJuceInitialiser_GUI initialiser;
        AbortingLogger logger;
    };

    static Environment environment;
}
} // namespace fuzz
