/*
 * Runs the processor behind the LV2 instance calls. create reads the host's URID map and block
 * limit, and the constructor prepares the processor for that block length. run applies the control
 * ports the host has moved, processes audio in parts no longer than that length, then writes the
 * meters and counts the finished run. A port's value is compared bit for bit with the last value
 * seen, so only host changes reach the parameters. State is saved as base64 text of the
 * processor's state under a mapped key, and restore decodes that text back into the processor.
 */
#include "lv2/Lv2Plugin.h"

#include "input/Lv2StateText.h"
#include "lv2/Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The host's block length bounds the buffer made at instantiation; longer runs are processed in parts.
constexpr int largestBlock = 8192;
// Used when the host passes no options, or none with a usable maxBlockLength.
constexpr int blockWhenUnknown = 4096;
// The buffer has two channels: audio[0..1] are inputs and audio[2..3] are outputs, so output
// channel c is audio[numChannels + c].
constexpr int numChannels = static_cast<int> (Lv2Ports::numAudioInputs);

// The state's key and type: those the framework's LV2 client saved under.
std::string stateKeyUri()
{
    return std::string (JucePlugin_LV2URI) + ":StateString";
}

// The host's largest block, from its options: an atom:Int or atom:Long of that key.
int hostBlockLength (const LV2_Options_Option* options, const LV2_URID_Map& map)
{
    if (options == nullptr)
        return blockWhenUnknown;

    const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    const auto longType = map.map (map.handle, LV2_ATOM__Long);
    // An options array ends with an entry whose key is 0 and value is null; the loop stops there.
    for (auto option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != key || option->value == nullptr)
            continue;
        // The size check keeps a wrongly sized value from being read at the wrong width. The clamp
        // turns 16384 into 8192 and 0 into 1, and run then splits longer runs into parts.
        if (option->type == intType && option->size == sizeof (std::int32_t))
            return std::clamp (*static_cast<const std::int32_t*> (option->value), 1, largestBlock);
        if (option->type == longType && option->size == sizeof (std::int64_t))
            return static_cast<int> (std::clamp<std::int64_t> (
                *static_cast<const std::int64_t*> (option->value), 1, largestBlock));
    }
    return blockWhenUnknown;
}

std::unique_ptr<ZorTaveloAudioProcessor> makeProcessor()
{
    // The wrapper type is read when the processor is constructed, then reset so later processors
    // are not marked as LV2.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<ZorTaveloAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->enableAllBuses();
    return processor;
}
} // namespace

Lv2Plugin* Lv2Plugin::create (double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findLv2Feature (features, LV2_URID__map));
    // A null return tells the host instantiation failed: a URID map is required, and the rate must
    // be a finite positive number.
    if (map == nullptr || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return nullptr;

    const auto* options =
        static_cast<const LV2_Options_Option*> (findLv2Feature (features, LV2_OPTIONS__options));
    return new Lv2Plugin (sampleRate, hostBlockLength (options, *map), *map);
}

Lv2Plugin::Lv2Plugin (double sampleRate, int maximumBlockSize, const LV2_URID_Map& map)
    : processor (makeProcessor())
    , parameters (processor->getHostParameters())
    , blockSize (maximumBlockSize)
    , buffer (numChannels, maximumBlockSize)
    , stateKey (map.map (map.handle, stateKeyUri().c_str()))
    , stringType (map.map (map.handle, LV2_ATOM__String))
{
    // Seeding with the port defaults means a port still at its default is not pending on the first
    // run, so it cannot overwrite a restored state.
    for (int i = 0; i < ParameterIndex::count; ++i)
        lastSeen[static_cast<size_t> (i)].store (Lv2Ports::defaultValue (i), std::memory_order_relaxed);

    // Rate and block size are set before prepareToPlay so the processor prepares with the same
    // values.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

Lv2Plugin::~Lv2Plugin()
{
    processor->releaseResources();
}

void Lv2Plugin::connect (std::uint32_t port, void* data) noexcept
{
    // Ports 0 to 3 are audio, then one per parameter, then the bypass, then the meters; an index
    // at or past Lv2Ports::count is ignored.
    if (port < Lv2Ports::firstParameter)
        audio[port] = static_cast<float*> (data);
    else if (port < Lv2Ports::enabled)
        controls[port - Lv2Ports::firstParameter] = static_cast<const float*> (data);
    else if (port == Lv2Ports::enabled)
        enabled = static_cast<const float*> (data);
    else if (port < Lv2Ports::count)
        meters[port - Lv2Ports::firstMeter] = static_cast<float*> (data);
}

// Activation starts from silence: the filters' and meters' history is cleared.
void Lv2Plugin::activate()
{
    processor->releaseResources();
}

void Lv2Plugin::run (std::uint32_t numSamples) noexcept
{
    applyMovedPorts();

    for (std::uint32_t done = 0; done < numSamples;)
    {
        // With 10000 samples and a block size of 4096, the parts are 4096, 4096 and 1808; done is
        // the offset into the host's buffers.
        const auto part = std::min (numSamples - done, static_cast<std::uint32_t> (blockSize));
        process (done, static_cast<int> (part));
        done += part;
    }

    writeMeters();
    // Release pairs with the acquire in completedRuns(), so a reader that sees the new count also
    // sees this run's lastSeen stores.
    runsEnded.fetch_add (1, std::memory_order_release);
}

void Lv2Plugin::applyMovedPorts() noexcept
{
    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i] == nullptr)
            continue;

        // The port is read once so the same value is compared, stored and clamped.
        float value = *controls[i];
        const int index = static_cast<int> (i);
        if (! isPending (index, value))
            continue;

        // The raw value is stored, including NaN or an out-of-range value, so an unchanged port is
        // not reapplied every block even when limitToRange rejects or clamps it.
        lastSeen[i].store (value, std::memory_order_relaxed);
        if (Lv2Ports::limitToRange (index, value))
            parameters[i]->setValue (normalisedFromReal (index, value));
    }
}

bool Lv2Plugin::isPending (int parameterIndex, float portValue) const noexcept
{
    const float seen = lastSeen[static_cast<size_t> (parameterIndex)].load (std::memory_order_relaxed);
    // memcmp rather than != makes a NaN equal to itself, so it is pending only once; it also makes
    // -0 and +0 differ.
    return std::memcmp (&portValue, &seen, sizeof (float)) != 0;
}

void Lv2Plugin::process (std::uint32_t offset, int numSamples) noexcept
{
    // Avoiding reallocation lets the buffer shrink to the part's length without allocating, since
    // the constructor sized it for blockSize.
    buffer.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // An unconnected input is processed as silence.
        if (const float* input = audio[static_cast<size_t> (channel)])
            buffer.copyFrom (channel, 0, input + offset, numSamples);
        else
            buffer.clear (channel, 0, numSamples);
    }

    // A bypass port that is not a number leaves the plug-in on.
    if (enabled == nullptr || ! (*enabled < 0.5f))
        processor->processBlock (buffer, noMidi);
    else
        processor->processBlockBypassed (buffer, noMidi);

    // Unconnected outputs are skipped; connected ones receive the part at the same offset it was
    // read from.
    for (int channel = 0; channel < numChannels; ++channel)
        if (float* output = audio[static_cast<size_t> (numChannels + channel)])
            std::copy_n (buffer.getReadPointer (channel), numSamples, output + offset);
}

void Lv2Plugin::writeMeters() noexcept
{
    const auto values = processor->meterValues();
    // Fails the build if the processor's meter count and the meter port table disagree.
    static_assert (std::tuple_size_v<decltype (values)> == Lv2Ports::meterPorts.size());

    for (size_t i = 0; i < meters.size(); ++i)
        if (meters[i] != nullptr)
            *meters[i] = values[i];
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto text = state.toBase64Encoding();
    // The size counts the terminating null byte, so the stored string is NUL-terminated.
    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve (handle, stateKey, &size, &type, &flags);

    // A missing key or a value that is not an atom:String is refused before any decoding.
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock state;
    // Text that does not decode leaves the processor's state unchanged.
    if (! Lv2StateText::decode (static_cast<const char*> (data), size, state))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return LV2_STATE_SUCCESS;
}
