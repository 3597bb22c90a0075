// Loads the built VST3 and LV2 bundles the way a host does, through the framework's plug-in formats.
#include "host/BuiltPlugin.h"
#include "support/FuzzCorpus.h"
#include "support/SignalHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using test::Bundle;
using test::findBuiltPlugin;

const Bundle bundles[] = { test::vst3Bundle(), test::lv2Bundle() };

const char* const expectedNames[] = { "Active",        "Gain",          "Band 1 Freq",   "Band 2 Freq",
                                      "Band 3 Freq",   "Band 4 Freq",   "Band 1 Gain",   "Band 2 Gain",
                                      "Band 3 Gain",   "Band 4 Gain",   "Band 1 Q",      "Band 2 Q",
                                      "Band 3 Q",      "Band 4 Q",      "Band 1 Type",   "Band 4 Type",
                                      "Band 1 Active", "Band 2 Active", "Band 3 Active", "Band 4 Active",
                                      "LoPass Freq",   "HiPass Freq",   "Preamp Type" };

class HostedPlugin : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override { formats.addDefaultFormats(); }

    // A prepared instance of the built plug-in in the bundle's format; null, with the test failed, when
    // it cannot be found or created.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        const auto found = findBuiltPlugin (formats, GetParam());
        if (! found.has_value())
            return nullptr;

        description = *found;
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        if (instance == nullptr)
        {
            ADD_FAILURE() << "cannot create " << description.fileOrIdentifier << ": " << error;
            return nullptr;
        }
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    static std::map<juce::String, juce::AudioProcessorParameter*>
    parametersByName (juce::AudioPluginInstance& instance)
    {
        std::map<juce::String, juce::AudioProcessorParameter*> byName;
        for (auto* parameter : instance.getParameters())
            byName[parameter->getName (64)] = parameter;
        return byName;
    }

    // The plug-in's parameter values (by display name) inside the state text of the framework's LV2 host,
    // which carries the plug-in's own state as base64 text.
    static std::map<juce::String, float> lv2StateValues (const juce::MemoryBlock& hostState)
    {
        const auto text = hostState.toString();
        const auto afterKey = text.fromFirstOccurrenceOf ("StateString>", false, false);
        const auto encoded =
            afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

        juce::MemoryBlock pluginState;
        std::map<juce::String, float> values;
        if (! pluginState.fromBase64Encoding (encoded))
            return values;

        if (const auto xml =
                juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), int (pluginState.getSize())))
            for (const auto* element : xml->getChildIterator())
                values[element->getAllSubText()] = float (element->getDoubleAttribute ("ValueFloat"));
        return values;
    }

    static void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (blockSize, buffer.getNumSamples() - start));
            instance.processBlock (block, midi);
        }
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

TEST_P (HostedPlugin, PublishesItsParametersAndEqualises)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    // Both of the framework's wrappers add a host bypass parameter of their own; its LV2 host lists the
    // parameters in the order of their names.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 24);
    juce::StringArray ids;
    for (auto* parameter : parameters)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (hosted, nullptr);
        ids.addIfNotAlreadyThere (hosted->getParameterID());
    }
    EXPECT_EQ (ids.size(), 24);
    auto byName = parametersByName (*instance);
    EXPECT_EQ (byName.count ("Bypass"), 1u);
    for (const auto* name : expectedNames)
        ASSERT_EQ (byName.count (name), 1u) << name;

    byName["Band 2 Gain"]->setValue ((6.0f + 24.0f) / 48.0f);
    byName["Band 2 Active"]->setValue (1.0f);
    byName["Active"]->setValue (1.0f);

    const int length = static_cast<int> (sampleRate);
    auto buffer = test::makeSine (1000.0, sampleRate, length);
    process (*instance, buffer);

    for (int channel = 0; channel < 2; ++channel)
    {
        const double out = test::measureAmplitude (buffer, channel, 1000.0, sampleRate, length / 2, length);
        EXPECT_NEAR (test::toDecibels (out / 0.5), 6.0, 0.05) << "channel " << channel;
    }
}

TEST_P (HostedPlugin, StateSurvivesAFreshInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // Distinct values that every parameter keeps exactly: the switches and types on their steps.
    const auto valueFor = [] (size_t i)
    { return i == 0 || (i >= 14 && i <= 19) ? 1.0f : (i == 22 ? 0.375f : 0.25f + 0.02f * float (i)); };

    auto firstParameters = parametersByName (*first);
    for (size_t i = 0; i < 23; ++i)
        firstParameters[expectedNames[i]]->setValue (valueFor (i));

    auto buffer = test::makeSine (1000.0, sampleRate, blockSize);
    process (*first, buffer);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    process (*second, buffer);

    // The restored instance sounds like the first one and holds the same values.
    const int length = static_cast<int> (sampleRate) / 2;
    auto fromFirst = test::makeSine (700.0, sampleRate, length);
    auto fromSecond = fromFirst;
    process (*first, fromFirst);
    process (*second, fromSecond);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = length / 2; i < length; i += 97)
            ASSERT_NEAR (fromFirst.getSample (channel, i), fromSecond.getSample (channel, i), 1.0e-5f) << i;
    EXPECT_GT (fromFirst.getMagnitude (0, length / 2, length / 2), 1.0e-4f); // coloured, not silenced

    // The host holds the restored values, and so does the plug-in's own state (inside the LV2 host's
    // state, which also carries the control ports' values).
    auto secondParameters = parametersByName (*second);
    for (size_t i = 0; i < 23; ++i)
        EXPECT_NEAR (secondParameters[expectedNames[i]]->getValue(),
                     firstParameters[expectedNames[i]]->getValue(), 1e-6)
            << expectedNames[i];
    if (juce::String (GetParam().formatName) == "LV2")
    {
        juce::MemoryBlock restored;
        second->getStateInformation (restored);
        const auto values = lv2StateValues (restored);
        ASSERT_EQ (values.size(), 23u);
        EXPECT_EQ (values, lv2StateValues (state));
    }
}

// A host's "reset to default" lands on the factory settings: the declared defaults are those values.
TEST_P (HostedPlugin, DeclaredDefaultsAreTheFactorySettings)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const float frequency120 = 100.0f / 19980.0f, frequency1000 = 980.0f / 19980.0f;
    const float frequency4200 = 4180.0f / 19980.0f, frequency8500 = 8480.0f / 19980.0f, q1 = 0.9f / 9.9f;
    const std::pair<const char*, float> factory[] = {
        { "Active", 0.0f },
        { "Gain", 0.5f },
        { "Band 1 Freq", frequency120 },
        { "Band 2 Freq", frequency1000 },
        { "Band 3 Freq", frequency4200 },
        { "Band 4 Freq", frequency8500 },
        { "Band 1 Gain", 0.5f },
        { "Band 2 Gain", 0.5f },
        { "Band 3 Gain", 0.5f },
        { "Band 4 Gain", 0.5f },
        { "Band 1 Q", q1 },
        { "Band 2 Q", q1 },
        { "Band 3 Q", q1 },
        { "Band 4 Q", q1 },
        // The LV2's type port runs from Peak to the band's shelf; the VST3's value holds each type code.
        { "Band 1 Type", juce::String (GetParam().formatName) == "LV2" ? 1.0f : 0.5f },
        { "Band 4 Type", 1.0f },
        { "Band 1 Active", 0.0f },
        { "Band 2 Active", 0.0f },
        { "Band 3 Active", 0.0f },
        { "Band 4 Active", 0.0f },
        { "LoPass Freq", 1.0f },
        { "HiPass Freq", 0.0f },
        { "Preamp Type", 0.0f },
    };

    auto byName = parametersByName (*instance);
    for (const auto& [name, value] : factory)
    {
        ASSERT_EQ (byName.count (name), 1u) << name;
        EXPECT_NEAR (byName[name]->getDefaultValue(), value, 1.0e-5f) << name;
    }
}

// The VST3 offers what the engine processes, mono or stereo on both sides, and a mono instance equalises.
TEST_P (HostedPlugin, TakesMonoAndStereoAndEqualisesInMono)
{
    if (juce::String (GetParam().formatName) != "VST3")
        GTEST_SKIP() << "an LV2 bundle's ports are fixed in its files";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    using Set = juce::AudioChannelSet;
    const std::tuple<Set, Set, bool> layouts[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::create7point1(), Set::create7point1(), false },
    };
    for (const auto& [input, output, accepted] : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), accepted)
            << input.getDescription() << " to " << output.getDescription();
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (instance->setBusesLayout (mono));
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);

    auto byName = parametersByName (*instance);
    byName["Band 2 Gain"]->setValue ((6.0f + 24.0f) / 48.0f);
    byName["Band 2 Active"]->setValue (1.0f);
    byName["Active"]->setValue (1.0f);

    const int length = static_cast<int> (sampleRate);
    auto buffer = test::makeSine (1000.0, sampleRate, length, 1);
    process (*instance, buffer);
    const double out = test::measureAmplitude (buffer, 0, 1000.0, sampleRate, length / 2, length);
    EXPECT_NEAR (test::toDecibels (out / 0.5), 6.0, 0.05);
}

// Ends the whole test program, failed, unless it is destroyed within `seconds`: a call that never returns
// fails the run instead of stalling it.
class Watchdog
{
public:
    Watchdog (double seconds, std::string what)
        : thread (
              [this, seconds, what]
              {
                  std::unique_lock<std::mutex> lock (mutex);
                  if (! woken.wait_for (lock, std::chrono::duration<double> (seconds),
                                        [this] { return done; }))
                  {
                      std::fprintf (stderr, "FAILED: %s did not return within %.0f s\n", what.c_str(),
                                    seconds);
                      std::_Exit (1);
                  }
              })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        woken.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::thread thread;
};

// The host's own state of `instance`, with the plug-in's part replaced by `blob`: what a damaged or
// crafted project hands the plug-in through this host.
// The framework's LV2 host keeps the plug-in's state as quoted text after its key: the state's size, a
// dot and its base64 form, as the framework writes it, or whatever text is given here.
juce::MemoryBlock lv2HostStateWithText (const juce::MemoryBlock& hostState, const juce::String& stateText)
{
    const auto text = hostState.toString();
    const auto start = text.indexOf ("StateString>");
    const auto open = text.indexOfChar (start, '"');
    const auto close = text.indexOfChar (open + 1, '"');
    if (start < 0 || open < 0 || close < 0)
        return {};
    const auto replaced = text.replaceSection (open + 1, close - open - 1, stateText);
    return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto encoded = blob.toBase64Encoding();

    if (instance.getPluginDescription().pluginFormatName == "VST3")
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                            static_cast<int> (hostState.getSize()));
        if (head == nullptr)
            return {};
        for (auto* part : head->getChildIterator())
        {
            part->deleteAllTextElements();
            part->addTextElement (encoded);
        }
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*head, result);
        return result;
    }

    return lv2HostStateWithText (hostState, encoded);
}

// States that once hung or could hang a reader of XML are refused quickly, in every format, and leave the
// values as they were.
TEST_P (HostedPlugin, RefusesHostileStatesQuickly)
{
    constexpr double boundSeconds = 5.0; // generous, also for a Debug build
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto byName = parametersByName (*instance);
    byName["Band 2 Gain"]->setValue (0.75f);

    juce::MemoryBlock before;
    instance->getStateInformation (before);

    for (const auto* name : { "found-state-hang.bin", "unquoted-attribute-hang.bin", "deep-nesting.bin",
                              "entity-expansion.bin", "huge-attribute.bin" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock blob;
        ASSERT_TRUE (
            juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile ("state").getChildFile (name).loadFileAsData (blob));
        const auto hostile = hostStateHolding (*instance, blob);
        ASSERT_FALSE (hostile.isEmpty());

        {
            const Watchdog watchdog (boundSeconds, std::string ("setStateInformation with ") + name);
            instance->setStateInformation (hostile.getData(), static_cast<int> (hostile.getSize()));
        }

        juce::MemoryBlock after;
        instance->getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}

// The host's view of the plug-in's 23 values: its parameters for a VST3, the plug-in's own state for an
// LV2 (the framework's LV2 host does not follow parameters published as properties).
std::vector<float> hostValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    if (instance.getPluginDescription().pluginFormatName == "VST3")
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) != "Bypass")
                values.push_back (parameter->getValue());
        return values;
    }

    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto text = state.toString();
    const auto encoded = text.fromFirstOccurrenceOf ("StateString>", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock pluginState;
    if (pluginState.fromBase64Encoding (encoded))
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (
                pluginState.getData(), static_cast<int> (pluginState.getSize())))
            for (const auto* element : xml->getChildIterator())
                values.push_back (static_cast<float> (element->getDoubleAttribute ("ValueFloat")));
    return values;
}

// A host that has just prepared the plug-in again (a new sample rate or block size) restores a state, as
// when a user loads a preset or undoes: every restored value stays, whatever the plug-in still had to do
// for its new configuration.
TEST_P (HostedPlugin, ARestoreIsNeverUndoneAfterAPrepare)
{
    constexpr int rounds = 200;
    constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
    constexpr int blockSizes[] = { 64, 256, 512, 1024 };
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::Random random (0x5f69c73);
    auto parameters = instance->getParameters();

    const auto setAll = [&random, &parameters]
    {
        for (auto* parameter : parameters)
            if (parameter->getName (64) != "Bypass")
                parameter->setValue (random.nextFloat());
    };

    for (int round = 0; round < rounds; ++round)
    {
        instance->releaseResources();
        instance->prepareToPlay (rates[round % 4], blockSizes[(round / 4) % 4]);
        setAll();
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto saved = hostValues (*instance);

        setAll();
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        ASSERT_EQ (hostValues (*instance), saved) << "round " << round;
    }
}

// The plug-in's own state as the host holds it: for a VST3 the component state without the trailer the
// framework's client appends (the private data and the 8 zero bytes in front of it, the length, the
// marker), for an LV2 the state the framework's client stores.
juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock state;
    if (instance.getPluginDescription().pluginFormatName != "VST3")
    {
        const auto encoded = hostState.toString()
                                 .fromFirstOccurrenceOf ("StateString>", false, false)
                                 .fromFirstOccurrenceOf ("\"", false, false)
                                 .upToFirstOccurrenceOf ("\"", false, false);
        return state.fromBase64Encoding (encoded) ? state : juce::MemoryBlock();
    }

    const auto head =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    if (component == nullptr || ! state.fromBase64Encoding (component->getAllSubText()))
        return {};
    constexpr size_t markerSize = 15, int64Size = 8;
    juce::int64 length = 0;
    if (state.getSize() < markerSize + 2 * int64Size)
        return {};
    state.copyTo (&length, static_cast<int> (state.getSize() - markerSize - int64Size), int64Size);
    state.setSize (state.getSize() - markerSize - 2 * int64Size - static_cast<size_t> (length));
    return state;
}

juce::AudioProcessorParameter* bypassOf (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == "Bypass")
            return parameter;
    return nullptr;
}

// A second of sine through the plug-in comes out finite.
bool processesFinitely (juce::AudioPluginInstance& instance)
{
    auto buffer = test::makeSine (1000.0, sampleRate, static_cast<int> (sampleRate));
    test::processInBlocks (instance, buffer, blockSize);
    return test::allFinite (buffer);
}

// The framework's VST3 client trusts the length in the trailer it appends to a state. The damaged
// project found by fuzzing, and trailers that lie about their length, leave the host running, every
// value either restored from the state or as it was, the bypass as it was, and the audio finite. The
// VST3 client hands the plug-in the bytes before a length that does not fit; the LV2 client has no
// trailer and hands over every byte; the plug-in's reader stops at the end of its document either way.
TEST_P (HostedPlugin, SurvivesTrailersThatLieAboutTheirLength)
{
    constexpr double boundSeconds = 5.0;
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const bool isVst3 = juce::String (GetParam().formatName) == "VST3";
    auto byName = parametersByName (*instance);
    byName["Band 2 Gain"]->setValue (0.75f);
    const auto savedValues = hostValues (*instance);
    const auto saved = pluginStateOf (*instance);
    ASSERT_FALSE (saved.isEmpty());

    const auto withTrailer = [&saved] (juce::uint64 length, bool withMarkerOnly)
    {
        juce::MemoryOutputStream out;
        out.write (saved.getData(), saved.getSize());
        if (! withMarkerOnly)
        {
            // The private data of a bypassed plug-in, as the framework writes it.
            const juce::uint8 privateData[] = { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't',
                                                'e', 'D', 'a', 't', 'a', 0,   1,   1,   'B', 'y',
                                                'p', 'a', 's', 's', 0,   1,   1,   2,   0 };
            out.writeInt64 (0);
            out.write (privateData, sizeof (privateData));
            out.writeInt64 (static_cast<juce::int64> (length));
        }
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    };
    const auto total = saved.getSize() + 8 + 29 + 8 + 15;

    juce::MemoryBlock found;
    ASSERT_TRUE (
        juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile ("vst3/vst3-state-crash.bin").loadFileAsData (found));

    struct Case
    {
        const char* name;
        juce::MemoryBlock state;
        bool restoresThroughVst3;
    };
    const Case cases[] = {
        // Not UTF-8 in its document: the plug-in's reader refuses it whole.
        { "the damaged project found by fuzzing", found, false },
        { "length 0", withTrailer (0, false), true },
        { "length = the state's size", withTrailer (total, false), true },
        { "length > the state's size", withTrailer ((juce::uint64 { 1 } << 40) + 64, false), true },
        { "length 2^64 - 1", withTrailer (~juce::uint64 { 0 }, false), true },
        // The state's own last 8 bytes taken for a length: the document then ends 8 bytes short.
        { "the marker alone", withTrailer (0, true), false },
    };

    auto* bypass = bypassOf (*instance);
    ASSERT_NE (bypass, nullptr);
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.name);
        byName["Band 2 Gain"]->setValue (0.25f);
        const auto previousValues = hostValues (*instance);
        const auto hostState = hostStateHolding (*instance, item.state);
        ASSERT_FALSE (hostState.isEmpty());

        {
            const Watchdog watchdog (boundSeconds, std::string ("setStateInformation with ") + item.name);
            instance->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
        }

        const bool restores = isVst3 ? item.restoresThroughVst3 : item.state != found;
        EXPECT_EQ (hostValues (*instance), restores ? savedValues : previousValues);
        EXPECT_EQ (bypass->getValue(), 0.0f);
        EXPECT_TRUE (processesFinitely (*instance));
    }
}

// An LV2 session whose state text says the state is larger than the text holds (a damaged or hand-edited
// session): the host survives, the plug-in keeps its values and still processes audio.
TEST_P (HostedPlugin, Lv2StateTextsThatLieAboutTheirSizeAreRefused)
{
    if (juce::String (GetParam().formatName) != "LV2")
        GTEST_SKIP() << "an LV2 session's state text";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    parametersByName (*instance)["Band 2 Gain"]->setValue (0.25f);
    ASSERT_TRUE (processesFinitely (*instance)); // the framework's LV2 host hands values over in a block
    const auto before = hostValues (*instance);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);

    for (const auto* text : { "-1.AAAA", "2147483647.AAAA", "18446744073709551615.AAAA", "40.AAAA" })
    {
        SCOPED_TRACE (text);
        const auto damaged = lv2HostStateWithText (hostState, text);
        ASSERT_FALSE (damaged.isEmpty());
        instance->setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
        EXPECT_EQ (hostValues (*instance), before);
        EXPECT_TRUE (processesFinitely (*instance));
    }
}

// Every file of the corpus of this format's fuzzer (the plug-in's part of a host's project), saved or
// found, restores within a bound and leaves the plug-in producing finite audio.
TEST_P (HostedPlugin, RestoresEveryFileOfItsFuzzersCorpus)
{
    constexpr double boundSeconds = 5.0;
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto folder = juce::String (GetParam().formatName).toLowerCase();
    const auto files = test::fuzzCorpus (folder.toRawUTF8());
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));
        const auto hostState = hostStateHolding (*instance, blob);
        {
            const Watchdog watchdog (boundSeconds,
                                     "setStateInformation with " + file.getFileName().toStdString());
            instance->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
        }
        EXPECT_TRUE (processesFinitely (*instance));
    }
}

// A state saved with the host's bypass on comes back bypassed, one saved with it off comes back on.
TEST_P (HostedPlugin, RestoresTheHostsBypass)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto* bypass = bypassOf (*instance);
    ASSERT_NE (bypass, nullptr);

    for (const float stored : { 1.0f, 0.0f })
    {
        bypass->setValue (stored);
        parametersByName (*instance)["Band 3 Gain"]->setValue (0.3f);
        ASSERT_TRUE (processesFinitely (*instance)); // the host hands changes to the processor with audio
        const auto values = hostValues (*instance);
        juce::MemoryBlock state;
        instance->getStateInformation (state);

        bypass->setValue (1.0f - stored);
        parametersByName (*instance)["Band 3 Gain"]->setValue (0.6f);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (bypass->getValue(), stored);
        EXPECT_EQ (hostValues (*instance), values);
    }
}

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info)
{
    return info.param.formatName;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostedPlugin, ::testing::ValuesIn (bundles), bundleName);
} // namespace
