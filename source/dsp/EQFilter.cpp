#include "dsp/EQFilter.h"

void EQFilter::prepare (double newSampleRate, int newType)
{
    sampleRate = newSampleRate;
    type = newType;
    frequency = 10000.0f;
    q = 0.5f;
    gain = 1.0f;
    active = true;

    {
        const std::lock_guard<std::mutex> lock (installLock);
        install (BiquadCoefficients {}, installedGeneration);
    }

    historyResetRequested = true;
    updateCoefficients();
}

void EQFilter::updateCoefficients() noexcept
{
    // Numbering each design orders concurrent updates: a design only replaces an older one, and the
    // newest design has seen every field stored before it was numbered.
    const auto generation = designGeneration.fetch_add (1, std::memory_order_acq_rel) + 1;

    const auto design = designBiquad (
        { type.load (std::memory_order_relaxed), frequency.load (std::memory_order_relaxed),
          q.load (std::memory_order_relaxed), gain.load (std::memory_order_relaxed), sampleRate });
    if (! design)
        return;

    const std::lock_guard<std::mutex> lock (installLock);

    if (generation > installedGeneration)
        install (*design, generation);
}

void EQFilter::install (const BiquadCoefficients& coefficients, std::uint64_t generation) noexcept
{
    installed = coefficients;
    installedGeneration = generation;

    slots[installSlot] = coefficients;
    installSlot = middleSlot.exchange (installSlot | newSetMark, std::memory_order_acq_rel) & ~newSetMark;
}

BiquadCoefficients EQFilter::getCoefficients() const noexcept
{
    const std::lock_guard<std::mutex> lock (installLock);
    return installed;
}

double EQFilter::getMagnitudeForFrequency (double frequencyToMeasure) const noexcept
{
    return getCoefficients().getMagnitudeForFrequency (frequencyToMeasure, sampleRate);
}

void EQFilter::beginBlock() noexcept
{
    if ((middleSlot.load (std::memory_order_relaxed) & newSetMark) != 0)
    {
        audioSlot = middleSlot.exchange (audioSlot, std::memory_order_acq_rel) & ~newSetMark;
        biquad.setCoefficients (slots[audioSlot]);
    }

    if (historyResetRequested.exchange (false, std::memory_order_acq_rel))
        biquad.reset();
}
