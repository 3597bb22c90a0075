#pragma once

// The size at which the main screen and its full-screen overlays are laid out. The editor shows that
// layout at any window size through one uniform scale.
namespace ScreenSize
{
constexpr int width = 800;
constexpr int height = 580;
} // namespace ScreenSize
