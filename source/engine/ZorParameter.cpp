#include "ZorParameter.h"

#include "NumberReader.h"

#include <cmath>

ZorTaveloAudioProcessor::ZorParameter::ZorParameter (const ParameterInfo& info)
    : AudioProcessorParameterWithID (juce::ParameterID (info.id, 1), info.name)
    , midiMax (info.midiMaximum)
    , value (factoryDefaultValue (findParameterIndex (info.id)))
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

    value.store (newValue, std::memory_order_relaxed);

    if (onValueChanged)
        onValueChanged (paramID, newValue);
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

bool ZorTaveloAudioProcessor::ZorParameter::isMetaParameter() const
{
    return true;
}

juce::AudioProcessorParameter::Category ZorTaveloAudioProcessor::ZorParameter::getCategory() const
{
    return genericParameter;
}
