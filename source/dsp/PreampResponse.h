#pragma once

#include "dsp/ComplexFft.h"

#include <juce_audio_basics/juce_audio_basics.h>

// One stereo preamp response at the session's rate, ready for PreampConvolver: cut into partitions of
// the convolver's partition size, each transformed and scaled so that the convolver only multiplies
// and adds. Built off the audio thread; read-only afterwards.
class PreampResponse
{
public:
    // `samples` has one channel (used for both) or two. `fft` has twice the partition size.
    PreampResponse (const juce::AudioBuffer<float>& samples, const ComplexFft& fft);

    // The response as it is convolved, at the session's rate: always two channels.
    const juce::AudioBuffer<float>& getSamples() const noexcept { return samples; }

    int getPartitionSize() const noexcept { return partitionSize; }
    int getNumPartitions() const noexcept { return numPartitions; }

    // Bins 0 .. partition size (and one bin of padding) of one channel's spectrum for one partition,
    // scaled for the way the convolver packs and unpacks the two channels (see PreampConvolver.cpp) and
    // laid out so that multiplying a bin takes one shuffle: each bin's real part twice in `reals`, its
    // imaginary part negated and then as it is in `imaginaries`.
    struct Spectrum
    {
        const ComplexFft::Complex* reals;
        const ComplexFft::Complex* imaginaries;
    };

    Spectrum getSpectrum (int partition, int channel) const noexcept;

    // Bins a partition's spectrum holds: half the transform, the middle bin and one bin of padding, so
    // that the bins go in pairs.
    static int binsFor (int partitionSize) noexcept { return partitionSize + 2; }

private:
    // Where a partition's channel starts in `spectra`.
    int offsetOf (int partition, int channel) const noexcept;

    juce::AudioBuffer<float> samples;
    int partitionSize;
    int numPartitions;
    // For each partition and channel, in that order: the reals of its bins, then their imaginaries.
    ComplexFft::Array spectra;
};
