#include "Analyzer.h"

#include "DisplayAxes.h"

#include <algorithm>
#include <cmath>

namespace
{
const float fftSizeDecibels = 20.0f * std::log10 (static_cast<float> (Analyzer::fftSize));
constexpr float floorDecibels = -100.0f;
constexpr float rangeDecibels = 72.0f;
constexpr int reservedPlotPoints = 1026;
constexpr float cornerRadius = 20.0f;
} // namespace

Analyzer::Analyzer (float sampleRate)
    : binFrequency (sampleRate * 0.5f / 1023.0f)
    , decay (std::exp (std::log (0.01f) / 50.0f))
{
    plot.preallocateSpace (3 * reservedPlotPoints);
    roundedPlot.preallocateSpace (3 * reservedPlotPoints);
    setInterceptsMouseClicks (false, false);
}

void Analyzer::handOverBlock() noexcept
{
    if (! blockReady.load (std::memory_order_acquire))
    {
        std::fill (std::begin (fftData), std::end (fftData), 0.0f);
        std::copy (std::begin (fifo), std::end (fifo), std::begin (fftData));
        blockReady.store (true, std::memory_order_release);
    }

    fifoIndex = 0;
}

void Analyzer::beginBlock() noexcept
{
    if (! audioClearRequested.exchange (false, std::memory_order_acq_rel))
        return;

    std::fill (std::begin (fifo), std::end (fifo), 0.0f);

    if (! blockReady.load (std::memory_order_acquire))
        std::fill (std::begin (fftData), std::end (fftData), 0.0f);
}

void Analyzer::clear() noexcept
{
    audioClearRequested.store (true, std::memory_order_release);
    displayClearRequested.store (true, std::memory_order_release);
}

void Analyzer::applyPendingDisplayClear() noexcept
{
    if (! displayClearRequested.exchange (false, std::memory_order_acq_rel))
        return;

    std::fill (std::begin (scope), std::end (scope), 0.0f);

    // A block still waiting holds samples from before the clear: it is dropped, not shown.
    blockReady.store (false, std::memory_order_release);
}

void Analyzer::computeFrame() noexcept
{
    applyPendingDisplayClear();

    if (! blockReady.load (std::memory_order_acquire))
        return;

    window.multiplyWithWindowingTable (fftData, static_cast<size_t> (fftSize));
    fft.performFrequencyOnlyForwardTransform (fftData);

    for (int i = 0; i < scopeSize; ++i)
    {
        const int bin = std::clamp (
            static_cast<int> (static_cast<float> (i) * (1.0f / 1024.0f) * fftSize * 0.5f), 0, fftSize / 2);
        const float magnitude = fftData[bin];
        float decibels =
            magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), floorDecibels) : floorDecibels;
        decibels = std::clamp (decibels - fftSizeDecibels, -rangeDecibels, 0.0f);
        const float level = (decibels + rangeDecibels) / rangeDecibels;

        const float previous = scope[i];
        scope[i] = level > previous ? level : level + (previous - level) * decay;
    }

    blockReady.store (false, std::memory_order_release);
}

void Analyzer::resized()
{
    fillGradient = juce::ColourGradient (juce::Colour (0x80ff1a1a), 0.0f, 0.0f, juce::Colour (0x801aff1a),
                                         0.0f, static_cast<float> (getHeight()), false);
}

void Analyzer::rebuildPlot()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    plot.clear();
    plot.startNewSubPath (0.0f, h);

    // Points far beyond the right edge cannot change what is drawn (not even through the corner
    // rounding), so the plot ends with the first of them; the peak search still sees every index.
    const float lastDrawnX = w + 2.0f * cornerRadius;
    bool pastTheEdge = false;

    for (int i = 1; i < scopeSize; ++i)
    {
        const float value = scope[i];
        const float frequency = static_cast<float> (i) * binFrequency;
        const float x = DisplayAxes::frequencyToX (frequency, w);
        const float y = h - value * h;

        if (! pastTheEdge)
            plot.lineTo (x, y);
        pastTheEdge = x > lastDrawnX;

        if (showPeak && value > peakLevel)
        {
            peakLevel = value;
            holdCount = 0;
            peakPosition = { static_cast<int> (x - 5.0f), static_cast<int> (y - 5.0f) };
            peakText =
                juce::String::formatted ("%.2f dB @ %.2f Hz", static_cast<double> (peakLevel * 72.0f - 72.0f),
                                         static_cast<double> (frequency));
        }
    }

    plot.lineTo (w, h);

    if (rounded)
        roundedPlot = plot.createPathWithRoundedCorners (cornerRadius);

    if (++holdCount >= holdFrames)
    {
        holdCount = 0;
        peakLevel = 0.0f;
    }
}

void Analyzer::paint (juce::Graphics& g)
{
    applyPendingDisplayClear();
    g.setColour (fillColour);

    if (! frozen)
        rebuildPlot();

    if (showPeak && peakLevel > 0.001f)
    {
        const int w = getWidth();
        g.fillEllipse (juce::Rectangle<int> (peakPosition.x, peakPosition.y, 10, 10).toFloat());
        const int textX = peakPosition.x + 10 <= w - 170 ? peakPosition.x + 10 : peakPosition.x - 160;
        g.drawText (peakText, textX, peakPosition.y - 10, 170, 20, juce::Justification::topLeft, true);
    }

    const auto& shape = rounded ? roundedPlot : plot;

    if (filled)
    {
        g.setGradientFill (fillGradient);
        g.fillPath (shape);
    }

    g.setColour (lineColour);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}
