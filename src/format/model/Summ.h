#pragma once

#include "format/model/SmplEntry.h"

namespace bt6::fmt {

constexpr std::uint64_t maxSummBytes = 65536;
constexpr std::size_t thumbnailBytes = 256;
constexpr std::uint32_t maxMeasuredArticulations = 1024;

/// Extension key of `Summ::extras` that says the set carries a measurement chunk.
constexpr std::uint64_t measurementMarkerKey = 16;

struct HistogramBin {
    std::uint64_t id = 0;
    std::uint64_t count = 0;

    bool operator==(const HistogramBin&) const = default;
};

using Histogram = std::vector<HistogramBin>;

/// What a browser wants to know of a set without reading its sample table: the SUMM chunk.
struct Summ {
    bool present = false;
    std::uint64_t sample_count = 0;
    Histogram band_histogram;
    Histogram articulation_histogram;
    Histogram layer_histogram;
    std::vector<std::uint64_t> sample_rates;
    std::vector<std::uint64_t> bit_depths;
    std::vector<std::uint64_t> channel_counts;
    std::uint64_t total_frames = 0;
    Bytes thumbnail;              ///< Empty, or 128 signed (minimum, maximum) pairs.
    std::uint64_t smpl_bytes = 0; ///< The writer sets this and `peak_bytes`.
    std::uint64_t peak_bytes = 0;
    MetaEntries extras;

    /// Marks the summary present and rebuilds its counts, histograms and value lists, in ascending order.
    /// A sample that names no group counts under id 0.
    void tally(std::span<const SmplEntry> samples);

    bool operator==(const Summ&) const = default;
};

Result<Bytes> encodeSumm(const Summ& summary);
Result<Summ> decodeSumm(ByteSpan payload);

Bytes encodeMeasurementMarker(std::uint32_t rowCount);

/// The number of rows in the set's measurement chunk; nothing for a set that was never measured.
Result<std::optional<std::uint32_t>> readMeasurementMarker(const Summ& summary);

} // namespace bt6::fmt
