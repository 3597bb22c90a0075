#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace test
{
// What a host hears from a processor: every value-changed notification of every parameter, in order,
// and every gesture's beginning and end among them.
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

    struct Event
    {
        enum Kind
        {
            begin,
            value,
            end
        };
        int index;
        Kind kind;
        float newValue;
        bool operator== (const Event& other) const
        {
            return index == other.index && kind == other.kind &&
                   (kind != value || newValue == other.newValue);
        }
    };

    void parameterValueChanged (int index, float value) override
    {
        changes.push_back ({ index, value });
        events.push_back ({ index, Event::value, value });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ index, starting ? Event::begin : Event::end, 0.0f });
    }

    // Whether every value was heard inside a gesture of its own parameter, and every gesture ended.
    bool everyValueInAGesture() const
    {
        std::vector<int> open (static_cast<size_t> (processor.getParameters().size()), 0);
        for (const auto& event : events)
        {
            auto& depth = open[static_cast<size_t> (event.index)];
            if (event.kind == Event::begin)
                ++depth;
            else if (event.kind == Event::end && --depth < 0)
                return false;
            else if (event.kind == Event::value && depth == 0)
                return false;
        }
        for (const int depth : open)
            if (depth != 0)
                return false;
        return true;
    }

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
    std::vector<Event> events;
};
} // namespace test
