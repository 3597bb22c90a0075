#include "PreampResponse.h"

namespace
{
juce::AudioBuffer<float> asStereo (const juce::AudioBuffer<float>& response)
{
    const int length = juce::jmax (1, response.getNumSamples());
    juce::AudioBuffer<float> stereo (2, length);
    stereo.clear();
    if (response.getNumChannels() == 0 || response.getNumSamples() == 0)
    {
        // Nothing to convolve with: the unit impulse passes the input through.
        stereo.setSample (0, 0, 1.0f);
        stereo.setSample (1, 0, 1.0f);
        return stereo;
    }

    for (int channel = 0; channel < 2; ++channel)
        stereo.copyFrom (channel, 0, response, juce::jmin (channel, response.getNumChannels() - 1), 0,
                         length);
    return stereo;
}
} // namespace

PreampResponse::PreampResponse (const juce::AudioBuffer<float>& response, const ComplexFft& fft)
    : samples (asStereo (response))
    , partitionSize (fft.getSize() / 2)
    , numPartitions ((samples.getNumSamples() + partitionSize - 1) / partitionSize)
{
    const int size = fft.getSize();
    const int bins = binsFor (partitionSize);
    left = ComplexFft::makeArray (numPartitions * bins);
    right = ComplexFft::makeArray (numPartitions * bins);

    // Both channels in one transform: left as the real part, right as the imaginary part.
    auto packed = ComplexFft::makeArray (size), spectrum = ComplexFft::makeArray (size);

    // Unpacked, the left channel's spectrum is (T[k] + conj T[-k]) / 2 and the right's
    // (T[k] - conj T[-k]) / 2i. The convolver multiplies them with the sum 2 L and the difference 2i R of
    // its own input's mirrored bins, and its backward transform multiplies by the size n: so the left
    // spectrum is stored as (T[k] + conj T[-k]) / 4n, the right as -(T[k] - conj T[-k]) / 4n.
    const float leftScale = 0.25f / static_cast<float> (size);
    const float rightScale = -leftScale;

    for (int partition = 0; partition < numPartitions; ++partition)
    {
        const int start = partition * partitionSize;
        const int length = juce::jmin (partitionSize, samples.getNumSamples() - start);
        for (int i = 0; i < size; ++i)
            packed[static_cast<size_t> (i)] =
                i < length
                    ? ComplexFft::Complex (samples.getSample (0, start + i), samples.getSample (1, start + i))
                    : ComplexFft::Complex();

        fft.forward (packed.get(), spectrum.get());

        auto* leftBins = left.get() + partition * bins;
        auto* rightBins = right.get() + partition * bins;
        for (int bin = 0; bin <= partitionSize; ++bin)
        {
            const auto value = spectrum[static_cast<size_t> (bin)];
            const auto mirror = std::conj (spectrum[static_cast<size_t> ((size - bin) % size)]);
            leftBins[bin] = (value + mirror) * leftScale;
            rightBins[bin] = (value - mirror) * rightScale;
        }
    }
}

const ComplexFft::Complex* PreampResponse::getLeftSpectrum (int partition) const noexcept
{
    return left.get() + partition * binsFor (partitionSize);
}

const ComplexFft::Complex* PreampResponse::getRightSpectrum (int partition) const noexcept
{
    return right.get() + partition * binsFor (partitionSize);
}
