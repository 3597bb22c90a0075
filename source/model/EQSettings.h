#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A boolean kept in a four-byte slot, so that EQSettings has no padding and compares byte for byte.
struct Switch32
{
    std::int32_t raw = 0;

    constexpr Switch32() noexcept = default;
    constexpr Switch32 (bool on) noexcept // NOLINT: implicit on purpose, it stands for a bool
        : raw (on ? 1 : 0)
    {
    }
    constexpr operator bool() const noexcept { return raw != 0; } // NOLINT
};

struct BandSettings
{
    float gain;      // dB
    float frequency; // Hz
    float q;
    Switch32 active;
    std::int32_t type; // FilterType code
};

// Every parameter in real units. The editor copies this record and compares the copies byte for byte,
// so it holds exactly 25 four-byte fields with no gaps.
struct EQSettings
{
    static constexpr int numBands = 4;

    float hiPassFrequency; // Hz
    float loPassFrequency; // Hz
    float masterGain;      // dB
    BandSettings bands[numBands];
    Switch32 masterActive;
    std::int32_t preampType; // row of the preamp table
};

static_assert (sizeof (Switch32) == 4);
static_assert (sizeof (BandSettings) == 5 * 4);
static_assert (sizeof (EQSettings) == 25 * 4);
static_assert (offsetof (EQSettings, hiPassFrequency) == 0);
static_assert (offsetof (EQSettings, loPassFrequency) == 4);
static_assert (offsetof (EQSettings, masterGain) == 8);
static_assert (offsetof (EQSettings, bands) == 12);
static_assert (offsetof (BandSettings, gain) == 0);
static_assert (offsetof (BandSettings, frequency) == 4);
static_assert (offsetof (BandSettings, q) == 8);
static_assert (offsetof (BandSettings, active) == 12);
static_assert (offsetof (BandSettings, type) == 16);
static_assert (offsetof (EQSettings, masterActive) == 92);
static_assert (offsetof (EQSettings, preampType) == 96);

inline bool haveSameBytes (const EQSettings& a, const EQSettings& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (EQSettings)) == 0;
}

inline constexpr EQSettings defaultSettings {
    20.0f,
    20000.0f,
    0.0f,
    {
        { 0.0f, 120.0f, 1.0f, false, 1 },
        { 0.0f, 1000.0f, 1.0f, false, 0 },
        { 0.0f, 4200.0f, 1.0f, false, 0 },
        { 0.0f, 8500.0f, 1.0f, false, 2 },
    },
    false,
    0,
};
