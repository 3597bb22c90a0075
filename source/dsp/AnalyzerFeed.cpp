/*
 * Carries analyzer samples from the audio thread to the display through one shared buffer guarded
 * by blockReady, and turns each handed-over block into smoothed scope levels. The audio side
 * writes fftData only while blockReady is false and sets it with a release store. The display side
 * reads fftData only after an acquire load sees true, and releases it by storing false. A clear is
 * two flags, and each side consumes its own with an exchange.
 */
#include "dsp/AnalyzerFeed.h"

#include <algorithm>
#include <cmath>

namespace
{
// 20 · log10(2048) ≈ 66.2 dB. It is subtracted from each bin so that a magnitude of 2048 maps to 0
// dB, the top of the scope.
const float fftSizeDecibels = 20.0f * std::log10 (static_cast<float> (AnalyzerFeed::fftSize));
constexpr float floorDecibels = -100.0f;
} // namespace

AnalyzerFeed::AnalyzerFeed (float sampleRate)
    : displaySide (*this, sampleRate)
{
}

// At 48 kHz, 24000 / 1023 ≈ 23.46 Hz per scope index. The decay is 0.01^(1/50) ≈ 0.912, so after
// 50 frames with no higher level the excess over the current level shrinks to 1 %.
AnalyzerFeed::DisplaySide::DisplaySide (AnalyzerFeed& owner, float sampleRate)
    : feed (owner)
    , binFrequency (sampleRate * 0.5f / 1023.0f)
    , decay (std::exp (std::log (0.01f) / 50.0f))
{
}

void AnalyzerFeed::AudioSide::handOverBlock() noexcept
{
    // When the last block has not been taken, this block is dropped. fifoIndex is still reset, so
    // collection starts again from zero.
    if (! feed.blockReady.load (std::memory_order_acquire))
    {
        // fftData is twice fftSize long. The zero fill leaves the second half empty for the
        // transform to work in.
        std::fill (std::begin (feed.fftData), std::end (feed.fftData), 0.0f);
        std::copy (std::begin (fifo), std::end (fifo), std::begin (feed.fftData));
        feed.blockReady.store (true, std::memory_order_release);
    }

    fifoIndex = 0;
}

void AnalyzerFeed::AudioSide::beginBlock() noexcept
{
    if (! feed.audioClearRequested.exchange (false, std::memory_order_acq_rel))
        return;

    std::fill (std::begin (fifo), std::end (fifo), 0.0f);

    // The hand-over buffer is zeroed only while the audio side owns it, that is, while no block
    // waits.
    if (! feed.blockReady.load (std::memory_order_acquire))
        std::fill (std::begin (feed.fftData), std::end (feed.fftData), 0.0f);
}

void AnalyzerFeed::clear() noexcept
{
    audioClearRequested.store (true, std::memory_order_release);
    displayClearRequested.store (true, std::memory_order_release);
}

bool AnalyzerFeed::DisplaySide::applyPendingDisplayClear() noexcept
{
    if (! feed.displayClearRequested.exchange (false, std::memory_order_acq_rel))
        return false;

    scope.fill (0.0f);

    // A block still waiting holds samples from before the clear: it is dropped, not shown.
    feed.blockReady.store (false, std::memory_order_release);
    return true;
}

bool AnalyzerFeed::DisplaySide::computeFrame() noexcept
{
    const bool cleared = applyPendingDisplayClear();

    if (! feed.blockReady.load (std::memory_order_acquire))
        return cleared;

    auto* const block = feed.fftData;
    window.multiplyWithWindowingTable (block, static_cast<size_t> (fftSize));
    fft.performFrequencyOnlyForwardTransform (block);

    for (int i = 0; i < scopeSize; ++i)
    {
        // i · (1/1024) · 2048 · 0.5 = i, so scope index i reads bin i. The clamp keeps the index
        // within 0…1024.
        const int bin = std::clamp (
            static_cast<int> (static_cast<float> (i) * (1.0f / 1024.0f) * fftSize * 0.5f), 0, fftSize / 2);
        const float magnitude = block[bin];
        // A zero magnitude or a very small one becomes -100 dB. After the 66.2 dB offset and the
        // clamp to -72…0, the level is (dB + 72) / 72. For example, -36 dB gives 0.5.
        float decibels =
            magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), floorDecibels) : floorDecibels;
        decibels = std::clamp (decibels - fftSizeDecibels, -spanDecibels, 0.0f);
        const float level = (decibels + spanDecibels) / spanDecibels;

        auto& shown = scope[static_cast<size_t> (i)];
        // A higher level takes over at once. A lower one is approached through the decay, falling
        // 8.8 % of the gap per frame.
        shown = level > shown ? level : level + (shown - level) * decay;
    }

    // Storing false hands the buffer back to the audio side.
    feed.blockReady.store (false, std::memory_order_release);
    return true;
}
