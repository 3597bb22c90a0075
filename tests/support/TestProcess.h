#pragma once

#include <juce_core/juce_core.h>

// Process-level helpers of the test program: a child mode that builds a
// processor (which installs the crash handler) and then crashes.
namespace test
{
inline constexpr const char* crashChildArgument = "--crash-child";

// The exit code of the crash handler that a crashing child installs as its host's own.
inline constexpr int hostHandlerExitCode = 42;

// How a crashing child crashes, and whether it first installs crash handling of its own, as a host
// does, for the signal it dies of.
struct CrashRecipe
{
    const char* how = "raise-segv"; // "raise-segv", "null-write", "abort" or "raise-fpe"
    bool hostHandler = false;
};

// The child's main; argv[1] is crashChildArgument, then the recipe.
int runCrashingChild (int argc, char** argv);

// Runs this test program as a crashing child with HOME set to `home`; returns the child's wait status.
int crashChildWithHome (const juce::File& home, const CrashRecipe& recipe = {});
} // namespace test
