// The LV2 entry points: the plug-in's and its user interface's descriptors.
#include "lv2/Lv2Turtle.h"
#include "lv2/Lv2Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

namespace
{
// Built once on first use and kept for the whole run, so the c_str pointer that the static UI
// descriptor stores stays valid.
const std::string& userInterfaceUri()
{
    static const std::string uri = Lv2Turtle::userInterfaceUri (JucePlugin_LV2URI);
    return uri;
}

// The handle is the pointer Lv2Plugin::create returned to the host through instantiate.
Lv2Plugin& pluginOf (LV2_Handle instance)
{
    return *static_cast<Lv2Plugin*> (instance);
}

Lv2Ui& userInterfaceOf (LV2UI_Handle handle)
{
    return *static_cast<Lv2Ui*> (handle);
}

// Save and restore go to the instance, ignoring the flags and features the host passes. Null for
// any other URI tells the host the extension is not there.
const void* pluginExtension (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).save (store, handle); },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).restore (retrieve, handle); },
    };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// Idle calls and the options get and set calls go to the user interface instance; other URIs get
// null.
const void* userInterfaceExtension (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle)
                                             { return userInterfaceOf (handle).idle(); } };
    static const LV2_Options_Interface options {
        [] (LV2_Handle handle, LV2_Options_Option* list)
        { return userInterfaceOf (handle).getOptions (list); },
        [] (LV2_Handle handle, const LV2_Options_Option* list)
        { return userInterfaceOf (handle).setOptions (list); },
    };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return nullptr;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    // The fields follow LV2_Descriptor's order: URI, instantiate (the bundle path unused),
    // connect_port, activate, run, an empty deactivate, cleanup (which deletes the instance), and
    // extension_data.
    static const LV2_Descriptor descriptor {
        JucePlugin_LV2URI,
        [] (const LV2_Descriptor*, double sampleRate, const char*,
            const LV2_Feature* const* features) -> LV2_Handle
        { return Lv2Plugin::create (sampleRate, features); },
        [] (LV2_Handle instance, std::uint32_t port, void* data)
        { pluginOf (instance).connect (port, data); },
        [] (LV2_Handle instance) { pluginOf (instance).activate(); },
        [] (LV2_Handle instance, std::uint32_t numSamples) { pluginOf (instance).run (numSamples); },
        [] (LV2_Handle) {},
        [] (LV2_Handle instance) { delete &pluginOf (instance); },
        pluginExtension,
    };
    // Only index 0 gives a descriptor, so the host finds one plug-in here.
    return index == 0 ? &descriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    // The fields follow LV2UI_Descriptor: URI, instantiate, cleanup, port_event and
    // extension_data.
    static const LV2UI_Descriptor descriptor {
        userInterfaceUri().c_str(),
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
            LV2UI_Controller controller, LV2UI_Widget* widget,
            const LV2_Feature* const* features) -> LV2UI_Handle
        { return Lv2Ui::create (write, controller, widget, features); },
        [] (LV2UI_Handle handle)
        {
            // Makes the calling thread the framework's message thread before the user interface is
            // destroyed on it, as the framework's components expect that thread.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            delete &userInterfaceOf (handle);
        },
        [] (LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
            const void* buffer) { userInterfaceOf (handle).portEvent (port, size, format, buffer); },
        userInterfaceExtension,
    };
    return index == 0 ? &descriptor : nullptr;
}
