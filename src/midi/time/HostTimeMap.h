#pragma once

#include "midi/time/Meter.h"
#include "midi/time/TempoChunkList.h"

namespace bt6::midi {

struct TempoPoint {
    double samplePos = 0.0, ppq = 0.0, bpm = 0.0;
};

/// A point of the tempo line that a host hands over with its document: a time in seconds and its quarter position.
struct TempoEntry {
    double seconds = 0.0, ppq = 0.0;

    bool operator==(const TempoEntry&) const = default;
};

/// Converts between the host's samples and musical time. It never changes, so any thread may read it.
class HostTimeMap {
public:
    /// Null stands for "no map".
    using Ptr = std::shared_ptr<const HostTimeMap>;

    /// The builders drop what is invalid, and give null when the rate is unusable or no tempo is left.
    static Ptr build(double sampleRate, std::vector<TempoPoint> points, std::vector<MeterEntry> meters, double origin);

    /// Bar 1 starts at the first bar signature. It takes two tempo entries to make a tempo.
    static Ptr fromTempoEntries(std::vector<TempoEntry> entries, std::vector<MeterEntry> barSignatures,
                                double sampleRate);

    static Ptr fromChunks(double sampleRate, TempoChunkList segments, std::shared_ptr<const HostMeterTable> meter,
                          std::uint32_t fingerprint);

    /// The first segment also holds before its start, the last one for ever.
    const TempoSegment& segmentAt(double sample) const noexcept { return tempo[tempo.locate(sample)]; }
    const TempoSegment& segmentAtPpq(double ppq) const noexcept { return tempo[tempo.locatePpq(ppq)]; }

    double ppqAt(double sample) const noexcept { return segmentAt(sample).ppqAt(sample, rate); }
    double sampleAt(double ppq) const noexcept { return segmentAtPpq(ppq).sampleAt(ppq, rate); }
    BarPosition barAtPpq(double ppq) const noexcept { return meterTable->barAtPpq(ppq); }

    /// One tempo and one meter from bar 1 at sample 0: the map says nothing that the plain tempo does not.
    bool isPlainTempo() const noexcept;

    double sampleRate() const noexcept { return rate; }
    const TempoChunkList& segments() const noexcept { return tempo; }
    std::size_t segmentCount() const noexcept { return tempo.size(); }
    const HostMeterTable& meter() const noexcept { return *meterTable; }

    /// Changes with the content.
    std::uint32_t fingerprint() const noexcept { return contentFingerprint; }

private:
    HostTimeMap() = default;

    double rate = 0.0;
    TempoChunkList tempo;
    std::shared_ptr<const HostMeterTable> meterTable;
    std::uint32_t contentFingerprint = 0;
};

} // namespace bt6::midi
