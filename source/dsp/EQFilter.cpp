/*
 * Turns the design fields into coefficients and carries them, without any thread waiting, to
 * readers and to the audio thread. updateCoefficients raises a request, and whichever thread wins
 * `installing` designs and installs until no request is left. install publishes each set under a
 * sequence count for getCoefficients and hands it through a three-slot exchange that beginBlock
 * takes up at the start of a block. prepare runs before any audio.
 */
#include "dsp/EQFilter.h"

void EQFilter::prepare (double newSampleRate, int newType)
{
    sampleRate = newSampleRate;
    type = newType;
    frequency = 10000.0f;
    q = 0.5f;
    gain = 1.0f;
    active = true;

    historyResetRequested = true;
    updateCoefficients();
}

void EQFilter::updateCoefficients() noexcept
{
    designGeneration.fetch_add (1, std::memory_order_relaxed);
    installRequest.store (true);

    // A request stored while another thread installs is seen by it: either in its loop, or here again
    // after it has let go.
    while (installRequest.load() && ! installing.exchange (true))
    {
        installRequested();
        installing.store (false);
    }
}

void EQFilter::installRequested() noexcept
{
    // The request is cleared before designing, so one stored meanwhile makes the loop design again
    // from the newer fields.
    while (installRequest.exchange (false))
    {
        const auto design = designBiquad (
            { type.load (std::memory_order_relaxed), frequency.load (std::memory_order_relaxed),
              q.load (std::memory_order_relaxed), gain.load (std::memory_order_relaxed), sampleRate });
        // When designBiquad gives no design, the set installed before stays in use.
        if (design)
            install (*design);
    }
}

void EQFilter::install (const BiquadCoefficients& coefficients) noexcept
{
    const std::array<float, 5> values { coefficients.b0, coefficients.b1, coefficients.b2, coefficients.a1,
                                        coefficients.a2 };
    // The count is odd while the five values are written, for example 4 to 5, then 6 after them.
    installedSequence.fetch_add (1, std::memory_order_acq_rel);
    for (size_t i = 0; i < values.size(); ++i)
        installed[i].store (values[i], std::memory_order_relaxed);
    installedSequence.fetch_add (1, std::memory_order_release);

    slots[installSlot] = coefficients;
    // The filled slot goes to the middle, marked new; the old middle slot, unmarked, is the next
    // to fill, so the installer never writes the slot the audio thread holds.
    installSlot = middleSlot.exchange (installSlot | newSetMark, std::memory_order_acq_rel) & ~newSetMark;
}

BiquadCoefficients EQFilter::getCoefficients() const noexcept
{
    for (;;)
    {
        const auto before = installedSequence.load (std::memory_order_acquire);
        std::array<float, 5> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = installed[i].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // Retries when a write was under way at the start or began during the reads.
        if ((before & 1u) == 0 && installedSequence.load (std::memory_order_relaxed) == before)
            return { values[0], values[1], values[2], values[3], values[4] };
    }
}

double EQFilter::getMagnitudeForFrequency (double frequencyToMeasure) const noexcept
{
    return getCoefficients().getMagnitudeForFrequency (frequencyToMeasure, sampleRate);
}

void EQFilter::beginBlock() noexcept
{
    if ((middleSlot.load (std::memory_order_relaxed) & newSetMark) != 0)
    {
        // The slot handed back is unmarked, so the same set is not taken up twice.
        audioSlot = middleSlot.exchange (audioSlot, std::memory_order_acq_rel) & ~newSetMark;
        biquad.setCoefficients (slots[audioSlot]);
    }

    if (historyResetRequested.exchange (false, std::memory_order_acq_rel))
        biquad.reset();
}
