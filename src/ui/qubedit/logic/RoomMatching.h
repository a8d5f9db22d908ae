#pragma once

#include "format/model/Qub6Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::qubedit::logic {

/// What pairing room samples with their direct samples tells a save.
struct RoomPairing {
    std::vector<std::string> unpaired;  ///< names of room samples that will not play yet
    std::vector<std::uint8_t> reasons; ///< one reason code for each name
    std::string note;                  ///< a sentence about the mic label, or empty
};

/// Pairs the room samples of a set that is about to be written with their direct samples, by name and recording,
/// and words its reasons. The room matcher provides it; a view model without one writes the pairs as they are.
class RoomMatching {
public:
    virtual ~RoomMatching() = default;

    /// Writes the partners into the sample entries of `written`; `opened` is the model of the opened set, or null.
    virtual RoomPairing link(fmt::Qub6Model& written, const fmt::Qub6Model* opened) const = 0;

    /// The fixed text of a reason code.
    virtual std::string reasonText(std::uint8_t reason) const = 0;
};

} // namespace bt6::ui::qubedit::logic
