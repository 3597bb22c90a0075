#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test
{
// Points HOME at a fresh empty folder for the lifetime of the object, so that whatever a program keeps
// there (settings, crash log) starts from nothing. XDG_CONFIG_HOME is cleared meanwhile: the program's
// folder is then inside the new home, never the user's real one. Needs nothing of the plug-in's code,
// so a host program that only loads the built bundles uses it too.
class FreshHome
{
public:
    FreshHome()
        : previous (valueOf ("HOME"))
        , previousConfig (valueOf ("XDG_CONFIG_HOME"))
        , home (juce::File::createTempFile ("zt-home"))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~FreshHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        if (previousConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    FreshHome (const FreshHome&) = delete;
    FreshHome& operator= (const FreshHome&) = delete;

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
