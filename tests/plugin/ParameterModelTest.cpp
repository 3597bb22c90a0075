/*
 * Checks how the processor's host parameters drive the engine's EQSettings. It covers the table of
 * ids, names and normalised factory values, and conversions at and past the edges. Editor edits
 * made through ParameterEdits must reach the host as gestures and the engine as exactly
 * realFromNormalised of the host value, with one filter design each. Host changes must apply
 * without an echo and non-finite values must be ignored. Declared defaults and program 0 must give
 * the factory settings. Which wrapper types report restored values to the host is checked last.
 * HostListener records what a host would hear: events, changes and their order.
 */
#include "model/ParameterConversion.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/HostListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <vector>

namespace
{
using Parameter = ZorTaveloAudioProcessor::ZorParameter;

using test::HostListener;
namespace index = ParameterIndex;

struct TableRow
{
    const char* id;
    const char* name;
    // Frequencies are normalised over 20 to 20000 Hz: band 1's 100 / 19980 is 120 Hz, and band 4's
    // 8480 / 19980 is 8500 Hz, as the settings check expects.
    float factoryValue; // the engine's factory setting, normalised: the declared default and the start value
};

// In parameter index order: the tests index it by parameter number and compare ids, so a row out
// of place fails.
const TableRow expectedTable[] = {
    { "master_active", "Active", 0.0f },
    { "master_gain", "Gain", 0.5f },
    { "band1_freq", "Band 1 Freq", 100.0f / 19980.0f },
    { "band2_freq", "Band 2 Freq", 980.0f / 19980.0f },
    { "band3_freq", "Band 3 Freq", 4180.0f / 19980.0f },
    { "band4_freq", "Band 4 Freq", 8480.0f / 19980.0f },
    { "band1_gain", "Band 1 Gain", 0.5f },
    { "band2_gain", "Band 2 Gain", 0.5f },
    { "band3_gain", "Band 3 Gain", 0.5f },
    { "band4_gain", "Band 4 Gain", 0.5f },
    { "band1_q", "Band 1 Q", 0.0909091f },
    { "band2_q", "Band 2 Q", 0.0909091f },
    { "band3_q", "Band 3 Q", 0.0909091f },
    { "band4_q", "Band 4 Q", 0.0909091f },
    { "band1_type", "Band 1 Type", 0.5f },
    { "band4_type", "Band 4 Type", 1.0f },
    { "band1_active", "Band 1 Active", 0.0f },
    { "band2_active", "Band 2 Active", 0.0f },
    { "band3_active", "Band 3 Active", 0.0f },
    { "band4_active", "Band 4 Active", 0.0f },
    { "lopass_freq", "LoPass Freq", 1.0f },
    { "hipass_freq", "HiPass Freq", 0.0f },
    { "preamp_type", "Preamp Type", 0.0f },
};

TEST (ParameterModel, TableAndFactoryDefaultsAfterConstruction)
{
    ZorTaveloAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    // The host's parameter list and processor.parameters must hold the same objects in the same
    // order, checked per row below.
    ASSERT_EQ (hostParameters.size(), index::count);

    for (int i = 0; i < index::count; ++i)
    {
        const auto& row = expectedTable[i];
        auto* parameter = processor.parameters[static_cast<size_t> (i)];
        SCOPED_TRACE (row.id);

        EXPECT_EQ (hostParameters[i], parameter);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        // The length limit of 4 is not applied; the full name comes back.
        EXPECT_EQ (parameter->getName (4), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_NEAR (parameter->getDefaultValue(), row.factoryValue, 1e-6);
        EXPECT_NEAR (parameter->getValue(), row.factoryValue, 1e-6);
        EXPECT_TRUE (parameter->isMetaParameter());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isBoolean());
        // Text is read as the normalised value itself, so "0.25" gives 0.25 for every parameter,
        // whatever its real range.
        EXPECT_FLOAT_EQ (parameter->getValueForText ("0.25"), 0.25f);
        EXPECT_EQ (ZorTaveloAudioProcessor::findParameterIndex (row.id), i);
    }

    EXPECT_EQ (processor.parameters[index::masterGain]->getText (0.5f, 10), "0.50");
    // The lookup is case-sensitive: a differently capitalised id finds nothing.
    EXPECT_EQ (ZorTaveloAudioProcessor::findParameterIndex ("Master_Active"), -1);

    const auto& s = processor.getEngine()->getSettings();
    // A normalised type of 0.5 is type 1 for band 1, and 1.0 is type 2 for band 4, matching the
    // table above.
    EXPECT_FALSE (s.masterActive);
    EXPECT_EQ (s.bands[0].type, 1);
    EXPECT_FLOAT_EQ (s.bands[0].frequency, 120.0f);
    EXPECT_EQ (s.bands[3].type, 2);
    EXPECT_FLOAT_EQ (s.bands[3].frequency, 8500.0f);
    for (const auto& band : s.bands)
        EXPECT_FALSE (band.active);
}

struct ConversionCase
{
    int index;
    float value;
    std::function<float (const EQSettings&)> read;
    float expected;
};

TEST (ParameterModel, ConversionTableAtItsEdges)
{
    // Switches turn on for any value above 0 (0.4999 and 0.01 both switch on). Types change at 0.5
    // (0.4999 gives 0). Preamp values fit steps of 1/8, so 0.375 gives 3. A Q set to -1 ends at
    // 0.01, below the 0.1 reached at 0.
    const ConversionCase cases[] = {
        { index::masterActive, 0.4999f, [] (auto& s) { return float (bool (s.masterActive)); }, 1.0f },
        { index::masterActive, 0.0f, [] (auto& s) { return float (bool (s.masterActive)); }, 0.0f },
        { index::masterActive, -1.0f, [] (auto& s) { return float (bool (s.masterActive)); }, 0.0f },
        { index::masterGain, 0.0f, [] (auto& s) { return s.masterGain; }, -12.0f },
        { index::masterGain, 1.0f, [] (auto& s) { return s.masterGain; }, 12.0f },
        { index::firstBandFrequency, 0.0f, [] (auto& s) { return s.bands[0].frequency; }, 20.0f },
        { index::firstBandFrequency + 3, 1.0f, [] (auto& s) { return s.bands[3].frequency; }, 20000.0f },
        { index::firstBandGain + 1, 0.0f, [] (auto& s) { return s.bands[1].gain; }, -24.0f },
        { index::firstBandGain + 2, 1.0f, [] (auto& s) { return s.bands[2].gain; }, 24.0f },
        { index::firstBandQ, 0.0f, [] (auto& s) { return s.bands[0].q; }, 0.1f },
        { index::firstBandQ + 3, 1.0f, [] (auto& s) { return s.bands[3].q; }, 10.0f },
        { index::firstBandQ + 1, -1.0f, [] (auto& s) { return s.bands[1].q; }, 0.01f },
        { index::band1Type, 0.0f, [] (auto& s) { return float (s.bands[0].type); }, 0.0f },
        { index::band1Type, 1.0f, [] (auto& s) { return float (s.bands[0].type); }, 2.0f },
        { index::band4Type, 0.5f, [] (auto& s) { return float (s.bands[3].type); }, 1.0f },
        { index::band4Type, 0.4999f, [] (auto& s) { return float (s.bands[3].type); }, 0.0f },
        { index::firstBandActive + 1, 0.01f, [] (auto& s) { return float (bool (s.bands[1].active)); },
          1.0f },
        { index::loPassFrequency, 0.0f, [] (auto& s) { return s.loPassFrequency; }, 20.0f },
        { index::hiPassFrequency, 1.0f, [] (auto& s) { return s.hiPassFrequency; }, 20000.0f },
        { index::preampType, 0.375f, [] (auto& s) { return float (s.preampType); }, 3.0f },
        { index::preampType, 0.999f, [] (auto& s) { return float (s.preampType); }, 7.0f },
        // Out-of-range rows are limited to the table.
        { index::preampType, 1.0f, [] (auto& s) { return float (s.preampType); }, 7.0f },
        { index::preampType, 100.0f, [] (auto& s) { return float (s.preampType); }, 7.0f },
        { index::preampType, -0.5f, [] (auto& s) { return float (s.preampType); }, 0.0f },
    };

    // A fresh processor per case, so no earlier value is left in the settings being read.
    for (const auto& c : cases)
    {
        ZorTaveloAudioProcessor processor;
        processor.parameters[static_cast<size_t> (c.index)]->setValue (c.value);
        EXPECT_FLOAT_EQ (c.read (processor.getEngine()->getSettings()), c.expected)
            << "index " << c.index << " value " << c.value;
    }
}

// An edit from the editor is one gesture on the host parameter: begin, the value, end. The parameter
// then sets the engine to exactly the real value of the host's value, with one design.
TEST (ParameterModel, EditorEditsAreGesturesOnTheHostParameter)
{
    ZorTaveloAudioProcessor processor;
    HostListener host (processor);
    auto& engine = *processor.getEngine();
    ParameterEdits edits (processor.getHostParameters());
    // getNumDesigns counts filter designs, so one edit must add exactly one.
    const auto designsBefore = engine.getBand (0).getNumDesigns();

    // setReal takes the value in real units, hertz here; the parameter holds it normalised.
    edits.setReal (index::firstBandFrequency, 1234.0f);

    const float normalised = processor.parameters[index::firstBandFrequency]->getValue();
    const std::vector<HostListener::Event> heard {
        { index::firstBandFrequency, HostListener::Event::begin, 0.0f },
        { index::firstBandFrequency, HostListener::Event::value, normalised },
        { index::firstBandFrequency, HostListener::Event::end, 0.0f }
    };
    EXPECT_EQ (host.events, heard);
    EXPECT_EQ (engine.getSettings().bands[0].frequency, 1234.0f);
    // Exact equality: the engine holds the real value of the stored normalised value, not the 1234
    // passed in.
    EXPECT_EQ (engine.getSettings().bands[0].frequency,
               realFromNormalised (index::firstBandFrequency, normalised));
    EXPECT_EQ (engine.getBand (0).getNumDesigns(), designsBefore + 1);

    // A drag: one gesture around all its values.
    host.events.clear();
    // Three values inside one begin and end give five events in all.
    edits.beginGesture (index::masterGain);
    for (const float decibels : { 1.0f, 2.5f, -3.0f })
        edits.setReal (index::masterGain, decibels);
    edits.endGesture (index::masterGain);
    ASSERT_EQ (host.events.size(), 5u);
    EXPECT_EQ (host.events.front().kind, HostListener::Event::begin);
    EXPECT_EQ (host.events.back().kind, HostListener::Event::end);
    EXPECT_TRUE (host.everyValueInAGesture());
    EXPECT_EQ (engine.getSettings().masterGain, -3.0f);
}

// Values set from the editor reach the engine as exactly the real value of the host's value, which is
// the host value whose real value is nearest to the one the editor set: the same, or a float step or
// two away where no host value stands for it exactly. Each edit designs its filter once.
TEST (ParameterModel, EditorValuesReachTheEngineExactlyWithOneDesign)
{
    ZorTaveloAudioProcessor processor;
    auto& engine = *processor.getEngine();
    ParameterEdits edits (processor.getHostParameters());

    struct Sweep
    {
        const char* what;
        int parameter;
        float first, last, step;
        const EQFilter* filter;
        float (*engineValue) (const EQSettings&);
    };
    // Output gain has no filter of its own, so its design count is not checked.
    const Sweep sweeps[] = {
        { "band 2 frequency, whole hertz", index::firstBandFrequency + 1, 20.0f, 20000.0f, 1.0f,
          &engine.getBand (1), [] (const EQSettings& s) { return s.bands[1].frequency; } },
        { "band 1 gain, tenths of a decibel", index::firstBandGain, -24.0f, 24.0f, 0.1f, &engine.getBand (0),
          [] (const EQSettings& s) { return s.bands[0].gain; } },
        { "band 3 Q, hundredths", index::firstBandQ + 2, 0.1f, 10.0f, 0.01f, &engine.getBand (2),
          [] (const EQSettings& s) { return s.bands[2].q; } },
        { "high-pass, whole hertz", index::hiPassFrequency, 20.0f, 20000.0f, 1.0f, &engine.getHighPass(),
          [] (const EQSettings& s) { return s.hiPassFrequency; } },
        { "output gain, tenths of a decibel", index::masterGain, -12.0f, 12.0f, 0.1f, nullptr,
          [] (const EQSettings& s) { return s.masterGain; } },
    };

    for (const auto& sweep : sweeps)
    {
        SCOPED_TRACE (sweep.what);
        int values = 0, asSet = 0;
        // Each value is computed from the index rather than summed, so float error does not build
        // up. Stopping half a step past the last value keeps the end: -24 in steps of 0.1 reaches
        // 24 at i = 480.
        for (int i = 0;; ++i)
        {
            // Each value as the knob's own arithmetic makes it: a double on the step, then a float.
            const auto value =
                static_cast<float> (static_cast<double> (sweep.first) + i * static_cast<double> (sweep.step));
            if (value > sweep.last + sweep.step * 0.5f)
                break;

            const auto designs = sweep.filter != nullptr ? sweep.filter->getNumDesigns() : 0;
            edits.setReal (sweep.parameter, value);
            const auto inEngine = sweep.engineValue (engine.getSettings());
            const auto hostValue = processor.parameters[static_cast<size_t> (sweep.parameter)]->getValue();

            // The engine holds exactly the real value of whatever normalised value the host
            // stores.
            ASSERT_EQ (inEngine, realFromNormalised (sweep.parameter, hostValue)) << value;
            // nextafter towards -1 and 2 gives the floats just below and just above the host
            // value; neither may come nearer the set value, so the host value is the nearest one.
            for (const float towards : { -1.0f, 2.0f })
            {
                const auto neighbour =
                    realFromNormalised (sweep.parameter, std::nextafter (hostValue, towards));
                ASSERT_LE (std::abs (inEngine - value), std::abs (neighbour - value)) << value;
            }
            if (sweep.filter != nullptr)
            {
                ASSERT_EQ (sweep.filter->getNumDesigns(), designs + 1) << value;
            }
            ++values;
            // Exact hits are only counted and printed, not asserted, since some values have no
            // exact host value.
            asSet += inEngine == value ? 1 : 0;
        }

        std::cout << "[          ] " << sweep.what << ": " << asSet << " of " << values << " as set\n";
    }
}

TEST (ParameterModel, HostChangesReachTheEngineWithoutEcho)
{
    ZorTaveloAudioProcessor processor;
    HostListener host (processor);

    for (int i = 0; i < index::count; ++i)
        processor.parameters[static_cast<size_t> (i)]->setValue (0.75f);

    EXPECT_TRUE (host.changes.empty());
    const auto& s = processor.getEngine()->getSettings();
    // 0.75 turns the master on, gives band 2 a gain of -24 + 0.75 * 48 = 12 dB, and preamp type 6
    // on the eighths seen above.
    EXPECT_TRUE (s.masterActive);
    EXPECT_FLOAT_EQ (s.bands[1].gain, 12.0f);
    EXPECT_EQ (s.preampType, 6);
}

TEST (ParameterModel, ValuesThatAreNotNumbersAreIgnored)
{
    ZorTaveloAudioProcessor processor;
    auto& engine = *processor.getEngine();
    const auto before = engine.getSettings();
    const float hostValuesBefore = processor.parameters[index::firstBandFrequency + 1]->getValue();

    // Each non-finite value goes through every path: host parameters, the engine's normalised
    // setter and its direct setters for band 2 and master gain.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        for (auto* parameter : processor.parameters)
            parameter->setValue (bad);
        for (int i = 0; i < index::count; ++i)
            engine.setParameterNormalised (i, bad);
        engine.setBandFrequency (1, bad);
        engine.setBandGain (1, bad);
        engine.setBandQ (1, bad);
        engine.setMasterGain (bad);
    }

    // A byte comparison, so even a NaN written and compared equal elsewhere would show here.
    EXPECT_TRUE (haveSameBytes (engine.getSettings(), before));
    EXPECT_EQ (processor.parameters[index::firstBandFrequency + 1]->getValue(), hostValuesBefore);
}

// What a host's "reset to default" does, parameter by parameter, brings back the factory settings; the
// engine's own reset leaves every parameter exactly at its declared default.
TEST (ParameterModel, DeclaredDefaultsAreTheFactorySettings)
{
    ZorTaveloAudioProcessor processor;
    for (auto* parameter : processor.parameters)
        parameter->setValue (0.3f);

    // Each parameter set back to its declared default, one at a time, as a host's reset does.
    for (auto* parameter : processor.parameters)
        parameter->setValue (parameter->getDefaultValue());

    const auto s = processor.getEngine()->getSettings();
    const auto& d = defaultSettings;
    const auto near = [] (float value, float expected)
    { return std::abs (value - expected) <= 1e-3f * (1.0f + std::abs (expected)); };
    EXPECT_TRUE (near (s.hiPassFrequency, d.hiPassFrequency)) << s.hiPassFrequency;
    EXPECT_TRUE (near (s.loPassFrequency, d.loPassFrequency)) << s.loPassFrequency;
    EXPECT_TRUE (near (s.masterGain, d.masterGain)) << s.masterGain;
    EXPECT_EQ (s.masterActive, d.masterActive);
    EXPECT_EQ (s.preampType, d.preampType);
    for (size_t b = 0; b < std::size (s.bands); ++b)
    {
        SCOPED_TRACE ("band " + std::to_string (b + 1));
        EXPECT_TRUE (near (s.bands[b].frequency, d.bands[b].frequency)) << s.bands[b].frequency;
        EXPECT_TRUE (near (s.bands[b].gain, d.bands[b].gain)) << s.bands[b].gain;
        EXPECT_TRUE (near (s.bands[b].q, d.bands[b].q)) << s.bands[b].q;
        EXPECT_EQ (s.bands[b].type, d.bands[b].type);
        EXPECT_EQ (s.bands[b].active, d.bands[b].active);
    }

    for (auto* parameter : processor.parameters)
        parameter->setValue (0.7f);
    // Program 0 resets through the engine, and every parameter must then equal its default
    // exactly, not just nearly.
    processor.setCurrentProgram (0);
    for (auto* parameter : processor.parameters)
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getParameterID();
}

TEST (ParameterModel, ProgramChangeResetsEverythingAndTellsTheHost)
{
    ZorTaveloAudioProcessor processor;
    for (auto* parameter : processor.parameters)
        parameter->setValue (0.3f);

    HostListener host (processor);
    processor.setCurrentProgram (0);

    // Byte for byte the factory settings, with no rounding through the parameters on the way.
    EXPECT_TRUE (haveSameBytes (processor.getEngine()->getSettings(), defaultSettings));
    for (int i = 0; i < index::count; ++i)
        EXPECT_NEAR (processor.parameters[static_cast<size_t> (i)]->getValue(), expectedTable[i].factoryValue,
                     1e-6)
            << expectedTable[i].id;

    // Reported in the engine's order: per band gain, frequency, Q, type (bands 1 and 4), active; then the
    // high-pass, low-pass, output gain, preamp and the master switch last.
    constexpr int gain = index::firstBandGain, frequency = index::firstBandFrequency, q = index::firstBandQ,
                  active = index::firstBandActive;
    // One group per band in the engine's order, then the global parameters; the type appears only
    // for bands 1 and 4.
    const std::vector<int> groups[] = {
        { gain, frequency, q, index::band1Type, active },
        { gain + 1, frequency + 1, q + 1, active + 1 },
        { gain + 2, frequency + 2, q + 2, active + 2 },
        { gain + 3, frequency + 3, q + 3, index::band4Type, active + 3 },
        { index::hiPassFrequency, index::loPassFrequency, index::masterGain, index::preampType,
          index::masterActive },
    };
    std::vector<int> expectedOrder;
    for (const auto& group : groups)
        expectedOrder.insert (expectedOrder.end(), group.begin(), group.end());
    EXPECT_EQ (host.order(), expectedOrder);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (3), "ZorTavelo");
}
} // namespace

namespace
{
// An LV2 host learns values only from the plug-in's reports: it hears every value when a state is
// restored and when the plug-in is prepared with an unchanged configuration. A VST3 host reads restored
// values itself, and hears nothing from a restore.
TEST (ParameterModel, AnLv2HostHearsEveryRestoredValue)
{
    ZorTaveloAudioProcessor source;
    for (size_t i = 0; i < source.parameters.size(); ++i)
        source.parameters[i]->setValue (0.2f + 0.02f * static_cast<float> (i));
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // Keeps the last value heard per index; every parameter must have been heard, each last value
    // equal to what the parameter now holds.
    const auto heardEveryValueOf = [] (const HostListener& host, const ZorTaveloAudioProcessor& processor)
    {
        std::map<int, float> last;
        for (const auto& [index, value] : host.changes)
            last[index] = value;
        if (last.size() != processor.parameters.size())
            return false;
        for (const auto& [index, value] : last)
            if (value != processor.parameters[static_cast<size_t> (index)]->getValue())
                return false;
        return true;
    };

    {
        // The wrapper type is read when the processor is built, so it is set just before and
        // cleared at once, leaving later processors unaffected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        ZorTaveloAudioProcessor vst3;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        HostListener host (vst3);
        vst3.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // The VST3 processor still takes the restored values (checked next) but reports none of
        // them.
        EXPECT_TRUE (host.changes.empty());
        EXPECT_NEAR (vst3.parameters[index::firstBandFrequency + 3]->getValue(), 0.3f, 1e-6);
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    ZorTaveloAudioProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    {
        HostListener host (lv2);
        lv2.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_TRUE (heardEveryValueOf (host, lv2));
    }

    // A new listener after the restore: preparing with an unchanged configuration must report
    // every value again.
    HostListener host (lv2);
    lv2.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (heardEveryValueOf (host, lv2));
}
} // namespace
