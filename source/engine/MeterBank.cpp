/*
 * The five followers share one sample rate. Changing the release gives the phase follower its own
 * attack time, and publishing can be cleared to zero.
 */
#include "MeterBank.h"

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
