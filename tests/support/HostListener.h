#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace test
{
// What a host hears from a processor: every value-changed notification of every parameter, in order.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    explicit HostListener (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostListener() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override { changes.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override {}

    // The indices of the parameters heard, in the order they were heard.
    std::vector<int> order() const
    {
        std::vector<int> indices;
        for (const auto& change : changes)
            indices.push_back (change.first);
        return indices;
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
};
} // namespace test
