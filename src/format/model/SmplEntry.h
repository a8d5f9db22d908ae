#pragma once

#include "core/Result.h"
#include "core/bytes/Crypto.h"
#include "format/cbor/MetaEntry.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace bt6::fmt {

/// The uids of a direct sample's counterparts on rooms 1 to 3; 0 where it has none.
using RoomPartners = std::array<std::uint64_t, 3>;

/// One row of the sample table: the SMPL chunk. Members named after their key are only carried by the container.
struct SmplEntry {
    std::uint64_t uid = 0;
    std::optional<std::string> name;
    std::optional<std::uint64_t> layer_id;
    std::optional<std::uint64_t> articulation_id;
    std::optional<std::uint64_t> dynamics_band; ///< From 1.
    std::optional<std::uint64_t> unsigned6;     ///< The take: its place among the samples of its band.
    std::optional<std::uint64_t> rate;
    std::optional<std::uint64_t> bits;
    std::optional<std::uint64_t> channels;
    std::optional<std::uint64_t> frames; ///< Head and tail together.
    std::optional<double> peak;          ///< Linear; 1 is full scale.
    std::optional<double> float13;       ///< RMS level, linear.
    std::optional<double> float14;       ///< The editor's gain in dB.
    std::optional<double> float15;       ///< The editor's tuning in semitones.
    std::optional<bool> muted;
    std::optional<bool> soloed;
    std::uint64_t audi_uid = 0;              ///< The chunk with the whole sample, or with its head.
    std::optional<Digest128> plain_hash;     ///< Of the whole sample's packed PCM.
    std::optional<std::uint64_t> unsigned21; ///< Of a room sample: the uid of the direct sample that it plays with.
    std::optional<std::uint64_t> codec;
    std::optional<std::uint64_t> unsigned23;
    std::optional<std::uint64_t> audt_uid; ///< The chunk with the tail.
    std::optional<std::uint64_t> head_frames;
    std::optional<std::uint64_t> playback_start; ///< Default: 0.
    std::optional<std::uint64_t> playback_end;   ///< One past the last frame played. Default: `frames`.
    MetaEntries extras;

    /// Kept among the `extras`, under `roomPartnersKey`.
    std::optional<RoomPartners> roomPartners() const;
    void setRoomPartners(const RoomPartners& partners);

    bool operator==(const SmplEntry&) const = default;
};

constexpr std::uint64_t roomPartnersKey = 26;

Bytes encodeSmpl(std::span<const SmplEntry> samples);
Result<std::vector<SmplEntry>> decodeSmpl(ByteSpan payload);

} // namespace bt6::fmt
