#pragma once

#include "dsp/ComplexFft.h"
#include "dsp/PreampResponse.h"

// The preamp's convolution of a stereo pair with a PreampResponse: no latency, blocks of any length,
// no allocation, lock or wait once built. A uniformly partitioned FFT convolution with overlap-add,
// the two channels sharing each transform as the real and imaginary parts of one complex signal. A
// part-filled partition is transformed as far as it goes, so that every output sample is complete
// when its input arrives.
class PreampConvolver
{
public:
    static constexpr int smallestPartition = 32;
    static constexpr int largestPartition = 1024;

    // The partition size for a session's largest block: the power of two at or above it, within
    // smallestPartition .. largestPartition.
    static int partitionSizeFor (int maximumBlockSize) noexcept;

    // Room for responses of `partitionSize` (from partitionSizeFor) and up to `maximumPartitions`
    // partitions.
    PreampConvolver (int partitionSize, int maximumPartitions);

    // Audio thread: convolves with `response` from now on, as if the input so far had been silence.
    // Null passes the input through. The response must stay alive while it is in use, and have this
    // convolver's partition size and no more partitions than it has room for; any other is not used.
    void setResponse (const PreampResponse* newResponse) noexcept;

    // Audio thread: forgets the input so far.
    void reset() noexcept;

    // Audio thread: convolves the samples in place. Without a right channel the left one is convolved
    // with the left channel of the response.
    void process (float* left, float* right, int numSamples) noexcept;

private:
    void processPart (float* left, float* right, int length) noexcept;
    void accumulateHistory() noexcept;

    template <bool keepHistory, bool addHistory>
    void multiplySpectrum() noexcept;

    ComplexFft fft;
    const int partitionSize;
    const int maximumPartitions;
    const int bins;

    const PreampResponse* response = nullptr;

    // The current partition's samples, then zeros: the forward transform's input.
    ComplexFft::Array input;
    // Its transform, with bin 0 repeated at the end so that every bin has its mirror at hand; then,
    // multiplied in place, the spectrum of the output: the backward transform's input.
    ComplexFft::Array spectrum;
    // The backward transform of this partition so far.
    ComplexFft::Array output;
    // The second half of the last whole partition's backward transform, which overlaps this one.
    ComplexFft::Array overlap;
    // The sums and differences of mirrored bins of the last partitions, one slot each, in a ring.
    ComplexFft::Array historySums, historyDifferences;
    // What the earlier partitions add to this one's spectrum: the left output's, and i times the right's.
    ComplexFft::Array earlierLeft, earlierRight;

    int position = 0;
    int slot = 0;
    int historyLength = 0;
    // No partition has ended since the last reset: there is nothing to overlap yet.
    bool overlapIsSilent = true;
};
