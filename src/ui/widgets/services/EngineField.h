#pragma once

namespace bt6::ui::edit {

/// The per-lane engine settings that the hit editor shows. All but the first live as plug-in parameters.
enum class EngineField {
    Articulation = 0,
    HandSwitching = 1,
    RoundRobin = 2,
    Stealth = 3,
    DetectGauge = 4,
    AlignMode = 5,
    KitThreshold = 6,
    KitDetail = 7,
};

} // namespace bt6::ui::edit
