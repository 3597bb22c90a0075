#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The spectrum analyzer's samples and spectrum, in two sides that share one hand-over buffer. The audio
// side collects samples into 2048-sample blocks and hands each full block over through `blockReady`,
// unless the previous one has not been taken yet, in which case the new block is dropped. The display
// side windows and transforms a ready block and smooths the levels into its scope, which the analyzer
// component draws. Each side's buffers are its own; the hand-over buffer belongs to the audio side while
// `blockReady` is false and to the display side while it is true.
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

    // Audio thread only.
    class AudioSide
    {
    public:
        void pushSample (float sample) noexcept
        {
            if (fifoIndex == fftSize)
                handOverBlock();

            fifo[fifoIndex++] = sample;
        }

        // Once per block before any pushSample: applies a pending clear of its buffers.
        void beginBlock() noexcept;

    private:
        friend class AnalyzerFeed;
        friend struct AnalyzerFeedInternals; // the tests' look inside

        explicit AudioSide (AnalyzerFeed& owner) noexcept
            : feed (owner)
        {
        }
        void handOverBlock() noexcept;

        AnalyzerFeed& feed;
        float fifo[fftSize] {};
        int fifoIndex = 0;
    };

    // Message thread only.
    class DisplaySide
    {
    public:
        // Turns a ready block into the next frame of the scope and releases the block. Returns whether
        // the scope changed (a frame, or a pending clear applied).
        bool computeFrame() noexcept;

        // Applies a pending clear of the scope; a block still waiting is dropped with it. Returns whether
        // there was one.
        bool applyPendingDisplayClear() noexcept;

        // The smoothed levels of the last frame, 0 to 1, and the frequency each index stands for apart.
        const std::array<float, scopeSize>& getScope() const noexcept { return scope; }
        float getBinFrequency() const noexcept { return binFrequency; }

        // Whether a block waits to be taken.
        bool isBlockReady() const noexcept { return feed.blockReady.load (std::memory_order_acquire); }

    private:
        friend class AnalyzerFeed;
        friend struct AnalyzerFeedInternals;

        DisplaySide (AnalyzerFeed& owner, float sampleRate);

        AnalyzerFeed& feed;
        juce::dsp::FFT fft { fftOrder };
        juce::dsp::WindowingFunction<float> window { static_cast<size_t> (fftSize),
                                                     juce::dsp::WindowingFunction<float>::hann, true };
        const float binFrequency;
        const float decay;
        std::array<float, scopeSize> scope {};
    };

    explicit AnalyzerFeed (float sampleRate);

    AnalyzerFeed (const AnalyzerFeed&) = delete;
    AnalyzerFeed& operator= (const AnalyzerFeed&) = delete;

    AudioSide& audio() noexcept { return audioSide; }
    DisplaySide& display() noexcept { return displaySide; }
    const DisplaySide& display() const noexcept { return displaySide; }

    // Any thread: zeroes both sides' buffers and the hand-over buffer. Each side clears what it owns,
    // the audio side at its next block and the display side at its next frame or paint.
    void clear() noexcept;

private:
    friend struct AnalyzerFeedInternals;

    float fftData[2 * fftSize] {};
    std::atomic<bool> blockReady { false };
    std::atomic<bool> audioClearRequested { false };
    std::atomic<bool> displayClearRequested { false };

    AudioSide audioSide { *this };
    DisplaySide displaySide;
};
