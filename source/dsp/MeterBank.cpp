/*
 * Sets up the five followers and ends a pass: the phase follower steps through whatever its queue
 * still holds, then every follower's state is stored and the five values are published for the
 * editor.
 */
#include "dsp/MeterBank.h"

MeterBank::MeterBank (float sampleRate)
{
    for (auto& follower : followers)
        follower.sampleRate = sampleRate;
}

void MeterBank::setReleaseTime (float milliseconds) noexcept
{
    for (size_t m = 0; m < followers.size(); ++m)
        followers[m].setTimes (m == phase ? phaseAttackMs : levelAttackMs, milliseconds);
}

void MeterBank::zeroValues() noexcept
{
    for (auto& value : values)
        value.store (0.0f, std::memory_order_relaxed);
}

float MeterBank::followPendingPhase (float level, size_t position) noexcept
{
    const float attack = phaseCoefficient (&LevelFollower::attack);
    const float release = phaseCoefficient (&LevelFollower::release);
    const auto followFrom = [this, attack, release, &level] (size_t first, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            level = LevelFollower::follow (level, phaseInputs[(first + i) % phaseLag], attack, release);
    };

    // Example: position 6 gives 2 queued frames; places 6, 7, 0, 1, 2, 3 are followed first, then
    // places 4 and 5 are worked out and followed.
    const size_t numQueued = position % phaseBatch;
    followFrom (position, phaseLag - numQueued);

    if (numQueued > 0)
    {
        workOutPhaseInputs (position - numQueued);
        followFrom (position - numQueued, numQueued);
    }

    // The input at the place before `position` is the last one followed.
    followers[phase].lastInput = phaseInputs[(position + phaseLag - 1) % phaseLag];
    return level;
}

void MeterBank::endPass (StereoFrame levels, StereoFrame magnitudes, float phaseLevel,
                         size_t position) noexcept
{
    phaseLevel = followPendingPhase (phaseLevel, position);

    for (size_t m = 0; m < phase; ++m)
    {
        followers[m].value = levels[m];
        followers[m].lastInput = magnitudes[m];
        values[m].store (levels[m], std::memory_order_relaxed);
    }

    followers[phase].value = phaseLevel;
    // Only the published value is clamped; the follower keeps its level unclamped.
    values[phase].store (std::clamp (phaseLevel, 0.0f, 1.0f), std::memory_order_relaxed);
}
