#pragma once

#include "dsp/PreampResponse.h"
#include "model/PreampTable.h"

#include <array>
#include <memory>

// The preamp rows' responses, prepared for one session when the engine is built, so that the audio
// thread only picks one. Each embedded WAV is brought to the session's rate as the preamp stage has
// always done it: its first 1024 frames of one or two channels are read, resampled by the framework's
// resampling source to the length scaled by the ratio of the rates, and multiplied by the ratio of the
// file's rate to the session's, which keeps the response's gain. They are not normalised.
class PreampResponses
{
public:
    PreampResponses (double sampleRate, int maximumBlockSize);

    // The response of a preamp row, or null for Neutral, rows outside the table and unreadable data.
    const PreampResponse* find (int row) const noexcept;

    int getPartitionSize() const noexcept { return partitionSize; }
    int getMaximumPartitions() const noexcept { return maximumPartitions; }

    // The samples of an impulse response file at `sampleRate`, as described above; no samples when the
    // data is not a readable WAV file.
    static juce::AudioBuffer<float> readAtRate (const void* data, size_t size, double sampleRate);

private:
    const int partitionSize;
    std::array<std::unique_ptr<PreampResponse>, preampIRs.size()> responses;
    int maximumPartitions = 1;
};
