#include "MeterBank.h"

#include <algorithm>

namespace
{
template <typename Followers>
StereoFrame loadLevelCoefficients (const Followers& followers,
                                   std::atomic<float> LevelFollower::*coefficient) noexcept
{
    return StereoFrame { (followers[0].*coefficient).load (std::memory_order_relaxed),
                         (followers[1].*coefficient).load (std::memory_order_relaxed),
                         (followers[2].*coefficient).load (std::memory_order_relaxed),
                         (followers[3].*coefficient).load (std::memory_order_relaxed) };
}
} // namespace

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

//==============================================================================
MeterBank::Pass::Pass (MeterBank& bankToRun) noexcept
    : bank (bankToRun)
    , attacks (loadLevelCoefficients (bank.followers, &LevelFollower::attack))
    , releases (loadLevelCoefficients (bank.followers, &LevelFollower::release))
    , levels { bank.followers[inputLeft].value, bank.followers[inputRight].value,
               bank.followers[outputLeft].value, bank.followers[outputRight].value }
    , phaseLevel (bank.followers[phase].value)
    , phaseInput (bank.followers[phase].lastInput)
    , phaseAttack (bank.followers[phase].attack.load (std::memory_order_relaxed))
    , phaseRelease (bank.followers[phase].release.load (std::memory_order_relaxed))
{
}

void MeterBank::Pass::publish() noexcept
{
    for (size_t m = 0; m < phase; ++m)
    {
        bank.followers[m].value = levels[m];
        bank.followers[m].lastInput = magnitudes[m];
        bank.values[m].store (levels[m], std::memory_order_relaxed);
    }

    bank.followers[phase].value = phaseLevel;
    bank.followers[phase].lastInput = phaseInput;
    bank.values[phase].store (std::clamp (phaseLevel, 0.0f, 1.0f), std::memory_order_relaxed);
}
