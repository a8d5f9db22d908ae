#pragma once

#include "ui/widgets/theme/TypeSpec.h"

/// The piano roll's fixed measures, shared by its layout and its geometry.
namespace bt6::ui::midiview::rollmetrics {

inline constexpr int keyColumnWidth = 158;
inline constexpr int expandedHeaderHeight = 34;
inline constexpr int shortestNotePx = 7;
inline constexpr TypeSpec captionType = type::caps;
inline constexpr TypeSpec readoutType = type::buttonSmall;
inline constexpr TypeSpec noteLabelType = type::small;

} // namespace bt6::ui::midiview::rollmetrics
