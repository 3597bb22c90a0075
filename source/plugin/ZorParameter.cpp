/*
 * Holds one parameter's normalised value in an atomic and passes each accepted change to
 * onValueChanged. The id, name and MIDI maximum come from its row of parameterTable, and the
 * default comes from factoryDefaultValue.
 */
#include "plugin/ZorParameter.h"

#include "input/NumberReader.h"

#include <cmath>

// row must lie within parameterTable.
ZorParameter::ZorParameter (int row)
    : AudioProcessorParameterWithID (juce::ParameterID (parameterTable[static_cast<size_t> (row)].id, 1),
                                     parameterTable[static_cast<size_t> (row)].name)
    , midiMax (parameterTable[static_cast<size_t> (row)].midiMaximum)
    , value (factoryDefaultValue (row))
    , defaultValue (value.load())
{
}

float ZorParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void ZorParameter::setValue (float newValue)
{
    // Values outside 0..1 are taken as they are; values that are not numbers are refused.
    if (! std::isfinite (newValue))
        return;

    // Relaxed order is enough here because the callback gets newValue itself rather than reading
    // the atomic back.
    value.store (newValue, std::memory_order_relaxed);

    if (onValueChanged)
        onValueChanged (newValue);
}

float ZorParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String ZorParameter::getName (int) const
{
    return name;
}

juce::String ZorParameter::getLabel() const
{
    return {};
}

float ZorParameter::getValueForText (const juce::String& text) const
{
    return NumberReader::readFloat (text);
}

bool ZorParameter::isMetaParameter() const
{
    return true;
}

juce::AudioProcessorParameter::Category ZorParameter::getCategory() const
{
    return genericParameter;
}
