/*
 * Turns a level into a lit height on a segmented bar. setLevel clamps the value, maps it through
 * the minDb … maxDb range unless linear, stores it in level and repaints. paint lights whole
 * segments from the bottom, fades the one holding the bar's top, and moves the peak hold on; the
 * hold lives only in paint, so it is counted in paints, not in time.
 */
#include "widgets/vuMeter.h"

#include <cmath>

vuMeter::vuMeter()
{
    // The meter fills its whole area with its opaque background on every paint.
    setOpaque (true);
    setSegments (7, 2, 1);
}

vuMeter::~vuMeter() = default;

void vuMeter::setSegments (int green, int yellow, int red)
{
    // Negative counts give no segments; with all three at 0 the vector is empty and paint draws
    // only the background and border.
    segmentColours.clear();
    segmentColours.insert (segmentColours.end(), static_cast<size_t> (juce::jmax (0, green)),
                           juce::Colours::green.withBrightness (0.7f));
    segmentColours.insert (segmentColours.end(), static_cast<size_t> (juce::jmax (0, yellow)),
                           juce::Colours::yellow.withBrightness (0.8f));
    segmentColours.insert (segmentColours.end(), static_cast<size_t> (juce::jmax (0, red)),
                           juce::Colours::red.withBrightness (1.1f));
}

void vuMeter::setLevel (float value)
{
    const auto shownLevel = level;

    // A follower fed with NaN audio shows as silence rather than breaking the arithmetic below.
    level = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);

    if (! linear)
    {
        // With the default -60 … 0 dB, 0.1 gives -20 dB and a bar of 40 / 60 ≈ 0.667; 0 gives
        // log10 (0) = -inf, clamped to minDb, an empty bar.
        const auto db = juce::jmin (maxDb, juce::jmax (minDb, 20.0f * std::log10 (level)));
        level = (db - minDb) / (maxDb - minDb);
    }

    if (level != shownLevel || peakHoldRunning())
        repaint();
}

bool vuMeter::peakHoldRunning() const noexcept
{
    return showPeak && (peakLevel > 0.0f || level > peakLevel);
}

void vuMeter::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto numSegments = static_cast<int> (segmentColours.size());

    g.fillAll (backgroundColour);

    if (numSegments > 0)
    {
        const auto segmentHeight = height / static_cast<float> (numSegments);
        // With 10 segments and level 0.667, 6.67 are lit: segments 0 … 5 full, and segment 6 at 67
        // % opacity.
        const auto litSegments =
            juce::jlimit (0.0f, static_cast<float> (numSegments), static_cast<float> (numSegments) * level);
        const auto fullSegments = static_cast<int> (litSegments);
        const auto fraction = litSegments - static_cast<float> (fullSegments);

        const auto segmentTop = [&] (int index)
        { return height - static_cast<float> (index + 1) * segmentHeight; };

        const auto drawSegment = [&] (float top, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillRect (0.0f, top, width, segmentHeight);
            g.setColour (backgroundColour);
            // A 2 px line in the background colour across each segment's top parts it from the one
            // above.
            g.drawLine (1.0f, top, width - 1.0f, top, 2.0f);
        };

        for (int i = 0; i < fullSegments; ++i)
            drawSegment (segmentTop (i), segmentColours[static_cast<size_t> (i)]);

        // The segment holding the top of the bar; a full bar has none, and its top segment holds the peak.
        const auto topIndex = juce::jmin (fullSegments, numSegments - 1);
        if (fullSegments < numSegments)
            drawSegment (segmentTop (topIndex),
                         segmentColours[static_cast<size_t> (topIndex)].withAlpha (fraction));

        if (showPeak)
        {
            // Only a strictly higher level takes a new peak, so a steady bar does not restart the
            // hold.
            if (level > peakLevel)
            {
                holdCount = 0;
                peakLevel = level;
                peakY = segmentTop (topIndex);
                peakColour = segmentColours[static_cast<size_t> (topIndex)];
            }

            if (peakLevel > 0.0001f)
                drawSegment (peakY, peakColour.withAlpha (1.0f));

            // Counting after drawing shows the peak on holdFrames + 1 paints: with 25 it is taken
            // at count 0, reaches 26 on the 26th paint and is dropped then.
            if (++holdCount > holdFrames)
            {
                holdCount = 0;
                peakLevel = 0.0f;
            }
        }
    }

    g.setColour (backgroundColour.brighter (0.4f));
    g.drawRect (0.0f, 0.0f, width, height, 1.0f);
}

juce::String vuMeter::levelText (float value)
{
    // 0.5 gives "-6.0"; 0, negatives and anything at or below 1e-5 (-100 dB) give "-Inf".
    const auto db = value > 0.0f ? juce::jmax (20.0f * std::log10 (value), -100.0f) : -100.0f;
    if (db <= -100.0f)
        return "-Inf";
    return juce::String::formatted ("%.1f", static_cast<double> (db));
}

juce::String vuMeter::phaseText (float value)
{
    // Only 0 … 1 has a meaning; the limits keep the conversion to int defined for anything else.
    const auto degrees = std::isnan (value) ? 0.0f : juce::jlimit (-1.0e9f, 1.0e9f, value * 180.0f);
    // 0.5 gives "90 deg"; the cast truncates toward zero, so 0.999 gives "179 deg".
    return juce::String::formatted ("%d deg", static_cast<int> (degrees));
}
