#pragma once

#include "core/Result.h"
#include "format/cbor/MetaEntry.h"

#include <optional>
#include <string>

// The three ways in which a set groups its samples. Sample entries name their groups by id.
namespace bt6::fmt {

namespace cbor {
class Reader;
}

constexpr std::uint64_t directSlot = 0;     ///< Slots 1 to 3 are the rooms.
constexpr std::uint64_t unassignedSlot = 6; ///< Neither direct nor room; also what an absent slot means.

/// One recorded channel of a hit: the direct signal or a room.
struct LayerEntry {
    std::uint64_t id = 0;
    std::optional<std::string> name{};
    std::optional<std::uint64_t> slot{};
    std::optional<double> level{}; ///< Linear gain. Absent: 1 for the direct slot, 0 for a room.
    std::optional<bool> aux_flag{};
    MetaEntries extras{};

    bool operator==(const LayerEntry&) const = default;
};

/// One way of striking the drum.
struct ArticulationEntry {
    std::uint64_t id = 0;
    std::optional<std::string> name{};
    std::optional<std::uint64_t> aux_uint{};
    std::optional<double> aux_real_4{};
    std::optional<double> aux_real_5{};
    MetaEntries extras{};

    bool operator==(const ArticulationEntry&) const = default;
};

/// One loudness band. A playable set numbers its bands 1 to n and gives each a group impulse.
struct DynamicsEntry {
    std::uint64_t band = 0;
    std::optional<double> lower{};
    std::optional<double> upper{};
    std::optional<std::string> label{};
    MetaEntries extras{};

    /// The level of a hit that is typical of the band, kept among the `extras`.
    std::optional<double> groupImpulse() const;
    void setGroupImpulse(double impulse);

    bool operator==(const DynamicsEntry&) const = default;
};

Bytes encodeLayerEntry(const LayerEntry& layer);
Bytes encodeArticulationEntry(const ArticulationEntry& articulation);
Bytes encodeDynamicsEntry(const DynamicsEntry& dynamics);

Result<LayerEntry> decodeLayerEntry(cbor::Reader& reader);
Result<ArticulationEntry> decodeArticulationEntry(cbor::Reader& reader);
Result<DynamicsEntry> decodeDynamicsEntry(cbor::Reader& reader);

} // namespace bt6::fmt
