#pragma once

#include "core/bytes/Bytes.h"
#include "map/hits/FeatureTrackSet.h"

#include <optional>

namespace bt6::map {

/// The onset and level that playback measured at one peak of the onset strength. When a new threshold makes a hit of
/// that peak, it needs no audio. A stamp holds while the feature columns around it are the same.
struct HitStamp {
    std::int64_t column = 0;
    float level = 0.0f;
    std::uint32_t hash = 0; ///< `columnContextHash`
    std::uint16_t onsetIndex = 0;
    std::uint8_t context = 0; ///< columns before `column` that the onset depends on

    bool matches(ColumnView columns) const noexcept;

    bool operator==(const HitStamp&) const = default;
};

/// Of the columns from `column - context` to `column + 2`.
std::uint32_t columnContextHash(ColumnView columns, std::int64_t column, int context) noexcept;

/// How a session's stamps were measured.
struct StampRate {
    int rate = 0;
    int decimation = 1;
    bool refineAtSessionRate = false;

    bool operator==(const StampRate&) const = default;
};

struct StampSet {
    static constexpr std::size_t capacity = 262144;

    StampRate madeAt;
    core::PerLane<std::vector<HitStamp>> lanes; ///< by column, no two at the same

    std::size_t size() const noexcept;

    bool operator==(const StampSet&) const = default;
};

/// The numbers appear in traces.
enum class StampRestore { Restored, Malformed, OtherRate, NoneMatch, UnknownFormat };

fmt::Bytes writeStampPayload(const StampSet& stamps);

/// `stamps` is changed only on success.
StampRestore readStampPayload(fmt::ByteSpan payload, StampSet& stamps);

} // namespace bt6::map
