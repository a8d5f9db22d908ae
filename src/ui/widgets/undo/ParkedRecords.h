#pragma once

#include <string>

namespace bt6::ui::shell {

/// Kit mode and the single-lane modes each keep lanes of their own, and those of the inactive mode are parked. An undo
/// step remembers the mode key it was made in; undone from the other mode, it writes here instead of to the live lanes.
class ParkedRecords {
public:
    static constexpr int singleLaneKey = 0;
    static constexpr int kitKey = 1;

    enum class Outcome {
        Stored = 0,
        NotApplicable = 1, ///< The parameter is unknown, or the key is the active one.
        Refused = 2,       ///< The value is not finite, or the lane has no parked record.
    };

    virtual ~ParkedRecords() = default;

    virtual bool inputModeIsAllLanes() const = 0;
    int currentModeKey() const { return inputModeIsAllLanes() ? kitKey : singleLaneKey; }

    virtual Outcome setParkedParameter(int modeKey, const std::string& parameterId, float value) = 0;

    /// These two say whether a parked record took the value.
    virtual bool setParkedChoice(int modeKey, int lane, int choice, const std::string& text) = 0;
    virtual bool setParkedText(int modeKey, int lane, const std::string& text) = 0;
};

} // namespace bt6::ui::shell
