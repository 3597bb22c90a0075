#pragma once

#include <cstdint>

// Left and right samples travel together in the first two lanes of one vector register.
using StereoFrame = float __attribute__ ((vector_size (16)));

// One mask or integer per lane of a StereoFrame; a comparison of two frames gives one.
using FrameLanes = std::int32_t __attribute__ ((vector_size (16)));

inline StereoFrame splat (float value) noexcept
{
    return StereoFrame { value, value, value, value };
}

// `ifSet` in the lanes where `mask` is all ones, `ifClear` where it is zero.
inline StereoFrame selectLanes (FrameLanes mask, StereoFrame ifSet, StereoFrame ifClear) noexcept
{
    return reinterpret_cast<StereoFrame> ((mask & reinterpret_cast<FrameLanes> (ifSet)) |
                                          (~mask & reinterpret_cast<FrameLanes> (ifClear)));
}

// The magnitude of each lane: its sign bit cleared.
inline StereoFrame absolute (StereoFrame v) noexcept
{
    return reinterpret_cast<StereoFrame> (reinterpret_cast<FrameLanes> (v) &
                                          FrameLanes { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });
}
