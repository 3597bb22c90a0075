#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// One host parameter: a plain normalised value with no range of its own. Every change is passed on
// through onValueChanged, which the processor points at the engine. Its id is the one the plug-in
// formats publish (LV2 needs ids that are valid names) and the key of the saved state.
class ZorParameter : public juce::AudioProcessorParameterWithID
{
public:
    // The parameter of that row of the parameter table.
    explicit ZorParameter (int row);

    std::function<void (float value)> onValueChanged;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;

    int getMidiMaximum() const noexcept { return midiMax; }

private:
    const int midiMax;
    std::atomic<float> value;
    const float defaultValue;
};
