#pragma once

namespace bt6::engine {

/// The sample chosen for a hit, and where in the instrument's layer table it was found.
struct SamplePick {
    int hand = 1;     ///< 1 or 2
    int row = 1;      ///< dynamics row, from 1
    int position = 1; ///< index in the cell, from 1; 0 for none
    int sampleId = 0; ///< from 1; 0 for none
    bool alternating = false;

    bool operator==(const SamplePick&) const = default;
};

} // namespace bt6::engine
