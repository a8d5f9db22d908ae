#pragma once

#include "midi/time/HostBlockSpan.h"
#include "midi/time/TempoChunkList.h"

#include <optional>
#include <span>

namespace bt6::midi {

/// The tempo segments that the host has played so far, for `HostTempoMapBuilder`.
/// It merges what is one tempo, so that a long song stays small.
class LiveTempoLine {
public:
    /// The longest block that a host is expected to play; a tempo change may be reported this late.
    static constexpr std::int64_t blockSlackSamples = 8192;

    explicit LiveTempoLine(double rate = 0.0) : sampleRate(rate) {}

    double rate() const noexcept { return sampleRate; }
    const TempoChunkList& segments() const noexcept { return list; }
    bool hasRoomFor(std::size_t count) const noexcept;

    /// The span starts where the stored line is, within what a late tempo change explains. Not when empty.
    bool fitsPosition(const HostBlockSpan& span) const noexcept;

    /// The span plays a tempo that is stored around its start. Not when empty.
    bool fitsTempo(const HostBlockSpan& span) const noexcept;

    /// The segments, which reach to `end`, would add nothing.
    bool alreadyHolds(std::span<const TempoSegment> fresh, double end) const noexcept;

    /// Puts the segments in place of what is stored up to `end`. The old line resumes there when more of it follows
    /// or `endIsConfirmed`.
    void overwrite(std::span<const TempoSegment> fresh, double end, bool endIsConfirmed);

    /// Forgets the segments that start after `sample`.
    void truncate(double sample) { list.eraseRange(list.firstAfter(sample), list.pastLast()); }

private:
    using Position = TempoChunkList::Position;

    bool startsSoonAfter(Position at, double sample) const noexcept;
    bool onOneLine(const TempoSegment& first, const TempoSegment& second) const noexcept;
    bool meetAt(double sample, const TempoSegment& one, const TempoSegment& other) const noexcept;
    bool isRedundant(const TempoSegment& fresh, double end) const noexcept;
    bool agreesWithStored(Position at, const TempoSegment& fresh, double end) const noexcept;

    void consolidate(double from, double to);
    void mergeRuns(double from, double to);
    std::optional<double> refineBefore(double sample);

    double sampleRate;
    TempoChunkList list;
};

} // namespace bt6::midi
