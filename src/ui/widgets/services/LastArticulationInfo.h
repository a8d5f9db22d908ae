#pragma once

namespace bt6::ui::midiview {

/// How the latest hit of the hi-hat or the toms was classified.
struct LastArticulationInfo {
    int serial = 0;   ///< Changes with every hit; 0 before the first.
    int hatClass = 0; ///< Closed, half, open.
    bool classified = false;
    float value = -1.0f; ///< The hi-hat's openness in 0..1, or the tom's pitch in Hz.
    int tomClass = -1;   ///< Floor, low, mid, high.
};

} // namespace bt6::ui::midiview
