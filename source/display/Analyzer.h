#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The spectrum analyzer. The audio side collects samples into 2048-sample blocks; each full block is
// handed to the display side through `blockReady`, unless the previous one has not been taken yet,
// in which case the new block is dropped. The display side windows and transforms a ready block,
// smooths the levels into `scope` and draws them.
class Analyzer : public juce::Component
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int scopeSize = 1024;

    explicit Analyzer (float sampleRate);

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

    // Message thread: turns a ready block into the next frame of `scope` and releases the block.
    void computeFrame() noexcept;

    // Message thread: rebuilds `plot`, `roundedPlot` and the peak from `scope`. Once the window has its
    // size, this makes no heap call unless the readout's text changes.
    void rebuildPlot();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { static_cast<size_t> (fftSize),
                                                 juce::dsp::WindowingFunction<float>::hann, true };
    const float binFrequency;

    float fifo[fftSize] {};
    float fftData[2 * fftSize] {};
    int fifoIndex = 0;
    std::atomic<bool> blockReady { false };
    float scope[scopeSize] {};

    const float decay;
    bool frozen = false;
    bool showPeak = false;
    bool filled = true;
    bool rounded = true;
    float peakLevel = 0.0f;
    juce::String peakText;
    juce::Point<int> peakPosition { -1, -1 };
    int holdCount = 0;
    int holdFrames = 25;
    juce::ColourGradient fillGradient;
    juce::Colour fillColour { 0xff0000ff };
    juce::Colour lineColour { 0xffffffff };
    juce::Path plot;
    juce::Path roundedPlot;

private:
    void handOverBlock() noexcept;
    void applyPendingDisplayClear() noexcept;
    juce::Point<float> dotOnPlot (int pointIndex) const;
    void updatePeakText (float frequency);

    std::array<juce::Point<float>, scopeSize + 1> plotPoints;
    int numPlotPoints = 0;
    char peakTextBuffer[64] {};
    juce::GlyphArrangement peakGlyphs;

    std::atomic<bool> audioClearRequested { false };
    std::atomic<bool> displayClearRequested { false };
};
