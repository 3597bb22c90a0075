#pragma once

#include <juce_core/juce_core.h>

// Process-level helpers of the test program: its private home folder, and a child mode that installs
// the plug-in's crash handler and then crashes.
namespace test
{
inline constexpr const char* crashChildArgument = "--crash-child";

// Points HOME at a new temporary folder for the rest of the run.
void useTemporaryHome();

// The child's main: builds a processor (which installs the crash handler) and raises SIGSEGV.
int runCrashingChild();

// Runs this test program as a crashing child with HOME set to `home`; returns when the child has ended.
void crashChildWithHome (const juce::File& home);
} // namespace test
