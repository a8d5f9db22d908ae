#pragma once

#include <string>

namespace bt6::state {

/// The impulse response of a lane's reverb.
struct IrSelection {
    static constexpr int laneDefault = -1;
    static constexpr int byPath = -2;

    int index = laneDefault; ///< from 0, an entry of the impulse-response catalogue
    std::string name;        ///< the file's path when chosen `byPath`

    bool operator==(const IrSelection&) const = default;
};

} // namespace bt6::state
