#include "dsp/PreampConvolver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

// The stereo pair z = left + i right is transformed at once. For real signals the spectrum of each
// channel follows from bin k and the conjugate of its mirror bin -k: the sum S = Z[k] + conj Z[-k] is
// twice the left channel's spectrum, the difference D = Z[k] - conj Z[-k] is 2i times the right's. Each
// is multiplied with its channel's response spectrum (PreampResponse stores them scaled for this, the
// right one times i), and the two products L and iR go back as one spectrum: L + iR at bin k,
// conj (L - iR) at the mirror bin.
// The backward transform then holds the left output in its real parts and the right in its imaginary
// parts. Responses longer than a partition continue in later partitions, whose sums and differences
// are kept in a ring and multiplied with the later partitions of the response once per partition.
namespace
{
using Complex = ComplexFft::Complex;

// Two complex values: real, imaginary, real, imaginary.
using Pair = float __attribute__ ((vector_size (16)));
using PairBits = std::int32_t __attribute__ ((vector_size (16)));

constexpr std::int32_t signBit = std::numeric_limits<std::int32_t>::min();
constexpr PairBits imaginarySigns { 0, signBit, 0, signBit };

Pair load (const Complex* from) noexcept
{
    Pair value;
    std::memcpy (&value, from, sizeof (value));
    return value;
}

void store (Complex* to, Pair value) noexcept
{
    std::memcpy (static_cast<void*> (to), &value, sizeof (value));
}

Pair loadSamples (const float* from) noexcept
{
    Pair value;
    std::memcpy (&value, from, sizeof (value));
    return value;
}

void storeSamples (float* to, Pair value) noexcept
{
    std::memcpy (to, &value, sizeof (value));
}

Pair flipSigns (Pair value, PairBits signs) noexcept
{
    return reinterpret_cast<Pair> (reinterpret_cast<PairBits> (value) ^ signs);
}

Pair conjugate (Pair value) noexcept
{
    return flipSigns (value, imaginarySigns);
}

Pair swapHalves (Pair value) noexcept
{
    return __builtin_shufflevector (value, value, 2, 3, 0, 1);
}

// Two bins times two bins of a response spectrum, from its reals (re, re) and imaginaries (-im, im).
Pair multiply (Pair value, const PreampResponse::Spectrum& response, int bin) noexcept
{
    const Pair swapped = __builtin_shufflevector (value, value, 1, 0, 3, 2);
    return load (response.reals + bin) * value + load (response.imaginaries + bin) * swapped;
}

Complex multiply (Complex value, const PreampResponse::Spectrum& response, int bin) noexcept
{
    const auto k = static_cast<size_t> (bin);
    const float real = response.reals[k].real(), imaginary = response.imaginaries[k].imag();
    return { value.real() * real - value.imag() * imaginary, value.real() * imaginary + value.imag() * real };
}

// Left and right samples into complex values; no right channel is silence.
void interleave (const float* left, const float* right, Complex* to, int length) noexcept
{
    int i = 0;
    if (right != nullptr)
    {
        for (; i + 4 <= length; i += 4)
        {
            const Pair l = loadSamples (left + i), r = loadSamples (right + i);
            store (to + i, __builtin_shufflevector (l, r, 0, 4, 1, 5));
            store (to + i + 2, __builtin_shufflevector (l, r, 2, 6, 3, 7));
        }
    }

    for (; i < length; ++i)
        to[i] = Complex (left[i], right != nullptr ? right[i] : 0.0f);
}

// Complex values, plus an overlap unless there is none, out to the left and right samples.
template <bool withOverlap>
void split (const Complex* values, const Complex* overlap, float* left, float* right, int length) noexcept
{
    int i = 0;
    if (right != nullptr)
    {
        for (; i + 4 <= length; i += 4)
        {
            Pair a = load (values + i), b = load (values + i + 2);
            if constexpr (withOverlap)
            {
                a += load (overlap + i);
                b += load (overlap + i + 2);
            }
            storeSamples (left + i, __builtin_shufflevector (a, b, 0, 2, 4, 6));
            storeSamples (right + i, __builtin_shufflevector (a, b, 1, 3, 5, 7));
        }
    }

    for (; i < length; ++i)
    {
        const Complex value = withOverlap ? values[i] + overlap[i] : values[i];
        left[i] = value.real();
        if (right != nullptr)
            right[i] = value.imag();
    }
}
} // namespace

int PreampConvolver::partitionSizeFor (int maximumBlockSize) noexcept
{
    return juce::nextPowerOfTwo (juce::jlimit (smallestPartition, largestPartition, maximumBlockSize));
}

PreampConvolver::PreampConvolver (int newPartitionSize, int newMaximumPartitions)
    : fft (2 * newPartitionSize)
    , partitionSize (newPartitionSize)
    , maximumPartitions (juce::jmax (1, newMaximumPartitions))
    , bins (PreampResponse::binsFor (newPartitionSize))
    , input (ComplexFft::makeArray (fft.getSize()))
    , spectrum (ComplexFft::makeArray (fft.getSize() + 2))
    , output (ComplexFft::makeArray (fft.getSize()))
    , overlap (ComplexFft::makeArray (newPartitionSize))
    , historySums (ComplexFft::makeArray (maximumPartitions * bins))
    , historyDifferences (ComplexFft::makeArray (maximumPartitions * bins))
    , earlierLeft (ComplexFft::makeArray (bins))
    , earlierRight (ComplexFft::makeArray (bins))
{
}

void PreampConvolver::setResponse (const PreampResponse* newResponse) noexcept
{
    const bool fits = newResponse == nullptr || (newResponse->getPartitionSize() == partitionSize &&
                                                 newResponse->getNumPartitions() <= maximumPartitions);
    jassert (fits);
    response = fits ? newResponse : nullptr;
    reset();
}

void PreampConvolver::reset() noexcept
{
    position = 0;
    slot = 0;
    historyLength = 0;
    overlapIsSilent = true;
}

void PreampConvolver::process (float* left, float* right, int numSamples) noexcept
{
    if (response == nullptr || left == nullptr)
        return;

    for (int done = 0; done < numSamples;)
    {
        const int length = juce::jmin (numSamples - done, partitionSize - position);
        processPart (left + done, right != nullptr ? right + done : nullptr, length);
        done += length;
    }
}

void PreampConvolver::processPart (float* left, float* right, int length) noexcept
{
    interleave (left, right, input.get() + position, length);

    if (position == 0)
    {
        // What is left of the partition from before must read as silence until it arrives.
        std::fill (input.get() + length, input.get() + partitionSize, Complex());
        accumulateHistory();
    }

    fft.forward (input.get(), spectrum.get());

    const bool keepHistory = response->getNumPartitions() > 1;
    if (keepHistory && historyLength > 0)
        multiplySpectrum<true, true>();
    else if (keepHistory)
        multiplySpectrum<true, false>();
    else
        multiplySpectrum<false, false>();

    fft.backward (spectrum.get(), output.get());
    if (overlapIsSilent)
        split<false> (output.get() + position, nullptr, left, right, length);
    else
        split<true> (output.get() + position, overlap.get() + position, left, right, length);

    position += length;
    if (position == partitionSize)
    {
        position = 0;
        std::copy_n (output.get() + partitionSize, partitionSize, overlap.get());
        overlapIsSilent = false;
        if (keepHistory)
        {
            slot = (slot + 1) % response->getNumPartitions();
            historyLength = juce::jmin (historyLength + 1, response->getNumPartitions() - 1);
        }
    }
}

// Once per partition: the earlier partitions of the input times the later partitions of the response.
void PreampConvolver::accumulateHistory() noexcept
{
    const int numPartitions = response->getNumPartitions();

    for (int age = 1; age <= historyLength; ++age)
    {
        const int earlierSlot = (slot + numPartitions - age) % numPartitions;
        const Complex* sums = historySums.get() + earlierSlot * bins;
        const Complex* differences = historyDifferences.get() + earlierSlot * bins;
        const auto leftResponse = response->getSpectrum (age, 0);
        const auto rightResponse = response->getSpectrum (age, 1);

        for (int k = 0; k < bins; k += 2)
        {
            Pair l = multiply (load (sums + k), leftResponse, k);
            Pair ir = multiply (load (differences + k), rightResponse, k);
            if (age > 1)
            {
                l += load (earlierLeft.get() + k);
                ir += load (earlierRight.get() + k);
            }
            store (earlierLeft.get() + k, l);
            store (earlierRight.get() + k, ir);
        }
    }
}

template <bool keepHistory, bool addHistory>
void PreampConvolver::multiplySpectrum() noexcept
{
    const int size = fft.getSize();
    Complex* const z = spectrum.get();
    Complex* const sums = historySums.get() + slot * bins;
    Complex* const differences = historyDifferences.get() + slot * bins;
    const auto leftResponse = response->getSpectrum (0, 0);
    const auto rightResponse = response->getSpectrum (0, 1);

    z[size] = z[0];

    // Bins k and k + 1 with their mirrors -k and -k - 1, which lie backwards from the end. Each step
    // reads and writes only its own four bins, so the product can take the spectrum's place.
    for (int k = 0; k < partitionSize; k += 2)
    {
        const Pair value = load (z + k);
        const Pair mirror = conjugate (swapHalves (load (z + size - k - 1)));
        const Pair sum = value + mirror, difference = value - mirror;
        if constexpr (keepHistory)
        {
            store (sums + k, sum);
            store (differences + k, difference);
        }

        // The left output's spectrum, and i times the right's.
        Pair l = multiply (sum, leftResponse, k);
        Pair ir = multiply (difference, rightResponse, k);
        if constexpr (addHistory)
        {
            l += load (earlierLeft.get() + k);
            ir += load (earlierRight.get() + k);
        }

        store (z + k, l + ir);
        store (z + size - k - 1, swapHalves (conjugate (l - ir)));
    }

    // The middle bin is its own mirror.
    const int k = partitionSize;
    const Complex sum = z[k] + std::conj (z[k]), difference = z[k] - std::conj (z[k]);
    if constexpr (keepHistory)
    {
        sums[k] = sum;
        differences[k] = difference;
    }

    Complex l = multiply (sum, leftResponse, k), ir = multiply (difference, rightResponse, k);
    if constexpr (addHistory)
    {
        l += earlierLeft[static_cast<size_t> (k)];
        ir += earlierRight[static_cast<size_t> (k)];
    }
    z[k] = l + ir;
}
