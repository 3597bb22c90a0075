#pragma once

#include <juce_graphics/juce_graphics.h>

// The Freeze button's icon: a six-armed snowflake with a light core and a dark edge, so that it reads on
// the button's dark off colour as well as on its almost white on colour. It is drawn as vectors into the
// largest square centred in area, in whatever scale the graphics context has, so it is as sharp at the
// larger window sizes as at Normal.
void drawSnowflake (juce::Graphics& g, juce::Rectangle<float> area);
