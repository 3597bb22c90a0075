#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The spectrum analyzer's samples and spectrum. The audio side collects samples into 2048-sample
// blocks; each full block is handed to the display side through `blockReady`, unless the previous one
// has not been taken yet, in which case the new block is dropped. The display side windows and
// transforms a ready block and smooths the levels into `scope`, which the analyzer component draws.
//
// Threads: pushSample and beginBlock run on the audio thread, computeFrame and
// applyPendingDisplayClear on the message thread; clear may be called from any thread.
class AnalyzerFeed
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int scopeSize = 1024;

    // A scope level runs from 0 (this far below full scale, or quieter) to 1 (full scale).
    static constexpr float spanDecibels = 72.0f;
    static constexpr float levelToDecibels (float level) noexcept
    {
        return level * spanDecibels - spanDecibels;
    }

    explicit AnalyzerFeed (float sampleRate);

    AnalyzerFeed (const AnalyzerFeed&) = delete;
    AnalyzerFeed& operator= (const AnalyzerFeed&) = delete;

    // Audio thread.
    void pushSample (float sample) noexcept
    {
        if (fifoIndex == fftSize)
            handOverBlock();

        fifo[fifoIndex++] = sample;
    }

    // Audio thread, once per block before any pushSample: applies a pending clear of its buffers.
    void beginBlock() noexcept;

    // Any thread: zeroes fifo, fftData and scope. Each side clears the buffers it owns, the audio side
    // at its next block and the display side at its next frame or paint.
    void clear() noexcept;

    // Message thread: turns a ready block into the next frame of `scope` and releases the block. Returns
    // whether `scope` changed (a frame, or a pending clear applied).
    bool computeFrame() noexcept;

    // Message thread: applies a pending clear of `scope`; a block still waiting is dropped with it.
    // Returns whether there was one.
    bool applyPendingDisplayClear() noexcept;

    // Message thread: the smoothed levels of the last frame, 0 to 1, and the frequency each index stands
    // for apart.
    const std::array<float, scopeSize>& getScope() const noexcept { return scope; }
    float getBinFrequency() const noexcept { return binFrequency; }

    // Any thread: whether a block waits for the display side to take it.
    bool isBlockReady() const noexcept { return blockReady.load (std::memory_order_acquire); }

private:
    // The tests look at the buffers through this.
    friend struct AnalyzerFeedInternals;

    void handOverBlock() noexcept;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { static_cast<size_t> (fftSize),
                                                 juce::dsp::WindowingFunction<float>::hann, true };
    const float binFrequency;
    const float decay;

    // The audio side's.
    float fifo[fftSize] {};
    int fifoIndex = 0;
    // Written by the audio side while blockReady is false, read by the display side while it is true.
    float fftData[2 * fftSize] {};
    std::atomic<bool> blockReady { false };
    // The display side's.
    std::array<float, scopeSize> scope {};

    std::atomic<bool> audioClearRequested { false };
    std::atomic<bool> displayClearRequested { false };
};
