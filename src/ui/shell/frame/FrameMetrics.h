#pragma once

// Every layout is made for the design size; the editor scales the whole shell.
namespace bt6::ui::shell {

inline constexpr int designWidth = 1480;
inline constexpr int designHeight = 920;
inline constexpr double smallestScale = 0.75;
inline constexpr double largestScale = 1.5;

inline constexpr int titleBarHeight = 76;
inline constexpr int compactTitleBarHeight = 48;
inline constexpr int viewBarHeight = 40;

/// Between the frame's left and right edges and what the bars show.
inline constexpr int barMargin = 18;

} // namespace bt6::ui::shell
