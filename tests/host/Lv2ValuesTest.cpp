// Loads the built LV2 bundle as hosts outside the framework do, through lilv and the plain LV2
// interfaces: the control ports such a host offers (real units, the factory settings as defaults), the
// sound following the ports the host moves, a restored state that ports the host left alone do not undo,
// the meters on their output ports, and a run() that neither allocates nor locks.
#include "support/AllocationCounter.h"
#include "support/LilvBundle.h"
#include "support/UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
thread_local int lockCountingDepth = 0;
thread_local int lockCount = 0;
} // namespace

// Counts the mutexes locked on the calling thread while counting is on, as real-time checkers do.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (lockCountingDepth > 0)
        ++lockCount;
    return next (mutex);
}

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

using test::UridMap;

using Port = test::Lv2Port;

// The lilv world with the built bundle loaded, and the plug-in's ports as its files declare them.
class Bundle
{
public:
    Bundle()
        : world (lilv_world_new())
    {
        plugin = test::loadLv2Plugin (world, ZT_LV2_BUNDLE, ZT_LV2_URI);
        if (plugin != nullptr)
            ports = test::readLv2Ports (world, plugin);
    }

    ~Bundle() { lilv_world_free (world); }

    uint32_t indexOf (const std::string& symbol) const
    {
        for (uint32_t i = 0; i < ports.size(); ++i)
            if (ports[i].symbol == symbol)
                return i;
        ADD_FAILURE() << "no port " << symbol;
        return 0;
    }

    LilvWorld* const world;
    const LilvPlugin* plugin = nullptr;
    std::vector<Port> ports;
};

// One running instance: every port connected, the control inputs at their declared defaults (the
// bypass on "enabled"), as a host that has just inserted the plug-in.
class Instance
{
public:
    Instance (Bundle& bundleToUse, UridMap& uridMap, double rate, int blockSize)
        : bundle (bundleToUse)
        , urids (uridMap)
        , sampleRate (rate)
        , maxBlock (blockSize)
    {
        options = { { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        featureList = { { { LV2_URID__map, &urids.mapFeature },
                          { LV2_URID__unmap, &urids.unmapFeature },
                          { LV2_OPTIONS__options, options.data() },
                          { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        for (auto& feature : featureList)
            features.push_back (&feature);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (bundle.plugin, sampleRate, features.data());
        if (instance != nullptr)
            connectPorts();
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

    float& port (const std::string& symbol) { return controls[bundle.indexOf (symbol)]; }

    // Runs `input` through both channels in runs of `runLength` frames; returns the left output.
    std::vector<float> process (const std::vector<float>& input, size_t runLength)
    {
        std::vector<float> output (input.size());
        for (size_t start = 0; start < input.size(); start += runLength)
        {
            const auto length = std::min (runLength, input.size() - start);
            for (const auto index : { inputs[0], inputs[1] })
                std::copy_n (input.begin() + static_cast<long> (start), length, audio[index].begin());
            lilv_instance_run (instance, static_cast<uint32_t> (length));
            std::copy_n (audio[outputs[0]].begin(), length, output.begin() + static_cast<long> (start));
        }
        return output;
    }

    void run (uint32_t length) { lilv_instance_run (instance, length); }

    // The gain in decibels of the plug-in at a frequency, from a sine's level in the second half of a
    // second of it.
    double gainAt (double frequency, size_t runLength = 512)
    {
        const auto length = static_cast<size_t> (sampleRate);
        std::vector<float> sine (length);
        for (size_t i = 0; i < length; ++i)
            sine[i] = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * frequency * double (i) / sampleRate));
        const auto output = process (sine, runLength);
        double in = 0.0, out = 0.0;
        for (size_t i = length / 2; i < length; ++i)
        {
            in += double (sine[i]) * sine[i];
            out += double (output[i]) * output[i];
        }
        return 10.0 * std::log10 (out / in);
    }

    // The plug-in's state as lilv saves it, without port values.
    LilvState* saveState()
    {
        const auto noPortValue = [] (const char*, void*, uint32_t* size, uint32_t* type) -> const void*
        {
            *size = 0;
            *type = 0;
            return nullptr;
        };
        return lilv_state_new_from_instance (bundle.plugin, instance, &urids.mapFeature, nullptr, nullptr,
                                             nullptr, nullptr, noPortValue, nullptr,
                                             LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    }

    void restore (const LilvState* state)
    {
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    }

    static constexpr size_t longestRun = 4096;

private:
    void connectPorts()
    {
        controls.resize (bundle.ports.size());
        audio.resize (bundle.ports.size());
        for (uint32_t index = 0; index < bundle.ports.size(); ++index)
        {
            const auto& port = bundle.ports[index];
            controls[index] = std::isnan (port.defaultValue) ? 0.0f : port.defaultValue;
            void* data = &controls[index];
            if (port.audio)
            {
                audio[index].assign (longestRun, 0.0f);
                data = audio[index].data();
                (port.input ? inputs : outputs).push_back (index);
            }
            lilv_instance_connect_port (instance, index, data);
        }
        lilv_instance_activate (instance);
    }

    Bundle& bundle;
    UridMap& urids;
    double sampleRate;
    int32_t maxBlock;
    std::array<LV2_Options_Option, 2> options {};
    std::array<LV2_Feature, 4> featureList {};
    LilvInstance* instance = nullptr;
    std::vector<const LV2_Feature*> features;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<uint32_t> inputs, outputs;
};

// The threads this process runs now.
int countThreads()
{
    int count = 0;
    if (auto* tasks = opendir ("/proc/self/task"))
    {
        while (const auto* entry = readdir (tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir (tasks);
    }
    return count;
}

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (bundle.plugin, nullptr) << ZT_LV2_URI << " is not in " << ZT_LV2_BUNDLE;
    }

    // An instance with band 2 (a peak at 1 kHz, Q 1) switched on and the EQ active.
    std::unique_ptr<Instance> withBand2On (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto instance = std::make_unique<Instance> (bundle, urids, sampleRate, blockSize);
        if (! instance->isValid())
            return nullptr;
        instance->port ("master_active") = 1.0f;
        instance->port ("band2_active") = 1.0f;
        return instance;
    }

    UridMap urids;
    Bundle bundle;
};

struct ExpectedControl
{
    const char* symbol;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* property; // the port property a host draws the control by, or ""
};

// Every parameter as a control input, in the parameter order, in the units the editor shows, with the
// factory settings as defaults.
TEST_F (Lv2Host, DeclaresEveryParameterAsAControlPortInRealUnits)
{
    const ExpectedControl expected[] = {
        { "master_active", "Active", 0, 1, 0, "toggled" },
        { "master_gain", "Gain", -12, 12, 0, "" },
        { "band1_freq", "Band 1 Freq", 20, 20000, 120, "logarithmic" },
        { "band2_freq", "Band 2 Freq", 20, 20000, 1000, "logarithmic" },
        { "band3_freq", "Band 3 Freq", 20, 20000, 4200, "logarithmic" },
        { "band4_freq", "Band 4 Freq", 20, 20000, 8500, "logarithmic" },
        { "band1_gain", "Band 1 Gain", -24, 24, 0, "" },
        { "band2_gain", "Band 2 Gain", -24, 24, 0, "" },
        { "band3_gain", "Band 3 Gain", -24, 24, 0, "" },
        { "band4_gain", "Band 4 Gain", -24, 24, 0, "" },
        { "band1_q", "Band 1 Q", 0.1f, 10, 1, "" },
        { "band2_q", "Band 2 Q", 0.1f, 10, 1, "" },
        { "band3_q", "Band 3 Q", 0.1f, 10, 1, "" },
        { "band4_q", "Band 4 Q", 0.1f, 10, 1, "" },
        { "band1_type", "Band 1 Type", 0, 1, 1, "enumeration" },
        { "band4_type", "Band 4 Type", 0, 2, 2, "enumeration" },
        { "band1_active", "Band 1 Active", 0, 1, 0, "toggled" },
        { "band2_active", "Band 2 Active", 0, 1, 0, "toggled" },
        { "band3_active", "Band 3 Active", 0, 1, 0, "toggled" },
        { "band4_active", "Band 4 Active", 0, 1, 0, "toggled" },
        { "lopass_freq", "LoPass Freq", 20, 20000, 20000, "logarithmic" },
        { "hipass_freq", "HiPass Freq", 20, 20000, 20, "logarithmic" },
        { "preamp_type", "Preamp Type", 0, 7, 0, "enumeration" },
    };

    std::vector<const Port*> controls;
    for (const auto& port : bundle.ports)
        if (! port.audio && port.input && port.designation.empty())
            controls.push_back (&port);
    ASSERT_EQ (controls.size(), std::size (expected));

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& port = *controls[i];
        const auto& row = expected[i];
        SCOPED_TRACE (row.symbol);
        EXPECT_EQ (port.symbol, row.symbol);
        EXPECT_EQ (port.name, row.name);
        EXPECT_NEAR (port.minimum, row.minimum, 1.0e-4f);
        EXPECT_NEAR (port.maximum, row.maximum, 1.0e-4f);
        EXPECT_NEAR (port.defaultValue, row.defaultValue, 1.0e-3f);
        if (*row.property != '\0')
            EXPECT_NE (std::find (port.properties.begin(), port.properties.end(), row.property),
                       port.properties.end());
    }

    // Enumerations offer the names the editor shows.
    const auto band4 = bundle.ports[bundle.indexOf ("band4_type")].scalePoints;
    EXPECT_EQ (band4, (std::map<float, std::string> { { 0.0f, "Peak" }, { 2.0f, "Hi-Shelf" } }));
    EXPECT_EQ (bundle.ports[bundle.indexOf ("band1_type")].scalePoints.at (1.0f), "Lo-Shelf");
    const auto preamps = bundle.ports[bundle.indexOf ("preamp_type")].scalePoints;
    EXPECT_EQ (preamps.size(), 8u);
    EXPECT_EQ (preamps.at (0.0f), "Neutral");

    // The host's bypass, and the meters as outputs.
    EXPECT_EQ (bundle.ports[bundle.indexOf ("enabled")].designation, "enabled");
    for (const auto* meter :
         { "level_in_left", "level_in_right", "level_out_left", "level_out_right", "phase" })
        EXPECT_FALSE (bundle.ports[bundle.indexOf (meter)].input) << meter;
}

// The sound follows each value the host writes to a port, at any rate: a value that is not a number
// changes nothing, one beyond the range is taken at its end.
TEST_F (Lv2Host, TheSoundFollowsThePortsTheHostMoves)
{
    const struct
    {
        float written;
        double heard;
    } steps[] = {
        { 12.0f, 12.0 }, { -6.0f, -6.0 }, { notANumber, -6.0 }, { 1.0e9f, 24.0 }, { -infinity, -24.0 }
    };

    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string (sampleRate) + " Hz");
        auto instance = withBand2On (sampleRate);
        ASSERT_NE (instance, nullptr);
        EXPECT_NEAR (instance->gainAt (1000.0), 0.0, 0.05);
        for (const auto& step : steps)
        {
            instance->port ("band2_gain") = step.written;
            EXPECT_NEAR (instance->gainAt (1000.0), step.heard, 0.05) << "after writing " << step.written;
        }
    }
}

// A state restored into an instance stays as restored while the host leaves its ports alone; a port the
// host then moves changes that value only.
TEST_F (Lv2Host, ARestoredStateStaysUntilTheHostMovesAPort)
{
    LilvState* state = nullptr;
    {
        auto first = withBand2On();
        ASSERT_NE (first, nullptr);
        first->port ("band2_gain") = 12.0f;
        EXPECT_NEAR (first->gainAt (1000.0), 12.0, 0.05);
        state = first->saveState();
    }
    ASSERT_NE (state, nullptr);

    Instance second (bundle, urids, 48000.0, 512);
    ASSERT_TRUE (second.isValid());
    EXPECT_NEAR (second.gainAt (1000.0), 0.0, 0.05); // switched off, as inserted
    second.restore (state);
    lilv_state_free (state);
    EXPECT_NEAR (second.gainAt (1000.0), 12.0, 0.05);
    EXPECT_NEAR (second.gainAt (1000.0), 12.0, 0.05);

    second.port ("band2_gain") = 3.0f;
    EXPECT_NEAR (second.gainAt (1000.0), 3.0, 0.05);
}

// The host's bypass passes the input through untouched; runs longer than the block length the host
// declared are processed whole.
TEST_F (Lv2Host, BypassesAndTakesRunsLongerThanItsBlock)
{
    auto instance = withBand2On (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->port ("band2_gain") = 12.0f;
    EXPECT_NEAR (instance->gainAt (1000.0, Instance::longestRun), 12.0, 0.05);

    instance->port ("enabled") = 0.0f;
    const std::vector<float> ramp = []
    {
        std::vector<float> values (1000);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float> (i) / 1000.0f - 0.5f;
        return values;
    }();
    EXPECT_EQ (instance->process (ramp, 300), ramp);
}

// The meters reach their output ports after each run: both levels of a sine, and no phase difference
// between identical channels.
TEST_F (Lv2Host, WritesTheMetersToTheirPorts)
{
    auto instance = withBand2On();
    ASSERT_NE (instance, nullptr);
    instance->port ("band2_gain") = 6.0f;
    instance->gainAt (1000.0);

    const float in = instance->port ("level_in_left"), out = instance->port ("level_out_left");
    EXPECT_GT (in, 0.2f);
    EXPECT_NEAR (out / in, 2.0f, 0.1f);
    EXPECT_EQ (instance->port ("level_in_right"), in);
    EXPECT_EQ (instance->port ("level_out_right"), out);
    EXPECT_LT (instance->port ("phase"), 0.01f);
}

// The plug-in starts no thread of its own: nothing of it runs beside the host's calls, and nothing keeps
// a process alive once the host has freed it (checkers that instantiate in a child process wait for it).
TEST_F (Lv2Host, StartsNoThread)
{
    const int before = countThreads();
    {
        auto instance = withBand2On();
        ASSERT_NE (instance, nullptr);
        instance->gainAt (1000.0);
        EXPECT_EQ (countThreads(), before);
    }
    EXPECT_EQ (countThreads(), before);
}

// run() makes no call into the allocator and locks nothing, also while the host moves ports every run.
TEST_F (Lv2Host, RunNeitherAllocatesNorLocks)
{
    if (! test::canCountAllocations())
        GTEST_SKIP() << "the sanitizers replace the allocator";

    auto instance = withBand2On();
    ASSERT_NE (instance, nullptr);
    const std::vector<float> noise = []
    {
        std::vector<float> values (512);
        uint32_t seed = 1;
        for (auto& value : values)
            value = static_cast<float> ((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
        return values;
    }();
    instance->process (noise, 512);

    int heapCalls = 0;
    lockCount = 0;
    for (int run = 0; run < 200; ++run)
    {
        instance->port ("band2_gain") = static_cast<float> (run % 48 - 24);
        instance->port ("band2_freq") = 100.0f + 50.0f * static_cast<float> (run);
        instance->port ("preamp_type") = static_cast<float> (run % 8);
        const test::ScopedAllocationCount count;
        ++lockCountingDepth;
        instance->run (512);
        --lockCountingDepth;
        heapCalls += count.heapCalls();
    }
    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (lockCount, 0);
}
} // namespace
