#pragma once

#include "ComplexFft.h"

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

    // Bins 0 .. partition size (and one bin of padding) of each channel's spectrum for a partition,
    // scaled for the way the convolver packs and unpacks the two channels; see PreampConvolver.cpp.
    const ComplexFft::Complex* getLeftSpectrum (int partition) const noexcept;
    const ComplexFft::Complex* getRightSpectrum (int partition) const noexcept;

    // Bins a partition's spectrum holds: half the transform, the middle bin and one bin of padding, so
    // that the bins go in pairs.
    static int binsFor (int partitionSize) noexcept { return partitionSize + 2; }

private:
    juce::AudioBuffer<float> samples;
    int partitionSize;
    int numPartitions;
    ComplexFft::Array left, right;
};
