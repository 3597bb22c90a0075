#include "dsp/PreampResponse.h"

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
    , spectra (ComplexFft::makeArray (numPartitions * 2 * 2 * binsFor (partitionSize)))
{
    const int size = fft.getSize();
    const int bins = binsFor (partitionSize);

    // Both channels in one transform: left as the real part, right as the imaginary part.
    auto packed = ComplexFft::makeArray (size), spectrum = ComplexFft::makeArray (size);

    // Unpacked, the left channel's spectrum is (T[k] + conj T[-k]) / 2 and the right's
    // (T[k] - conj T[-k]) / 2i. The convolver multiplies them with the sum 2 L and the difference 2i R of
    // its own input's mirrored bins, and its backward transform multiplies by the size n: so the left
    // spectrum is stored as (T[k] + conj T[-k]) / 4n and the right one as -(T[k] - conj T[-k]) / 4n, but
    // times i, ready to be the imaginary part of the output: -i (T[k] - conj T[-k]) / 4n.
    const float scale = 0.25f / static_cast<float> (size);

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

        for (int bin = 0; bin <= partitionSize; ++bin)
        {
            const auto value = spectrum[static_cast<size_t> (bin)];
            const auto mirror = std::conj (spectrum[static_cast<size_t> ((size - bin) % size)]);
            const auto difference = value - mirror;
            const ComplexFft::Complex channels[] = {
                (value + mirror) * scale, ComplexFft::Complex (difference.imag(), -difference.real()) * scale
            };
            for (int channel = 0; channel < 2; ++channel)
            {
                auto* const reals = spectra.get() + offsetOf (partition, channel);
                reals[bin] = { channels[channel].real(), channels[channel].real() };
                reals[bin + bins] = { -channels[channel].imag(), channels[channel].imag() };
            }
        }
    }
}

PreampResponse::Spectrum PreampResponse::getSpectrum (int partition, int channel) const noexcept
{
    const ComplexFft::Complex* const reals = spectra.get() + offsetOf (partition, channel);
    return { reals, reals + binsFor (partitionSize) };
}

int PreampResponse::offsetOf (int partition, int channel) const noexcept
{
    return (2 * partition + channel) * 2 * binsFor (partitionSize);
}
