// The LV2 instance driven through its own interface, as a host's threads drive it: a state restored on
// one thread while run() runs on another, and states it cannot read.
#include "lv2/Lv2Plugin.h"

#include "support/UridMap.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 256;

using test::UridMap;

// What a host keeps of a saved state: the value stored under the plug-in's key, and its type.
struct SavedValue
{
    std::string bytes;
    LV2_URID type = 0;
};

// An instance with every port connected to buffers of its own, the controls at their defaults.
class Instance
{
public:
    explicit Instance (UridMap& map)
        : urids (map)
        , stateKey (map.map ((std::string (JucePlugin_LV2URI) + ":StateString").c_str()))
        , plugin (48000.0, blockSize, map.mapFeature)
    {
        for (std::uint32_t port = 0; port < Lv2Ports::count; ++port)
            plugin.connect (port, bufferFor (port));
        plugin.activate();
    }

    void setControl (int parameterIndex, float value)
    {
        controls[static_cast<size_t> (parameterIndex)] = value;
    }

    void run (float level)
    {
        for (auto& channel : inputs)
            std::fill (channel.begin(), channel.end(), level);
        plugin.run (blockSize);
    }

    bool outputIsFinite() const
    {
        for (const auto& channel : outputs)
            for (const float sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    SavedValue save()
    {
        SavedValue saved;
        const auto store = [] (LV2_State_Handle handle, std::uint32_t, const void* value, size_t size,
                               std::uint32_t type, std::uint32_t)
        {
            auto& into = *static_cast<SavedValue*> (handle);
            into.bytes.assign (static_cast<const char*> (value), size);
            into.type = type;
            return LV2_STATE_SUCCESS;
        };
        EXPECT_EQ (plugin.save (store, &saved), LV2_STATE_SUCCESS);
        return saved;
    }

    // Restores what a host kept under `key`.
    LV2_State_Status restore (const SavedValue& saved, LV2_URID key)
    {
        struct Kept
        {
            const SavedValue& value;
            LV2_URID key;
        } kept { saved, key };
        const auto retrieve = [] (LV2_State_Handle handle, std::uint32_t wanted, size_t* size,
                                  std::uint32_t* type, std::uint32_t* flags) -> const void*
        {
            const auto& from = *static_cast<const Kept*> (handle);
            if (wanted != from.key)
                return nullptr;
            *size = from.value.bytes.size();
            *type = from.value.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return from.value.bytes.data();
        };
        return plugin.restore (retrieve, &kept);
    }

    LV2_State_Status restore (const SavedValue& saved) { return restore (saved, stateKey); }

    UridMap& urids;
    const LV2_URID stateKey;

private:
    void* bufferFor (std::uint32_t port)
    {
        if (port < Lv2Ports::numAudioInputs)
            return inputs[port].data();
        if (port < Lv2Ports::firstParameter)
            return outputs[port - Lv2Ports::numAudioInputs].data();
        if (port < Lv2Ports::enabled)
        {
            const int index = static_cast<int> (port - Lv2Ports::firstParameter);
            controls[static_cast<size_t> (index)] = Lv2Ports::defaultValue (index);
            return &controls[static_cast<size_t> (index)];
        }
        if (port == Lv2Ports::enabled)
            return &enabled;
        return &meters[port - Lv2Ports::firstMeter];
    }

    std::array<std::vector<float>, 2> inputs { std::vector<float> (blockSize),
                                               std::vector<float> (blockSize) };
    std::array<std::vector<float>, 2> outputs { std::vector<float> (blockSize),
                                                std::vector<float> (blockSize) };
    std::array<float, ParameterIndex::count> controls {};
    float enabled = 1.0f;
    std::array<float, Lv2Ports::meterPorts.size()> meters {};
    Lv2Plugin plugin;
};

// A saved state with band 2 raised and the EQ on, set through the ports as a host would.
SavedValue raisedBand2 (UridMap& map)
{
    Instance instance (map);
    instance.setControl (ParameterIndex::masterActive, 1.0f);
    instance.setControl (ParameterIndex::firstBandActive + 1, 1.0f);
    instance.setControl (ParameterIndex::firstBandGain + 1, 12.0f);
    instance.run (0.0f);
    return instance.save();
}
} // namespace

// A host may restore a state on its own thread while its audio thread runs the plug-in (as Ardour does):
// every restore lands whole, nothing the audio thread uses is torn, and the output stays finite.
TEST (Lv2Plugin, RestoresWhileTheAudioThreadRuns)
{
    UridMap map;
    const auto raised = raisedBand2 (map);
    const auto factory = Instance (map).save();
    ASSERT_NE (raised.bytes, factory.bytes);

    Instance instance (map);
    std::atomic<bool> running { true }, finite { true };
    std::thread audio (
        [&]
        {
            for (int block = 0; running; ++block)
            {
                instance.run (block % 2 == 0 ? 0.5f : -0.5f);
                if (! instance.outputIsFinite())
                    finite = false;
            }
        });

    for (int round = 0; round < 200; ++round)
        ASSERT_EQ (instance.restore (round % 2 == 0 ? raised : factory), LV2_STATE_SUCCESS);
    ASSERT_EQ (instance.restore (raised), LV2_STATE_SUCCESS);
    running = false;
    audio.join();

    EXPECT_TRUE (finite);
    EXPECT_EQ (instance.save().bytes, raised.bytes);
}

// A state the plug-in cannot read is refused with the reason, and the plug-in keeps what it holds.
TEST (Lv2Plugin, KeepsItsStateWhenARestoreCannotBeRead)
{
    UridMap map;
    const auto raised = raisedBand2 (map);
    const auto atomString = map.map (LV2_ATOM__String);

    const struct
    {
        const char* what;
        SavedValue value;
        bool underOtherKey;
        LV2_State_Status expected;
    } cases[] = {
        { "nothing under the key", raised, true, LV2_STATE_ERR_NO_PROPERTY },
        { "not a string", { raised.bytes, map.map (LV2_ATOM__Chunk) }, false, LV2_STATE_ERR_BAD_TYPE },
        { "a negative size", { std::string ("-1.AAAA", 8), atomString }, false, LV2_STATE_ERR_UNKNOWN },
        { "a size the text cannot hold",
          { std::string ("4000.AAAA", 10), atomString },
          false,
          LV2_STATE_ERR_UNKNOWN },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance (map);
        ASSERT_EQ (instance.restore (raised), LV2_STATE_SUCCESS);
        EXPECT_EQ (instance.restore (c.value, c.underOtherKey ? map.map ("urn:other") : instance.stateKey),
                   c.expected);
        instance.run (0.5f);
        EXPECT_TRUE (instance.outputIsFinite());
        EXPECT_EQ (instance.save().bytes, raised.bytes);
    }
}
