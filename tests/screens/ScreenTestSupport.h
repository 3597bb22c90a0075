#pragma once

#include "support/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// A press and release on a button, ending with the release the program reacts to.
inline void click (juce::Component& button)
{
    button.mouseUp (mouseEvent (button, button.getLocalBounds().getCentre()));
}

// The direct child with the given name (buttons are named after their text), or nullptr.
inline juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

// The smallest rectangle holding every pixel of exactly this colour; empty if there is none.
inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour)
{
    juce::Rectangle<int> found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                        : found.getUnion (juce::Rectangle<int> (x, y, 1, 1));
    return found;
}
} // namespace test
