#pragma once

// The keys of the user's display preferences: their IDs in the settings file, in the panel's rows and
// in the reports of a change. The file lists them in this order.
namespace SettingsKeys
{
inline constexpr const char* showAnalyzer = "show_fft";
inline constexpr const char* fillAnalyzer = "fill_fft";
inline constexpr const char* roundedAnalyzer = "rounded";
inline constexpr const char* showPeaks = "show_peak";
inline constexpr const char* peakHoldTime = "peak_time";
inline constexpr const char* meterDecayTime = "meters_time";
inline constexpr const char* bandInfo = "band_info";
inline constexpr const char* guideLines = "show_guides";
inline constexpr const char* windowSize = "win_size";
inline constexpr const char* useOpenGL = "use_opengl";
inline constexpr const char* checkUpdates = "btn_chkupd";
inline constexpr const char* supportSite = "btn_support";
} // namespace SettingsKeys
