#pragma once

#include <juce_core/juce_core.h>

// The folder of the program's own files, the settings and the crash log: "Brelvanox/ZorTavelo" in the
// user's application-data folder (on Linux "~/.config", or where XDG_CONFIG_HOME says). It is looked up
// on every call, so it follows a change of HOME.
namespace AppDataFolder
{
juce::File get();
} // namespace AppDataFolder
