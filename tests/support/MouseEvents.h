#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// A mouse event at a position of a component (in its own coordinates), as the framework would deliver it.
template <typename Number>
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<Number> position,
                             juce::ModifierKeys modifiers = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto where = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             where,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             where,
             now,
             clicks,
             false };
}

// The same for a position written as { x, y }.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position,
                                    juce::ModifierKeys modifiers = {}, int clicks = 1)
{
    return mouseEvent<int> (component, position, modifiers, clicks);
}
} // namespace test
