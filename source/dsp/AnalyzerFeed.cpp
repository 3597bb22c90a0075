#include "dsp/AnalyzerFeed.h"

#include <algorithm>
#include <cmath>

namespace
{
const float fftSizeDecibels = 20.0f * std::log10 (static_cast<float> (AnalyzerFeed::fftSize));
constexpr float floorDecibels = -100.0f;
} // namespace

AnalyzerFeed::AnalyzerFeed (float sampleRate)
    : binFrequency (sampleRate * 0.5f / 1023.0f)
    , decay (std::exp (std::log (0.01f) / 50.0f))
{
}

void AnalyzerFeed::handOverBlock() noexcept
{
    if (! blockReady.load (std::memory_order_acquire))
    {
        std::fill (std::begin (fftData), std::end (fftData), 0.0f);
        std::copy (std::begin (fifo), std::end (fifo), std::begin (fftData));
        blockReady.store (true, std::memory_order_release);
    }

    fifoIndex = 0;
}

void AnalyzerFeed::beginBlock() noexcept
{
    if (! audioClearRequested.exchange (false, std::memory_order_acq_rel))
        return;

    std::fill (std::begin (fifo), std::end (fifo), 0.0f);

    if (! blockReady.load (std::memory_order_acquire))
        std::fill (std::begin (fftData), std::end (fftData), 0.0f);
}

void AnalyzerFeed::clear() noexcept
{
    audioClearRequested.store (true, std::memory_order_release);
    displayClearRequested.store (true, std::memory_order_release);
}

bool AnalyzerFeed::applyPendingDisplayClear() noexcept
{
    if (! displayClearRequested.exchange (false, std::memory_order_acq_rel))
        return false;

    scope.fill (0.0f);

    // A block still waiting holds samples from before the clear: it is dropped, not shown.
    blockReady.store (false, std::memory_order_release);
    return true;
}

bool AnalyzerFeed::computeFrame() noexcept
{
    const bool cleared = applyPendingDisplayClear();

    if (! blockReady.load (std::memory_order_acquire))
        return cleared;

    window.multiplyWithWindowingTable (fftData, static_cast<size_t> (fftSize));
    fft.performFrequencyOnlyForwardTransform (fftData);

    for (int i = 0; i < scopeSize; ++i)
    {
        const int bin = std::clamp (
            static_cast<int> (static_cast<float> (i) * (1.0f / 1024.0f) * fftSize * 0.5f), 0, fftSize / 2);
        const float magnitude = fftData[bin];
        float decibels =
            magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), floorDecibels) : floorDecibels;
        decibels = std::clamp (decibels - fftSizeDecibels, -spanDecibels, 0.0f);
        const float level = (decibels + spanDecibels) / spanDecibels;

        auto& shown = scope[static_cast<size_t> (i)];
        shown = level > shown ? level : level + (shown - level) * decay;
    }

    blockReady.store (false, std::memory_order_release);
    return true;
}
