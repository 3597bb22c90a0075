/*
 * Turns the feed's scope into a path that runs from the bottom-left corner, through one point per
 * scope index, to the bottom-right corner, optionally with rounded corners. The path is filled
 * with a vertical gradient and then stroked. The clock's tick has the feed compute a frame and
 * asks for a repaint. Paint rebuilds the plot unless frozen, so a frozen analyzer keeps drawing
 * its last path. The peak hold lives across rebuilds in peakLevel and holdCount; its dot and
 * readout are placed during the rebuild and drawn in paint.
 */
#include "display/Analyzer.h"

#include "display/DisplayAxes.h"
#include "widgets/RoundedCorners.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int reservedPlotPoints = 1026;
constexpr float cornerRadius = 20.0f;
constexpr float readoutWidth = 170.0f;
constexpr float readoutHeight = 20.0f;
} // namespace

Analyzer::Analyzer (AnalyzerFeed* feedToDraw)
    : feed (feedToDraw)
{
    // A line takes 3 path elements, a rounded corner 3 for its line and 5 for its curve.
    plot.preallocateSpace (3 * reservedPlotPoints);
    roundedPlot.preallocateSpace (8 * reservedPlotPoints);
    // The analyzer only draws; clicks go to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void Analyzer::setFeed (AnalyzerFeed* newFeed) noexcept
{
    feed = newFeed;
    // Clearing the paths, the point count and the peak hold means nothing of the old feed's
    // spectrum or peak is drawn or compared against the new one.
    plot.clear();
    roundedPlot.clear();
    numPlotPoints = 0;
    peakLevel = 0.0f;
    peakPosition = { -1, -1 };
    holdCount = 0;
}

void Analyzer::resized()
{
    // The gradient runs from the top edge to the bottom edge, so it depends on the height and is
    // rebuilt on every resize.
    fillGradient = juce::ColourGradient (juce::Colour (0x80ff1a1a), 0.0f, 0.0f, juce::Colour (0x801aff1a),
                                         0.0f, static_cast<float> (getHeight()), false);
}

void Analyzer::rebuildPlot()
{
    if (feed == nullptr)
        return;

    const auto& scope = feed->display().getScope();
    const float binFrequency = feed->display().getBinFrequency();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    numPlotPoints = 0;
    // The path starts at the bottom-left corner, so the filled shape closes along the bottom edge;
    // a scope value of 0 maps to y = h and 1 to y = 0.
    plotPoints[static_cast<size_t> (numPlotPoints++)] = { 0.0f, h };

    // Points far beyond the right edge cannot change what is drawn (not even through the corner
    // rounding), so the plot ends with the first of them; the peak search still sees every index.
    const float lastDrawnX = w + 2.0f * cornerRadius;
    bool pastTheEdge = false;
    int peakIndex = 0;
    juce::Point<float> hiddenPeak;

    for (int i = 1; i < AnalyzerFeed::scopeSize; ++i)
    {
        const float value = scope[static_cast<size_t> (i)];
        const juce::Point<float> point { DisplayAxes::frequencyToX (static_cast<float> (i) * binFrequency, w),
                                         h - value * h };

        if (! pastTheEdge)
            plotPoints[static_cast<size_t> (numPlotPoints++)] = point;
        // This is set after the store, so the first point beyond lastDrawnX is still kept and only
        // later ones are dropped. With at most scopeSize - 1 scope points plus the two corners,
        // plotPoints never overflows.
        pastTheEdge = point.x > lastDrawnX;

        // peakLevel carries over from earlier rebuilds, so the peak moves only when a bin beats
        // the held level. When none does, peakIndex stays 0 and the dot is left where it was.
        if (showPeak && value > peakLevel)
        {
            peakLevel = value;
            peakIndex = i;
            hiddenPeak = point;
        }
    }

    // Closes the path at the bottom-right corner.
    plotPoints[static_cast<size_t> (numPlotPoints++)] = { w, h };

    plot.clear();
    plot.startNewSubPath (plotPoints[0]);
    for (int k = 1; k < numPlotPoints; ++k)
        plot.lineTo (plotPoints[static_cast<size_t> (k)]);

    // roundedPlot is rebuilt only while rounded is set; otherwise paint draws plot instead.
    if (rounded)
        RoundedCorners::build (roundedPlot, plotPoints.data(), numPlotPoints, cornerRadius);

    if (peakIndex > 0)
    {
        // Display index i is plot point i as long as it lies on the drawn part of the plot.
        const auto dot = peakIndex < numPlotPoints - 1 ? dotOnPlot (peakIndex) : hiddenPeak;
        holdCount = 0;
        // peakPosition is the top-left corner of the 10-pixel dot, hence the 5-pixel offsets that
        // centre it on the peak.
        peakPosition = { static_cast<int> (dot.x - 5.0f), static_cast<int> (dot.y - 5.0f) };
        updatePeakText (static_cast<float> (peakIndex) * binFrequency);
    }

    // Worked: with holdFrames at 25, the rebuild that finds a peak leaves holdCount at 1. Another
    // 24 rebuilds without a higher bin bring it to 25, which drops peakLevel to 0 so that any bin
    // can take the peak again.
    if (++holdCount >= holdFrames)
    {
        holdCount = 0;
        peakLevel = 0.0f;
    }
}

void Analyzer::tick (bool seenAgain)
{
    // The feed computes its frame even while frozen; freezing only stops the repaint that a new
    // frame would cause.
    const bool scopeChanged = feed != nullptr && feed->display().computeFrame();
    if (seenAgain || (scopeChanged && ! frozen) || peakHoldRunning())
        repaint();
}

bool Analyzer::peakHoldRunning() const noexcept
{
    if (feed == nullptr || frozen || ! showPeak)
        return false;

    // The peak search starts at index 1, as in rebuildPlot.
    return peakLevel > 0.0f ||
           std::any_of (feed->display().getScope().begin() + 1, feed->display().getScope().end(),
                        [] (float v) { return v > 0.0f; });
}

juce::Point<float> Analyzer::dotOnPlot (int pointIndex) const
{
    const auto at = [this] (int k) { return plotPoints[static_cast<size_t> (k)]; };
    // Without rounding, the drawn line passes through the point itself.
    if (! rounded)
        return at (pointIndex);

    // The rounding cuts a sharp peak short: the dot sits on the top of the drawn curve instead.
    return RoundedCorners::topOfCorner (at (pointIndex - 1), at (pointIndex), at (pointIndex + 1),
                                        cornerRadius);
}

void Analyzer::updatePeakText (float frequency)
{
    // Formatting into a stack buffer first lets an unchanged readout skip the string and glyph
    // rebuild below; snprintf cuts off anything longer than the buffer's 63 characters.
    char text[sizeof (peakTextBuffer)];
    std::snprintf (text, sizeof (text), "%.2f dB @ %.2f Hz",
                   static_cast<double> (AnalyzerFeed::levelToDecibels (peakLevel)),
                   static_cast<double> (frequency));
    if (std::strcmp (text, peakTextBuffer) == 0)
        return;

    std::strcpy (peakTextBuffer, text);
    peakText = peakTextBuffer;
    peakGlyphs.clear();
    peakGlyphs.addCurtailedLineOfText (juce::Font(), peakText, 0.0f, 0.0f, readoutWidth, true);
    peakGlyphs.justifyGlyphs (0, peakGlyphs.getNumGlyphs(), 0.0f, 0.0f, readoutWidth, readoutHeight,
                              juce::Justification::topLeft);
}

void Analyzer::paint (juce::Graphics& g)
{
    if (feed == nullptr)
        return;

    feed->display().applyPendingDisplayClear();
    g.setColour (fillColour);

    // While frozen, the plot and peak from the last rebuild are drawn unchanged, and the hold does
    // not count down.
    if (! frozen)
        rebuildPlot();

    // The 0.001 threshold hides the dot for a vanishing peak; the dot is drawn in fillColour,
    // which was set above.
    if (showPeak && peakLevel > 0.001f)
    {
        const int w = getWidth();
        g.fillEllipse (juce::Rectangle<int> (peakPosition.x, peakPosition.y, 10, 10).toFloat());
        // The readout goes to the right of the dot when its 170-pixel width fits, otherwise to the
        // left. For example, with a width of 800 and the dot at x 700, 710 exceeds 630, so the
        // text starts at 540.
        const int textX = peakPosition.x + 10 <= w - 170 ? peakPosition.x + 10 : peakPosition.x - 160;
        peakGlyphs.draw (g, juce::AffineTransform::translation (static_cast<float> (textX),
                                                                static_cast<float> (peakPosition.y - 10)));
    }

    const auto& shape = rounded ? roundedPlot : plot;

    // The gradient fill goes under the line that is stroked next, so the outline stays visible
    // over it.
    if (filled)
    {
        g.setGradientFill (fillGradient);
        g.fillPath (shape);
    }

    g.setColour (lineColour);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}
