#pragma once

#include "model/EQSettings.h"
#include "model/FilterType.h"
#include "model/ParameterConversion.h"
#include "model/ParameterTable.h"
#include "model/PreampTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The LV2 plug-in's ports, in index order: the audio inputs and outputs, one control input per host
// parameter in real units (the parameter's id is the port's symbol), the host's bypass, and the meters.
// The bundle's description is written from this table and the plug-in connects its ports by it, so
// ranges, defaults and names are stated once.
namespace Lv2Ports
{
struct AudioPort
{
    const char* symbol;
    const char* name;
    bool input;
};

inline constexpr std::array<AudioPort, 4> audioPorts { {
    { "audio_in_1", "Audio In 1", true },
    { "audio_in_2", "Audio In 2", true },
    { "audio_out_1", "Audio Out 1", false },
    { "audio_out_2", "Audio Out 2", false },
} };
constexpr std::uint32_t numAudioInputs = 2;

constexpr std::uint32_t firstParameter = static_cast<std::uint32_t> (audioPorts.size());
constexpr std::uint32_t enabled = firstParameter + ParameterIndex::count;
constexpr std::uint32_t firstMeter = enabled + 1;

// The meters, in the order the engine publishes them.
struct MeterPort
{
    const char* symbol;
    const char* name;
};

inline constexpr std::array<MeterPort, 5> meterPorts { {
    { "level_in_left", "Input Level Left" },
    { "level_in_right", "Input Level Right" },
    { "level_out_left", "Output Level Left" },
    { "level_out_right", "Output Level Right" },
    { "phase", "Phase" },
} };

constexpr std::uint32_t count = firstMeter + static_cast<std::uint32_t> (meterPorts.size());

// How a host should offer a control.
enum class Control
{
    linear,
    logarithmic,
    toggled,
    enumeration
};

enum class Unit
{
    none,
    hertz,
    decibels
};

struct ScalePoint
{
    float value;
    const char* label;
};

// One parameter's port: its range in real units and, for an enumeration, the values a host offers.
struct ControlPort
{
    float minimum;
    float maximum;
    Control control;
    Unit unit;
    std::array<ScalePoint, 8> scalePoints;
    std::size_t numScalePoints;
};

namespace detail
{
constexpr ControlPort ranged (ParameterConversion::LinearRange range, Control control, Unit unit)
{
    return { range.toReal (0.0f), range.toReal (1.0f), control, unit, {}, 0 };
}

constexpr ControlPort toggled()
{
    return { 0.0f, 1.0f, Control::toggled, Unit::none, {}, 0 };
}

// A band's type: a peak, or the shelf the band turns into at its end of the spectrum.
constexpr ControlPort bandType (int shelf)
{
    return { 0.0f,
             static_cast<float> (shelf),
             Control::enumeration,
             Unit::none,
             { { { 0.0f, FilterType::name (FilterType::peak) },
                 { static_cast<float> (shelf), FilterType::name (shelf) } } },
             2 };
}

constexpr ControlPort preamp()
{
    ControlPort port { 0.0f, static_cast<float> (preampIRs.size() - 1), Control::enumeration, Unit::none, {},
                       0 };
    for (std::size_t row = 0; row < preampIRs.size(); ++row)
        port.scalePoints[row] = { static_cast<float> (row), preampIRs[row].shortName };
    port.numScalePoints = preampIRs.size();
    return port;
}
} // namespace detail

// The control port of each parameter, by parameter index.
inline constexpr std::array<ControlPort, ParameterIndex::count> controlPorts = []
{
    namespace conv = ParameterConversion;
    namespace index = ParameterIndex;
    constexpr int numBands = index::firstBandGain - index::firstBandFrequency;

    std::array<ControlPort, index::count> ports {};
    ports[index::masterActive] = detail::toggled();
    ports[index::masterGain] = detail::ranged (conv::masterGainRange, Control::linear, Unit::decibels);
    for (int band = 0; band < numBands; ++band)
    {
        ports[static_cast<std::size_t> (index::firstBandFrequency + band)] =
            detail::ranged (conv::frequencyRange, Control::logarithmic, Unit::hertz);
        ports[static_cast<std::size_t> (index::firstBandGain + band)] =
            detail::ranged (conv::bandGainRange, Control::linear, Unit::decibels);
        ports[static_cast<std::size_t> (index::firstBandQ + band)] =
            detail::ranged (conv::qRange, Control::linear, Unit::none);
        ports[static_cast<std::size_t> (index::firstBandActive + band)] = detail::toggled();
    }
    ports[index::band1Type] = detail::bandType (FilterType::lowShelf);
    ports[index::band4Type] = detail::bandType (FilterType::highShelf);
    ports[index::loPassFrequency] = detail::ranged (conv::frequencyRange, Control::logarithmic, Unit::hertz);
    ports[index::hiPassFrequency] = detail::ranged (conv::frequencyRange, Control::logarithmic, Unit::hertz);
    ports[index::preampType] = detail::preamp();
    return ports;
}();

// A port's value as the plug-in applies it: within the port's range; nothing for a value that is not
// a number.
inline bool limitToRange (int parameterIndex, float& value) noexcept
{
    if (value != value)
        return false;

    const auto& port = controlPorts[static_cast<std::size_t> (parameterIndex)];
    value = std::clamp (value, port.minimum, port.maximum);
    return true;
}

// The factory value of a parameter in real units: the port's default.
inline float defaultValue (int parameterIndex) noexcept
{
    return realParameterValue (defaultSettings, parameterIndex);
}
} // namespace Lv2Ports
