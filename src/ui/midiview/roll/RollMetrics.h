#pragma once

#include "ui/widgets/theme/TypeSpec.h"

/// The piano roll's fixed measures, shared by its layout and its geometry.
namespace bt6::ui::midiview::rollmetrics {

inline constexpr int keyColumnWidth = 158;
inline constexpr int expandedHeaderHeight = 34;
inline constexpr int shortestNotePx = 7;
inline constexpr TypeSpec captionType{10.5f, 800, 1.5f};
inline constexpr TypeSpec readoutType{12.0f, 700, 1.0f};
inline constexpr TypeSpec noteLabelType{10.5f, 400, 0.0f};

} // namespace bt6::ui::midiview::rollmetrics
