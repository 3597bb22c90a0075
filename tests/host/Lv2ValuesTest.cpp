// Loads the built LV2 bundle as hosts outside the framework do, through lilv and the plain LV2
// interfaces, and checks which parameter values such a host hears from the plug-in: after inserting it,
// and after restoring a saved state into a fresh instance.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t atomBufferBytes = 64 * 1024;
constexpr int numParameters = 23;

// The host's URID map: a number for every URI, in order of first use.
class UridMap
{
public:
    UridMap()
    {
        mapData.handle = this;
        mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
        { return static_cast<UridMap*> (handle)->map (uri); };
        unmapData.handle = this;
        unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char*
        {
            const auto& uris = static_cast<UridMap*> (handle)->uris;
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
        };
    }

    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    std::string unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : ""; }

    LV2_URID_Map mapData {};
    LV2_URID_Unmap unmapData {};

private:
    std::vector<std::string> uris;
};

// The lilv world with the built bundle loaded, and the plug-in's parameters as its files declare them.
class Bundle
{
public:
    Bundle()
        : world (lilv_world_new())
    {
        auto* bundleUri = lilv_new_file_uri (world, nullptr, (std::string (ZT_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        auto* pluginUri = lilv_new_uri (world, ZT_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);

        auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
        auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
        auto* label = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
        // Asking the plug-in (not the world) loads its data files.
        auto* properties = plugin != nullptr ? lilv_plugin_get_value (plugin, writable) : nullptr;
        LILV_FOREACH (nodes, i, properties)
        {
            const auto* property = lilv_nodes_get (properties, i);
            auto* value = lilv_world_get (world, property, defaultValue, nullptr);
            auto* name = lilv_world_get (world, property, label, nullptr);
            parameters.push_back ({ lilv_node_as_uri (property),
                                    name != nullptr ? lilv_node_as_string (name) : "",
                                    value != nullptr ? lilv_node_as_float (value) : -1.0f });
            lilv_node_free (value);
            lilv_node_free (name);
        }
        for (auto* node : { pluginUri, writable, defaultValue, label })
            lilv_node_free (node);
        lilv_nodes_free (properties);
    }

    ~Bundle() { lilv_world_free (world); }

    struct Parameter
    {
        std::string uri, name;
        float defaultValue;
    };

    LilvWorld* const world;
    const LilvPlugin* plugin = nullptr;
    std::vector<Parameter> parameters;
};

// One running instance: ports connected, patch:Set messages sent in, and the values the plug-in reports
// through patch:Set messages on its output collected by property.
class Instance
{
public:
    Instance (Bundle& bundle, UridMap& uridMap, double sampleRate, int blockSize)
        : urids (uridMap)
        , maxBlock (blockSize)
    {
        options = { { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &minBlock },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        featureList = { { { LV2_URID__map, &urids.mapData },
                          { LV2_URID__unmap, &urids.unmapData },
                          { LV2_OPTIONS__options, options.data() },
                          { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        for (auto& feature : featureList)
            features.push_back (&feature);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (bundle.plugin, sampleRate, features.data());
        if (instance != nullptr)
            connectPorts (bundle, blockSize);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool isValid() const { return instance != nullptr; }

    // Queues a patch:Set for the next run, as a host sends a parameter change.
    void set (const std::string& property, float value) { pending.emplace_back (property, value); }

    void run()
    {
        writeInput();
        auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputAtoms.data());
        output->atom.size = atomBufferBytes - sizeof (LV2_Atom);
        output->atom.type = urids.map (LV2_ATOM__Chunk);

        lilv_instance_run (instance, static_cast<uint32_t> (maxBlock));
        readOutput (*output);
    }

    // Runs blocks until the plug-in has reported `expected` (property, value) pairs, or a generous time
    // has passed: its reports may wait for its message thread.
    bool runUntilHeard (const std::map<std::string, float>& expected)
    {
        return test::pollUntil (
            [&]
            {
                run();
                return hasHeard (expected);
            },
            20000);
    }

    bool hasHeard (const std::map<std::string, float>& expected) const
    {
        for (const auto& [property, value] : expected)
        {
            const auto found = heard.find (property);
            if (found == heard.end() || std::abs (found->second - value) > 1.0e-5f)
                return false;
        }
        return true;
    }

    LilvInstance* instance = nullptr;
    std::vector<const LV2_Feature*> features;
    std::map<std::string, float> heard;

private:
    void connectPorts (Bundle& bundle, int blockSize)
    {
        auto* audio = lilv_new_uri (bundle.world, LV2_CORE__AudioPort);
        auto* atom = lilv_new_uri (bundle.world, LV2_ATOM__AtomPort);
        auto* input = lilv_new_uri (bundle.world, LV2_CORE__InputPort);
        auto* enabled = lilv_new_uri (bundle.world, LV2_CORE__enabled);

        const auto numPorts = lilv_plugin_get_num_ports (bundle.plugin);
        controls.resize (numPorts, 0.0f);
        audioBuffers.resize (numPorts);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (bundle.plugin, index);
            void* data = &controls[index];
            if (lilv_port_is_a (bundle.plugin, port, audio))
            {
                audioBuffers[index].assign (static_cast<size_t> (blockSize), 0.0f);
                data = audioBuffers[index].data();
            }
            else if (lilv_port_is_a (bundle.plugin, port, atom))
            {
                data = lilv_port_is_a (bundle.plugin, port, input) ? inputAtoms.data() : outputAtoms.data();
            }
            else if (lilv_port_has_property (bundle.plugin, port, enabled))
            {
                controls[index] = 1.0f;
            }
            lilv_instance_connect_port (instance, index, data);
        }
        for (auto* node : { audio, atom, input, enabled })
            lilv_node_free (node);

        lilv_instance_activate (instance);
    }

    void writeInput()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapData);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputAtoms.data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [property, value] : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();
    }

    void readOutput (const LV2_Atom_Sequence& output)
    {
        const auto patchSet = urids.map (LV2_PATCH__Set);
        const auto floatType = urids.map (LV2_ATOM__Float);
        LV2_ATOM_SEQUENCE_FOREACH (&output, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (event->body.type != urids.map (LV2_ATOM__Object) || object->body.otype != patchSet)
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property,
                                 urids.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && value->type == floatType)
                heard[urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)] =
                    reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    UridMap& urids;
    int32_t maxBlock;
    int32_t minBlock = 0;
    std::array<LV2_Options_Option, 3> options {};
    std::array<LV2_Feature, 4> featureList {};
    std::vector<float> controls;
    std::vector<std::vector<float>> audioBuffers;
    alignas (8) std::array<uint8_t, atomBufferBytes> inputAtoms {};
    alignas (8) std::array<uint8_t, atomBufferBytes> outputAtoms {};
    std::vector<std::pair<std::string, float>> pending;
};

std::string describe (const std::map<std::string, float>& expected, const std::map<std::string, float>& heard)
{
    std::string text;
    for (const auto& [property, value] : expected)
    {
        const auto found = heard.find (property);
        text += property + ": expected " + std::to_string (value) + ", heard " +
                (found == heard.end() ? std::string ("nothing") : std::to_string (found->second)) + "\n";
    }
    return text;
}

// The bundle, loaded once per test, and the host's URID map shared by its instances.
class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (bundle.plugin, nullptr) << ZT_LV2_URI << " is not in " << ZT_LV2_BUNDLE;
        ASSERT_EQ (bundle.parameters.size(), static_cast<size_t> (numParameters));
    }

    std::map<std::string, float> declaredDefaults() const
    {
        std::map<std::string, float> defaults;
        for (const auto& parameter : bundle.parameters)
            defaults[parameter.uri] = parameter.defaultValue;
        return defaults;
    }

    UridMap urids;
    Bundle bundle;
};

// Right after insert the host hears every parameter's value: the factory settings, which are also what
// the bundle declares as defaults. Both with the configuration the plug-in starts with and another.
TEST_F (Lv2Host, HearsTheFactoryValuesAfterInsert)
{
    const auto defaults = declaredDefaults();

    for (const auto& [sampleRate, blockSize] : { std::pair { 44100.0, 256 }, std::pair { 48000.0, 512 } })
    {
        SCOPED_TRACE (std::to_string (sampleRate) + " Hz");
        Instance instance (bundle, urids, sampleRate, blockSize);
        ASSERT_TRUE (instance.isValid());
        EXPECT_TRUE (instance.runUntilHeard (defaults)) << describe (defaults, instance.heard);
    }
}

// A state saved from one instance and restored into a fresh one: the host hears the restored values.
TEST_F (Lv2Host, HearsTheRestoredValuesAfterAStateIsLoaded)
{
    std::map<std::string, float> chosen;
    for (size_t i = 0; i < bundle.parameters.size(); ++i)
    {
        const auto& parameter = bundle.parameters[i];
        // Switches and types on their steps, the rest distinct and away from the defaults.
        const bool stepped = parameter.name.find ("Active") != std::string::npos ||
                             parameter.name.find ("Type") != std::string::npos;
        chosen[parameter.uri] =
            stepped ? (parameter.defaultValue > 0.0f ? 0.0f : 0.5f) : 0.3f + 0.01f * float (i);
    }

    LilvState* state = nullptr;
    {
        Instance first (bundle, urids, 48000.0, 512);
        ASSERT_TRUE (first.isValid());
        for (const auto& [property, value] : chosen)
            first.set (property, value);
        first.run();
        // The plug-in keeps all of its state in its own property; no port values are saved.
        const auto noPortValue = [] (const char*, void*, uint32_t* size, uint32_t* type) -> const void*
        {
            *size = 0;
            *type = 0;
            return nullptr;
        };
        state = lilv_state_new_from_instance (
            bundle.plugin, first.instance, &urids.mapData, nullptr, nullptr, nullptr, nullptr, noPortValue,
            nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, first.features.data());
    }
    ASSERT_NE (state, nullptr);

    Instance second (bundle, urids, 48000.0, 512);
    ASSERT_TRUE (second.isValid());
    ASSERT_TRUE (second.runUntilHeard (declaredDefaults())) << describe (declaredDefaults(), second.heard);
    lilv_state_restore (state, second.instance, nullptr, nullptr, 0, second.features.data());
    second.heard.clear();
    EXPECT_TRUE (second.runUntilHeard (chosen)) << describe (chosen, second.heard);

    lilv_state_free (state);
}
} // namespace
