/*
 * Builds one PreampResponse per preamp table row for a session, from the row's embedded WAV, and
 * keeps them for lookup. Each file is read by readAtRate, brought to the session's rate by
 * resample, then cut into partitions with an FFT of twice the partition size, which all rows
 * share. Rows that bypass, are missing or fail to read stay null. maximumPartitions records the
 * longest response, so a convolver can be sized to hold any row.
 */
#include "dsp/PreampResponses.h"

#include "dsp/PreampConvolver.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Frames read from a response file.
constexpr int longestResponseRead = 1024;

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& samples, double fileRate,
                                   double sampleRate)
{
    if (fileRate == sampleRate)
        return samples;

    const double samplesInPerOut = fileRate / sampleRate;
    // MemoryAudioSource takes a non-const buffer, so it reads from a copy.
    juce::AudioBuffer<float> source = samples;
    juce::MemoryAudioSource reader (source, false);
    juce::ResamplingAudioSource resampler (&reader, false, samples.getNumChannels());

    // For example, 1024 frames at a file rate of 48000 and a session rate of 44100 give 1024 /
    // (48000 / 44100) = 940.8, which rounds to 941 frames; at least one frame is always kept.
    const int length = juce::roundToInt (juce::jmax (1.0, samples.getNumSamples() / samplesInPerOut));
    resampler.setResamplingRatio (samplesInPerOut);
    resampler.prepareToPlay (length, fileRate);

    juce::AudioBuffer<float> result (samples.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}
} // namespace

juce::AudioBuffer<float> PreampResponses::readAtRate (const void* data, size_t size, double sampleRate)
{
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0) ||
        ! (sampleRate > 0.0))
        return {};

    const int channels = juce::jlimit (1, 2, static_cast<int> (reader->numChannels));
    // A 3000-frame file is cut to its first 1024 frames.
    const int length = static_cast<int> (
        juce::jmin (static_cast<juce::int64> (longestResponseRead), reader->lengthInSamples));
    juce::AudioBuffer<float> samples (channels, length);
    reader->read (samples.getArrayOfWritePointers(), channels, 0, length);

    auto atRate = resample (samples, reader->sampleRate, sampleRate);
    // In that example the gain is 48000 / 44100, about 1.088; equal rates give exactly 1.
    atRate.applyGain (static_cast<float> (reader->sampleRate / sampleRate));
    return atRate;
}

PreampResponses::PreampResponses (double sampleRate, int maximumBlockSize)
    : partitionSize (PreampConvolver::partitionSizeFor (maximumBlockSize))
{
    const ComplexFft fft (2 * partitionSize);

    for (size_t row = 0; row < preampIRs.size(); ++row)
    {
        int size = 0;
        const char* data = preampIRs[row].bypass
                               ? nullptr
                               : BinaryData::getNamedResource (preampIRs[row].resourceName, size);
        if (data == nullptr || size <= 0)
            continue;

        const auto samples = readAtRate (data, static_cast<size_t> (size), sampleRate);
        if (samples.getNumSamples() == 0)
            continue;

        responses[row] = std::make_unique<PreampResponse> (samples, fft);
        // This starts at 1, so it stays at least 1 even when every row is null.
        maximumPartitions = juce::jmax (maximumPartitions, responses[row]->getNumPartitions());
    }
}

const PreampResponse* PreampResponses::find (int row) const noexcept
{
    // Rows that are in range but have no response also return null here.
    return row >= 0 && static_cast<size_t> (row) < responses.size()
               ? responses[static_cast<size_t> (row)].get()
               : nullptr;
}
