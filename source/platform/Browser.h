#pragma once

#include <juce_core/juce_core.h>

// Opens a web address in the desktop's browser (xdg-open). The plug-in lives in its host's process, so
// this never forks it: a fork copies the host's memory map while its threads' page faults wait, and every
// page the host's audio thread writes next faults once more. The address reaches xdg-open as one
// argument, never through a shell's parsing.
namespace Browser
{
// Whether the opener could be started (what the browser then does is the desktop's business).
bool open (const juce::String& address);
} // namespace Browser
