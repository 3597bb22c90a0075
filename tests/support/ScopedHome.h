#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test
{
// Points HOME at a fresh empty folder for the lifetime of the object, so that the settings file and
// the crash log start from nothing.
class ScopedHome
{
public:
    ScopedHome()
        : previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
        , home (juce::File::createTempFile ("zt-home"))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File settingsFolder() const { return home.getChildFile (".config/Brelvanox/ZorTavelo"); }
    juce::File settingsFile() const { return settingsFolder().getChildFile ("Settings.xml"); }

private:
    const juce::String previous;
    const juce::File home;
};
} // namespace test
