#include "PreampConvolver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

// The stereo pair z = left + i right is transformed at once. For real signals the spectrum of each
// channel follows from bin k and the conjugate of its mirror bin -k: the sum S = Z[k] + conj Z[-k] is
// twice the left channel's spectrum, the difference D = Z[k] - conj Z[-k] is 2i times the right's. Each
// is multiplied with its channel's response spectrum (PreampResponse stores them scaled for this), and
// the two products L and R go back as one spectrum: L + iR at bin k, conj (L - iR) at the mirror bin.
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
constexpr PairBits realSigns { signBit, 0, signBit, 0 };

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

Pair timesI (Pair value) noexcept
{
    return flipSigns (__builtin_shufflevector (value, value, 1, 0, 3, 2), realSigns);
}

Pair swapHalves (Pair value) noexcept
{
    return __builtin_shufflevector (value, value, 2, 3, 0, 1);
}

Pair multiply (Pair a, Pair b) noexcept
{
    const Pair real = __builtin_shufflevector (a, a, 0, 0, 2, 2);
    const Pair imaginary = __builtin_shufflevector (a, a, 1, 1, 3, 3);
    return real * b + imaginary * timesI (b);
}

Complex multiply (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

Complex timesI (Complex value) noexcept
{
    return { -value.imag(), value.real() };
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
    , product (ComplexFft::makeArray (fft.getSize() + 2))
    , outputs { ComplexFft::makeArray (fft.getSize()), ComplexFft::makeArray (fft.getSize()) }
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
    currentOutput = 0;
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

    fft.backward (product.get(), outputs[currentOutput].get());
    const Complex* output = outputs[currentOutput].get() + position;
    if (overlapIsSilent)
        split<false> (output, nullptr, left, right, length);
    else
        split<true> (output, outputs[1 - currentOutput].get() + partitionSize + position, left, right,
                     length);

    position += length;
    if (position == partitionSize)
    {
        position = 0;
        currentOutput = 1 - currentOutput;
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
        const Complex* leftResponse = response->getLeftSpectrum (age);
        const Complex* rightResponse = response->getRightSpectrum (age);

        for (int k = 0; k < bins; k += 2)
        {
            Pair l = multiply (load (sums + k), load (leftResponse + k));
            Pair r = multiply (load (differences + k), load (rightResponse + k));
            if (age > 1)
            {
                l += load (earlierLeft.get() + k);
                r += load (earlierRight.get() + k);
            }
            store (earlierLeft.get() + k, l);
            store (earlierRight.get() + k, r);
        }
    }
}

template <bool keepHistory, bool addHistory>
void PreampConvolver::multiplySpectrum() noexcept
{
    const int size = fft.getSize();
    Complex* const z = spectrum.get();
    Complex* const y = product.get();
    Complex* const sums = historySums.get() + slot * bins;
    Complex* const differences = historyDifferences.get() + slot * bins;
    const Complex* const leftResponse = response->getLeftSpectrum (0);
    const Complex* const rightResponse = response->getRightSpectrum (0);

    z[size] = z[0];

    // Bins k and k + 1 with their mirrors -k and -k - 1, which lie backwards from the end.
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

        Pair l = multiply (sum, load (leftResponse + k));
        Pair r = multiply (difference, load (rightResponse + k));
        if constexpr (addHistory)
        {
            l += load (earlierLeft.get() + k);
            r += load (earlierRight.get() + k);
        }

        const Pair ir = timesI (r);
        store (y + k, l + ir);
        store (y + size - k - 1, swapHalves (conjugate (l - ir)));
    }

    // The middle bin is its own mirror.
    const int k = partitionSize;
    const Complex sum = z[k] + std::conj (z[k]), difference = z[k] - std::conj (z[k]);
    if constexpr (keepHistory)
    {
        sums[k] = sum;
        differences[k] = difference;
    }

    Complex l = multiply (sum, leftResponse[k]), r = multiply (difference, rightResponse[k]);
    if constexpr (addHistory)
    {
        l += earlierLeft[static_cast<size_t> (k)];
        r += earlierRight[static_cast<size_t> (k)];
    }
    y[k] = l + timesI (r);
}
