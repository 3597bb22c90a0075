#pragma once

#include "model/EQSettings.h"
#include "model/ParameterConversion.h"

#include <array>
#include <type_traits>

// Identity of one host parameter. The row number is the parameter index everywhere: host index,
// engine index and saved-state order.
struct ParameterInfo
{
    const char* id;
    const char* name;
    int midiMaximum;
};

namespace ParameterIndex
{
enum : int
{
    masterActive = 0,
    masterGain = 1,
    firstBandFrequency = 2,
    firstBandGain = 6,
    firstBandQ = 10,
    band1Type = 14,
    band4Type = 15,
    firstBandActive = 16,
    loPassFrequency = 20,
    hiPassFrequency = 21,
    preampType = 22,
    count = 23,
};
} // namespace ParameterIndex

inline constexpr std::array<ParameterInfo, ParameterIndex::count> parameterTable { {
    { "master_active", "Active", 1 },       { "master_gain", "Gain", 127 },
    { "band1_freq", "Band 1 Freq", 127 },   { "band2_freq", "Band 2 Freq", 127 },
    { "band3_freq", "Band 3 Freq", 127 },   { "band4_freq", "Band 4 Freq", 127 },
    { "band1_gain", "Band 1 Gain", 127 },   { "band2_gain", "Band 2 Gain", 127 },
    { "band3_gain", "Band 3 Gain", 127 },   { "band4_gain", "Band 4 Gain", 127 },
    { "band1_q", "Band 1 Q", 127 },         { "band2_q", "Band 2 Q", 127 },
    { "band3_q", "Band 3 Q", 127 },         { "band4_q", "Band 4 Q", 127 },
    { "band1_type", "Band 1 Type", 1 },     { "band4_type", "Band 4 Type", 1 },
    { "band1_active", "Band 1 Active", 1 }, { "band2_active", "Band 2 Active", 1 },
    { "band3_active", "Band 3 Active", 1 }, { "band4_active", "Band 4 Active", 1 },
    { "lopass_freq", "LoPass Freq", 127 },  { "hipass_freq", "HiPass Freq", 127 },
    { "preamp_type", "Preamp Type", 7 },
} };

// A parameter's value in real units in a settings record: hertz, decibels, a Q, a filter type code, a
// preamp row, or 1 and 0 for a switch.
inline float realParameterValue (const EQSettings& s, int parameterIndex) noexcept
{
    namespace index = ParameterIndex;
    constexpr int lastBand = static_cast<int> (std::extent_v<decltype (EQSettings::bands)>) - 1;
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    if (parameterIndex >= index::firstBandFrequency && parameterIndex < index::firstBandGain)
        return s.bands[parameterIndex - index::firstBandFrequency].frequency;
    if (parameterIndex >= index::firstBandGain && parameterIndex < index::firstBandQ)
        return s.bands[parameterIndex - index::firstBandGain].gain;
    if (parameterIndex >= index::firstBandQ && parameterIndex < index::band1Type)
        return s.bands[parameterIndex - index::firstBandQ].q;
    if (parameterIndex >= index::firstBandActive && parameterIndex < index::loPassFrequency)
        return flag (s.bands[parameterIndex - index::firstBandActive].active);

    switch (parameterIndex)
    {
        case index::masterActive:
            return flag (s.masterActive);
        case index::masterGain:
            return s.masterGain;
        case index::band1Type:
            return static_cast<float> (s.bands[0].type);
        case index::band4Type:
            return static_cast<float> (s.bands[lastBand].type);
        case index::loPassFrequency:
            return s.loPassFrequency;
        case index::hiPassFrequency:
            return s.hiPassFrequency;
        case index::preampType:
            return static_cast<float> (s.preampType);
        default:
            return 0.0f;
    }
}

// A parameter's value in real units for the host's normalised value: what the engine applies.
inline float realFromNormalised (int parameterIndex, float v) noexcept
{
    namespace conv = ParameterConversion;
    namespace index = ParameterIndex;
    const auto flag = [] (float value) { return conv::switchOn (value) ? 1.0f : 0.0f; };

    if (parameterIndex >= index::firstBandFrequency && parameterIndex < index::firstBandGain)
        return conv::frequencyRange.toReal (v);
    if (parameterIndex >= index::firstBandGain && parameterIndex < index::firstBandQ)
        return conv::bandGainRange.toReal (v);
    if (parameterIndex >= index::firstBandQ && parameterIndex < index::band1Type)
        return conv::qRange.toReal (v);
    if (parameterIndex >= index::firstBandActive && parameterIndex < index::loPassFrequency)
        return flag (v);

    switch (parameterIndex)
    {
        case index::masterActive:
            return flag (v);
        case index::masterGain:
            return conv::masterGainRange.toReal (v);
        case index::band1Type:
        case index::band4Type:
            return static_cast<float> (conv::typeCode (v));
        case index::loPassFrequency:
        case index::hiPassFrequency:
            return conv::frequencyRange.toReal (v);
        case index::preampType:
            return static_cast<float> (conv::preampRow (v));
        default:
            return 0.0f;
    }
}

// The host's normalised value for a value of the parameter in real units (as realParameterValue gives
// them): the one conversion from real units to host values. The editor's edits, the saved state and the
// parameters' declared defaults go through it, so that a host's reset to default lands on the factory
// sound.
inline float normalisedFromReal (int parameterIndex, float real) noexcept
{
    namespace conv = ParameterConversion;
    namespace index = ParameterIndex;

    if (parameterIndex >= index::firstBandFrequency && parameterIndex < index::firstBandGain)
        return conv::frequencyRange.toNormalised (real);
    if (parameterIndex >= index::firstBandGain && parameterIndex < index::firstBandQ)
        return conv::bandGainRange.toNormalised (real);
    if (parameterIndex >= index::firstBandQ && parameterIndex < index::band1Type)
        return conv::qRange.toNormalised (real);
    if (parameterIndex >= index::firstBandActive && parameterIndex < index::loPassFrequency)
        return conv::normalisedSwitch (real > 0.0f);

    switch (parameterIndex)
    {
        case index::masterActive:
            return conv::normalisedSwitch (real > 0.0f);
        case index::masterGain:
            return conv::masterGainRange.toNormalised (real);
        case index::band1Type:
        case index::band4Type:
            return conv::normalisedType (conv::truncateToInt (real));
        case index::loPassFrequency:
        case index::hiPassFrequency:
            return conv::frequencyRange.toNormalised (real);
        case index::preampType:
            return conv::normalisedPreampRow (conv::truncateToInt (real));
        default:
            return 0.0f;
    }
}

// The host's normalised value of a parameter in a settings record.
inline float normalisedParameterValue (const EQSettings& s, int parameterIndex) noexcept
{
    return normalisedFromReal (parameterIndex, realParameterValue (s, parameterIndex));
}

inline float factoryDefaultValue (int parameterIndex) noexcept
{
    return normalisedParameterValue (defaultSettings, parameterIndex);
}
