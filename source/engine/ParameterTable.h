/*
 * These are the fixed identities of all 23 host parameters: a stable id, a display name, and the
 * MIDI range with its default. The enum names only the first index of each run of per-band rows,
 * so a band's index is that start plus the band number minus one.
 */
#pragma once

#include <array>

// Identity of one host parameter. The row number is the parameter index everywhere: host index,
// engine index and saved-state order.
struct ParameterInfo
{
    const char* id;
    const char* name;
    int midiMaximum;
    int midiDefault;
};

namespace ParameterIndex
{
enum : int
{
    masterActive = 0,
    masterGain = 1,
    // Band frequencies take 2 to 5, gains 6 to 9 and Qs 10 to 13. Only bands 1 and 4 have a type
    // row.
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

// Rows must follow the enum order. A MIDI maximum of 1 marks a switch, and 7 gives the preamp's
// eight rows.
inline constexpr std::array<ParameterInfo, ParameterIndex::count> parameterTable { {
    { "master_active", "Active", 1, 0 },       { "master_gain", "Gain", 127, 64 },
    { "band1_freq", "Band 1 Freq", 127, 64 },  { "band2_freq", "Band 2 Freq", 127, 64 },
    { "band3_freq", "Band 3 Freq", 127, 64 },  { "band4_freq", "Band 4 Freq", 127, 64 },
    { "band1_gain", "Band 1 Gain", 127, 64 },  { "band2_gain", "Band 2 Gain", 127, 64 },
    { "band3_gain", "Band 3 Gain", 127, 64 },  { "band4_gain", "Band 4 Gain", 127, 64 },
    { "band1_q", "Band 1 Q", 127, 64 },        { "band2_q", "Band 2 Q", 127, 64 },
    { "band3_q", "Band 3 Q", 127, 64 },        { "band4_q", "Band 4 Q", 127, 64 },
    { "band1_type", "Band 1 Type", 1, 0 },     { "band4_type", "Band 4 Type", 1, 0 },
    { "band1_active", "Band 1 Active", 1, 0 }, { "band2_active", "Band 2 Active", 1, 0 },
    { "band3_active", "Band 3 Active", 1, 0 }, { "band4_active", "Band 4 Active", 1, 0 },
    { "lopass_freq", "LoPass Freq", 127, 64 }, { "hipass_freq", "HiPass Freq", 127, 64 },
    { "preamp_type", "Preamp Type", 7, 0 },
} };
