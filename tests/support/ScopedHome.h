#pragma once

#include "platform/AppDataFolder.h"
#include "platform/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test
{
// Points HOME at a fresh empty folder for the lifetime of the object, so that the settings file and
// the crash log start from nothing. XDG_CONFIG_HOME is cleared meanwhile: the program's folder is then
// inside the new home, never the user's real one.
class ScopedHome
{
public:
    ScopedHome()
        : previous (valueOf ("HOME"))
        , previousConfig (valueOf ("XDG_CONFIG_HOME"))
        , home (juce::File::createTempFile ("zt-home"))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        if (previousConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File settingsFolder() const { return AppDataFolder::get(); }
    juce::File settingsFile() const { return SettingsStore::getFile(); }

private:
    static juce::String valueOf (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? value : "";
    }

    const juce::String previous, previousConfig;
    const juce::File home;
};
} // namespace test
