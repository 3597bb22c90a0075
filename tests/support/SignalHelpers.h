/*
 * Builds and measures the audio signals of the DSP tests. makeSine writes the same sine to every
 * channel; measureAmplitude reads back the strength of one frequency, toDecibels turns that gain
 * into decibels, and allFinite catches NaN or infinite output. processInBlocks runs a whole buffer
 * through a processor in place, one host-sized block at a time.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>

namespace test
{
inline juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples,
                                          int numChannels = 2, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value =
            amplitude *
            static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, i, value);
    }
    return buffer;
}

// Amplitude of the component at `frequency` in samples [start, end) of one channel, by correlation
// with a sine and a cosine over a whole number of periods.
inline double measureAmplitude (const juce::AudioBuffer<float>& buffer, int channel, double frequency,
                                double sampleRate, int start, int end)
{
    const double samplesPerPeriod = sampleRate / frequency;
    // Only whole periods are kept: at 1000 Hz and 48000 Hz a period is 48 samples, so samples 0 to
    // 1000 give 20 periods and a length of 960; the range must hold at least one period, or length
    // is 0.
    const int periods = static_cast<int> ((end - start) / samplesPerPeriod);
    const int length = static_cast<int> (std::floor (periods * samplesPerPeriod));

    std::complex<double> sum;
    for (int i = start; i < start + length; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        sum += static_cast<double> (buffer.getSample (channel, i)) * std::polar (1.0, -phase);
    }
    // Over whole periods a sine of amplitude A sums to A * length / 2, so doubling and dividing by
    // length gives back A.
    return 2.0 * std::abs (sum) / length;
}

inline double toDecibels (double gain)
{
    // A gain of 0.5 gives about -6.02 dB; a gain of 0 gives minus infinity.
    return 20.0 * std::log10 (gain);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

// Runs a buffer through a processor in host-sized blocks.
template <typename Processor>
void processInBlocks (Processor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 run as 256, 256, 256 and
        // 232.
        const int length = std::min (blockSize, buffer.getNumSamples() - start);
        // The block refers to the buffer's own samples from `start`, so the processor's output
        // lands in `buffer`.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
    }
}
} // namespace test
