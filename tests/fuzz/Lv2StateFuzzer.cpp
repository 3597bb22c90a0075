#include "FuzzerSupport.h"
#include "support/LilvBundle.h"
#include "support/UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Any bytes as the plug-in's state in a host's saved LV2 state, restored through the built LV2 bundle as
// lilv hosts restore it (the state interface's restore, the framework's key and string type, the bytes in
// the framework's base64 form; an input that begins with "text:" is the state text itself, as a damaged
// or hand-edited session holds it): the LV2 client and the plug-in must neither crash, hang nor leak,
// and the plug-in must produce finite audio afterwards. Built in this tree, the bundle is
// instrumented like the fuzzer.
namespace
{
constexpr int blockSize = 256;
constexpr std::size_t atomBufferBytes = 64 * 1024;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "LV2 fuzzer: %s\n", what);
    std::abort();
}

using test::UridMap;

// The built plug-in, instantiated with every port connected and activated; made once.
struct Plugin
{
    Plugin()
    {
        plugin = test::loadLv2Plugin (world, ZT_LV2_BUNDLE, ZT_LV2_URI);
        if (plugin == nullptr)
            fail ("the built bundle holds no plug-in of the expected URI");

        options = { { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &minBlock },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        featureList = { { { LV2_URID__map, &urids.mapFeature },
                          { LV2_OPTIONS__options, options.data() },
                          { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        for (auto& feature : featureList)
            features.push_back (&feature);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, 48000.0, features.data());
        if (instance == nullptr)
            fail ("cannot instantiate");
        state = static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (state == nullptr)
            fail ("no state interface");
        connectPorts();
        lilv_instance_activate (instance);
    }

    void connectPorts()
    {
        auto* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* input = lilv_new_uri (world, LV2_CORE__InputPort);
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.resize (numPorts, 0.0f);
        audioBuffers.resize (numPorts);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            void* data = &controls[index];
            if (lilv_port_is_a (plugin, port, audio))
            {
                audioBuffers[index].resize (blockSize);
                data = audioBuffers[index].data();
                if (! lilv_port_is_a (plugin, port, input))
                    outputs.push_back (index);
            }
            else if (lilv_port_is_a (plugin, port, atom))
                data = lilv_port_is_a (plugin, port, input) ? inputAtoms.data() : outputAtoms.data();
            lilv_instance_connect_port (instance, index, data);
        }
        for (auto* node : { audio, atom, input })
            lilv_node_free (node);
    }

    // Restores the plug-in's state from `text`, as a host hands over what the plug-in stored.
    void restore (const std::string& text)
    {
        struct Stored
        {
            LV2_URID key, type;
            const std::string& text;
        } stored { urids.map ((std::string (ZT_LV2_URI) + ":StateString").c_str()),
                   urids.map (LV2_ATOM__String), text };

        const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags) -> const void*
        {
            const auto& found = *static_cast<const Stored*> (handle);
            if (key != found.key)
                return nullptr;
            *size = found.text.size() + 1;
            *type = found.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found.text.c_str();
        };
        state->restore (lilv_instance_get_handle (instance), retrieve, &stored, 0, features.data());
    }

    // A block of sine through the plug-in; false when anything in its output is not finite.
    bool processesFinitely()
    {
        for (std::size_t index = 0; index < audioBuffers.size(); ++index)
            for (std::size_t i = 0; i < audioBuffers[index].size(); ++i)
                audioBuffers[index][i] = 0.5f * std::sin (0.1f * static_cast<float> (i + index));
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (inputAtoms.data());
        in->atom = { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) };
        in->body = { 0, 0 };
        auto* out = reinterpret_cast<LV2_Atom*> (outputAtoms.data());
        *out = { static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom)), urids.map (LV2_ATOM__Chunk) };

        lilv_instance_run (instance, blockSize);
        for (const auto index : outputs)
            for (const float sample : audioBuffers[index])
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
    int32_t maxBlock = blockSize, minBlock = 0;
    std::array<LV2_Options_Option, 3> options {};
    std::array<LV2_Feature, 3> featureList {};
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audioBuffers;
    std::vector<uint32_t> outputs;
    alignas (8) std::array<uint8_t, atomBufferBytes> inputAtoms {};
    alignas (8) std::array<uint8_t, atomBufferBytes> outputAtoms {};
};

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& lv2 = fuzz::madeOnFirstInput<Plugin>();
    fuzz::failOnMarker (data, size);
    static const std::string textPrefix = "text:";
    const std::string input (reinterpret_cast<const char*> (data), size);
    if (input.rfind (textPrefix, 0) == 0)
        lv2.restore (input.substr (textPrefix.size()));
    else
        lv2.restore (juce::MemoryBlock (data, size).toBase64Encoding().toStdString());
    if (! lv2.processesFinitely())
        fail ("output not finite after a restore");
    return 0;
}
