/*
 * A host parameter whose value lives in an atomic float, read and written with relaxed ordering
 * from any thread; setValue stores the number and then calls onValueChanged, if one is set. The
 * ID, name, MIDI maximum and default all come from one row of parameterTable, and text typed into
 * the host is read by NumberReader.
 */
#include "ZorParameter.h"

#include "NumberReader.h"

#include <cmath>

// defaultValue reads value after it is initialised, which holds only while value is declared
// before defaultValue.
ZorTaveloAudioProcessor::ZorParameter::ZorParameter (int row)
    : AudioProcessorParameterWithID (juce::ParameterID (parameterTable[static_cast<size_t> (row)].id, 1),
                                     parameterTable[static_cast<size_t> (row)].name)
    , midiMax (parameterTable[static_cast<size_t> (row)].midiMaximum)
    , value (factoryDefaultValue (row))
    , defaultValue (value.load())
{
}

float ZorTaveloAudioProcessor::ZorParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void ZorTaveloAudioProcessor::ZorParameter::setValue (float newValue)
{
    // Values outside 0..1 are taken as they are; values that are not numbers are refused.
    if (! std::isfinite (newValue))
        return;

    // Relaxed order publishes only this number; no other data is ordered by the store.
    value.store (newValue, std::memory_order_relaxed);

    if (onValueChanged)
        onValueChanged (newValue);
}

float ZorTaveloAudioProcessor::ZorParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String ZorTaveloAudioProcessor::ZorParameter::getName (int) const
{
    return name;
}

juce::String ZorTaveloAudioProcessor::ZorParameter::getLabel() const
{
    return {};
}

float ZorTaveloAudioProcessor::ZorParameter::getValueForText (const juce::String& text) const
{
    return NumberReader::readFloat (text);
}

// Returning true tells the host that changing this parameter may change others.
bool ZorTaveloAudioProcessor::ZorParameter::isMetaParameter() const
{
    return true;
}

juce::AudioProcessorParameter::Category ZorTaveloAudioProcessor::ZorParameter::getCategory() const
{
    return genericParameter;
}
