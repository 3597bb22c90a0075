#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace test
{
// The plug-in every built bundle must hold.
inline constexpr auto builtPluginName = "Zor Tavelo";
inline constexpr auto builtPluginMaker = "Brelvanox";

struct Bundle
{
    const char* formatName;
    const char* path;
    // What the format knows the plug-in by: the bundle's path for VST3, the plug-in's URI for LV2.
    const char* identifier;
};

// The built bundle's path, unless the environment variable of the same name gives another: the package
// test loads the installed bundles from the system's folders.
inline const char* bundlePath (const char* variable, const char* built)
{
    const char* given = std::getenv (variable);
    return given != nullptr && *given != '\0' ? given : built;
}

inline Bundle vst3Bundle()
{
    const auto* path = bundlePath ("ZT_VST3_BUNDLE", ZT_VST3_BUNDLE);
    return { "VST3", path, path };
}

inline Bundle lv2Bundle()
{
    return { "LV2", bundlePath ("ZT_LV2_BUNDLE", ZT_LV2_BUNDLE), ZT_LV2_URI };
}

// The built plug-in's description in the bundle's format, selected by its identifier, name and maker among
// everything the format sees: the framework's LV2 host also lists every plug-in on the system's LV2 path.
// Fails the current test, saying what was found instead, and returns nothing when it is not there.
inline std::optional<juce::PluginDescription> findBuiltPlugin (juce::AudioPluginFormatManager& formats,
                                                               const Bundle& bundle)
{
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == bundle.formatName)
            format = candidate;
    if (format == nullptr)
    {
        ADD_FAILURE() << "the host has no " << bundle.formatName << " format";
        return std::nullopt;
    }

    if (juce::String (bundle.formatName) == "LV2")
    {
        // The framework's LV2 host finds bundles only by searching their folder.
        const auto folder = juce::File (bundle.path).getParentDirectory().getFullPathName();
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (folder), false);
        if (! found.contains (bundle.identifier))
        {
            ADD_FAILURE() << bundle.identifier << " is not among the LV2 plug-ins found from " << folder
                          << ": " << found.joinIntoString (", ");
            return std::nullopt;
        }
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, bundle.identifier);
    juce::StringArray seen;
    for (const auto* type : types)
    {
        if (type->fileOrIdentifier == bundle.identifier && type->name == builtPluginName &&
            type->manufacturerName == builtPluginMaker)
            return *type;
        seen.add (type->manufacturerName + " " + type->name + " (" + type->fileOrIdentifier + ")");
    }

    ADD_FAILURE() << bundle.formatName << " " << bundle.identifier << " holds no " << builtPluginMaker << " "
                  << builtPluginName << ", only: " << seen.joinIntoString (", ");
    return std::nullopt;
}
} // namespace test
