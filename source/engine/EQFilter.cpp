/*
 * Coefficients are designed on the setters' threads and handed to the audio thread through one
 * guarded set. prepare resets the fields and that set, then designs. updateCoefficients installs a
 * design only when it is newer than the installed one. beginBlock copies a newly installed set
 * into the stereo section when it can take the lock.
 */
#include "EQFilter.h"

void EQFilter::prepare (double newSampleRate, int newType)
{
    sampleRate = newSampleRate;
    type = newType;
    frequency = 10000.0f;
    q = 0.5f;
    gain = 1.0f;
    active = true;

    {
        const juce::ScopedLock sl (lock);
        // The set is cleared first, so a design that fails at the new rate leaves the default set
        // installed rather than one made for the old rate.
        installed = BiquadCoefficients {};
        installedChanged = true;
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

    const juce::ScopedLock sl (lock);

    // Suppose updates numbered 5 and 6 overlap and 6 installs first. When 5 arrives, 5 is not
    // greater than 6, so it is dropped.
    if (generation > installedGeneration)
    {
        installed = *design;
        installedGeneration = generation;
        installedChanged.store (true, std::memory_order_release);
    }
}

BiquadCoefficients EQFilter::getCoefficients() const noexcept
{
    const juce::ScopedLock sl (lock);
    return installed;
}

double EQFilter::getMagnitudeForFrequency (double frequencyToMeasure) const noexcept
{
    return getCoefficients().getMagnitudeForFrequency (frequencyToMeasure, sampleRate);
}

void EQFilter::beginBlock() noexcept
{
    if (installedChanged.load (std::memory_order_acquire))
    {
        const juce::ScopedTryLock sl (lock);

        // If a setter holds the lock, installedChanged stays true and the copy is retried at the
        // next block.
        if (sl.isLocked())
        {
            biquad.setCoefficients (installed);
            installedChanged.store (false, std::memory_order_relaxed);
        }
    }

    if (historyResetRequested.exchange (false, std::memory_order_acq_rel))
        biquad.reset();
}
