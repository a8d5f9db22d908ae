/*
 * Keeps the tempo line that a host has played as segments, each holding until the next one starts.
 * The `fits` methods and `alreadyHolds` only compare new material with the stored line, while
 * `overwrite` cuts it in and then consolidates around the cut. Consolidation first merges segments
 * that continue one another, then tries to replace neighbouring pairs by one fitted tempo, and
 * merges again if that succeeded. Changes to the list invalidate its positions, so the code finds
 * its place again by start sample.
 */
#include "midi/time/LiveTempoLine.h"

namespace bt6::midi {
namespace {

using Kind = TempoSegment::Kind;

constexpr std::size_t mostSegments = 65536;
constexpr std::size_t mostRefinements = 36;
constexpr int mostSegmentsCrossed = 4;
constexpr double tempoToleranceBpm = 0.001;
constexpr double widestFitBpm = 0.1;

/// Host positions are whole samples, so each may be off by this much.
constexpr double roundingSamples = 0.5;

/// The slopes, in quarters per sample, that agree with every boundary seen so far.
struct SlopeBounds {
    double low = 0.0, high = std::numeric_limits<double>::infinity();

    /// False when no slope is left.
    bool admit(double quarters, double samples)
    {
        // Above half a sample, the divisor `samples - roundingSamples` stays positive.
        if (!std::isfinite(samples) || samples <= roundingSamples || quarters <= 0.0)
            return false;
        // One quarter in 22050 samples leaves the slopes from 1/22050.5 to 1/22049.5. Each further
        // boundary can only narrow this.
        low = std::max(low, quarters / (samples + roundingSamples));
        high = std::min(high, quarters / (samples - roundingSamples));
        return low <= high;
    }
};

/// One segment in place of `first` and `second`, when one tempo reaches `following` within the rounding.
std::optional<TempoSegment> fitOneTempo(const TempoSegment& first, const TempoSegment& second,
                                        const TempoSegment& following, double sampleRate)
{
    auto tempos = first.tempos;
    tempos.include(second.tempos);
    // Only a measured segment can be taken in, and a resumed one takes in nothing. The limit on
    // the tempo range keeps a ramp from being flattened step by step, because `tempos` grows with
    // each join.
    if (second.kind != Kind::Measured || first.kind == Kind::Resumed || tempos.maxBpm - tempos.minBpm > widestFitBpm)
        return std::nullopt;

    const double toSecond = second.startPpq - first.startPpq, toFollowing = following.startPpq - first.startPpq;
    // The boundaries inside a fitted `first` are no longer stored, so its bounds stand in for
    // them. A measured `first` begins with the place where its own tempo would reach `second`.
    SlopeBounds slopes;
    if (first.kind == Kind::Fitted)
        slopes = {first.lowSlopeBound, first.highSlopeBound};
    else if (!slopes.admit(toSecond, samplesIn(toSecond, first.bpm, sampleRate)))
        return std::nullopt;
    // The joined line has to pass the stored start of `second`, and also the place where the tempo
    // of `second` would reach `following`.
    if (!slopes.admit(toSecond, second.startSample - first.startSample) ||
        !slopes.admit(toFollowing, second.sampleAt(following.startPpq, sampleRate) - first.startSample))
        return std::nullopt;

    // The tempo chosen is the one that arrives exactly at the stored start of `following`, so the
    // join opens no gap there. It counts only if it also lies within the bounds.
    const double samples = following.startSample - first.startSample;
    const double slope = toFollowing / samples, bpm = tempoOf(toFollowing, samples, sampleRate);
    if (slope < slopes.low || slope > slopes.high || !isValidTempo(bpm))
        return std::nullopt;
    return TempoSegment{first.startSample, first.startPpq, bpm, tempos, slopes.low, slopes.high, Kind::Fitted, true};
}

} // namespace

bool LiveTempoLine::hasRoomFor(std::size_t count) const noexcept
{
    return list.size() + count <= mostSegments;
}

bool LiveTempoLine::startsSoonAfter(Position at, double sample) const noexcept
{
    return at != list.pastLast() && list[at].startSample - sample <= blockSlackSamples;
}

bool LiveTempoLine::fitsPosition(const HostBlockSpan& span) const noexcept
{
    const auto start = static_cast<double>(span.startSample);
    const auto at = list.locate(start), next = list.next(at);
    const auto& stored = list[at];

    const double nextBpm = startsSoonAfter(next, start) ? list[next].bpm : stored.bpm;
    // At 48 kHz, with 120 stored, 121 starting soon and a span at 120, the doubt is 1 BPM. Over
    // 8192 samples that allows about 0.0028 quarters, plus two samples' worth. When all tempos
    // agree, only those samples remain.
    const double tempoDoubt = std::abs(nextBpm - stored.bpm) + std::abs(span.bpm - stored.bpm);
    const double tolerance = quartersIn(blockSlackSamples, tempoDoubt, sampleRate) +
                             quartersIn(stored.provisional ? 2.5 : 2.0, std::max(stored.bpm, span.bpm), sampleRate);
    return std::abs(stored.ppqAt(start, sampleRate) - span.startPpq) <= tolerance;
}

bool LiveTempoLine::fitsTempo(const HostBlockSpan& span) const noexcept
{
    const auto start = static_cast<double>(span.startSample);
    auto at = list.locate(start);
    auto stored = list[at].tempos;

    // A resumed segment brings no tempo of its own, so the look goes on past it.
    for (at = list.next(at); startsSoonAfter(at, start); at = list.next(at)) {
        stored.include(list[at].tempos);
        if (list[at].kind != Kind::Resumed)
            break;
    }

    const auto played = tempoRangeOf(span);
    // The two ranges need only overlap: 120 to 121 played fits 119 to 120 stored.
    return played.maxBpm >= stored.minBpm - tempoToleranceBpm && played.minBpm <= stored.maxBpm + tempoToleranceBpm;
}

bool LiveTempoLine::onOneLine(const TempoSegment& first, const TempoSegment& second) const noexcept
{
    return isSameTempo(first.bpm, second.bpm) && std::abs(first.ppqAt(second.startSample, sampleRate) -
                                                          second.startPpq) <= quartersIn(1.0, first.bpm, sampleRate);
}

bool LiveTempoLine::meetAt(double sample, const TempoSegment& one, const TempoSegment& other) const noexcept
{
    const double apart = std::abs(one.ppqAt(sample, sampleRate) - other.ppqAt(sample, sampleRate));
    // The slower tempo turns the distance into more samples, which makes this the stricter
    // reading.
    return samplesIn(apart, std::min(one.bpm, other.bpm), sampleRate) <= roundingSamples;
}

bool LiveTempoLine::alreadyHolds(std::span<const TempoSegment> fresh, double end) const noexcept
{
    if (list.empty())
        return false;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (!isRedundant(fresh[i], i + 1 < fresh.size() ? fresh[i + 1].startSample : end))
            return false;
    return true;
}

bool LiveTempoLine::isRedundant(const TempoSegment& fresh, double end) const noexcept
{
    const auto at = list.locate(fresh.startSample), next = list.next(at);
    // `locate` also gives the first segment for a sample before it, and there the stored line
    // holds nothing yet.
    if (fresh.startSample < list[at].startSample)
        return false;
    const bool staysInside = next == list.pastLast() || end <= list[next].startSample;
    return (staysInside && onOneLine(list[at], fresh)) || agreesWithStored(at, fresh, end);
}

/// A second pass over a ramp is cut at other places than the first; it adds nothing while it stays on the same curve.
bool LiveTempoLine::agreesWithStored(Position at, const TempoSegment& fresh, double end) const noexcept
{
    if (!meetAt(fresh.startSample, fresh, list[at]))
        return false;

    auto tempos = list[at].tempos;
    auto next = list.next(at);
    for (int crossed = 1; next != list.pastLast() && list[next].startSample < end; ++crossed) {
        const double boundary = list[next].startSample;
        // The fresh line must meet the stored one on both sides of a boundary, so a jump in the
        // stored positions ends the match. A fifth boundary ends it too.
        if (crossed > mostSegmentsCrossed || !meetAt(boundary, fresh, list[at]) || !meetAt(boundary, fresh, list[next]))
            return false;
        tempos.include(list[next].tempos);
        at = next;
        next = list.next(at);
    }

    // The last segment has no stored end to compare with, so a fresh segment that reaches into it
    // can only be redundant through `onOneLine`.
    if (next == list.pastLast() || !meetAt(end, fresh, list[at]))
        return false;
    if (startsSoonAfter(next, fresh.startSample))
        tempos.include(list[next].tempos);
    return fresh.bpm >= tempos.minBpm && fresh.bpm <= tempos.maxBpm;
}

void LiveTempoLine::overwrite(std::span<const TempoSegment> fresh, double end, bool endIsConfirmed)
{
    // The tail is copied before the erasure, which may remove its segment. With 120 BPM from
    // sample 0 at 48 kHz and an end at 96000, it restarts there at 4 quarters.
    std::optional<TempoSegment> tail;
    if (!list.empty() && (endIsConfirmed || list.firstAtOrAfter(end) != list.pastLast())) {
        tail = list[list.locate(end)];
        tail->startPpq = tail->ppqAt(end, sampleRate);
        tail->startSample = end;
        tail->kind = Kind::Resumed;
    }

    // `fresh` must not be empty and must be in start order, since its first start is where the
    // erasure begins.
    const double start = fresh.front().startSample;
    list.eraseRange(list.firstAtOrAfter(start), list.firstAtOrAfter(end));
    for (const auto& segment : fresh)
        list.insertAt(list.firstAtOrAfter(segment.startSample), segment);
    // A segment that already starts at `end` survived the erasure and takes precedence over the
    // tail.
    if (tail && list[list.locate(end)].startSample != end)
        list.insertAt(list.firstAtOrAfter(end), *tail);
    consolidate(start, end);
}

void LiveTempoLine::consolidate(double from, double to)
{
    mergeRuns(from, to);

    // Start samples are collected rather than positions, because each join invalidates positions.
    // The first start beyond `to` is included, so that the pair in front of it is tried as well.
    std::vector<double> starts;
    for (auto at = list.firstAtOrAfter(from); at != list.pastLast() && starts.size() < mostRefinements;
         at = list.next(at)) {
        starts.push_back(list[at].startSample);
        if (starts.back() > to)
            break;
    }

    bool refined = false;
    for (const double start : starts)
        if (const auto refinedStart = refineBefore(start)) {
            // The fitted segment may start before `from`, so the second merge has to reach back to
            // it.
            from = std::min(from, *refinedStart);
            refined = true;
        }
    if (refined)
        mergeRuns(from, to);
}

/// Removes the segments that only go on with the one before them, or that run backwards.
void LiveTempoLine::mergeRuns(double from, double to)
{
    auto at = list.firstAtOrAfter(from);
    // Begins one segment earlier, so that the first segment in the range is compared with its
    // predecessor.
    if (at != list.first())
        at = list.previous(at);

    for (auto next = list.next(at); next != list.pastLast(); next = list.next(at)) {
        const auto kept = list[at], following = list[next];
        const bool continues = onOneLine(kept, following);
        // The end of the range is tested only when a segment is kept, so a run that crosses `to`
        // is still merged to its end.
        if (!continues && following.startPpq >= kept.startPpq) {
            if (following.startSample > to)
                return;
            at = next;
            continue;
        }

        // The survivor becomes resumed, and `fitOneTempo` will not extend it again. The tempos of
        // a segment that ran backwards are not taken over.
        if (kept.provisional || following.provisional) {
            auto& survivor = list.writable(at);
            survivor.kind = Kind::Resumed;
            survivor.provisional = true;
            if (continues)
                survivor.tempos.include(following.tempos);
        }
        list.erase(next);
        // Erasing may have joined or removed chunks, so the kept segment is looked up anew.
        at = list.locate(kept.startSample);
    }
}

/// Joins the two segments before the one that starts at `sample` if one tempo fits them, and gives their start.
std::optional<double> LiveTempoLine::refineBefore(double sample)
{
    const auto following = list.locate(sample);
    // An earlier join may have removed this start, in which case `locate` gives another segment. A
    // join also needs two segments in front, so the first two in the list are refused.
    if (list[following].startSample != sample || following <= list.next(list.first()))
        return std::nullopt;

    const auto second = list.previous(following), first = list.previous(second);
    const auto fitted = fitOneTempo(list[first], list[second], list[following], sampleRate);
    if (!fitted)
        return std::nullopt;
    // Writing leaves positions intact but erasing does not, so the write comes first.
    list.writable(first) = *fitted;
    list.erase(second);
    return fitted->startSample;
}

} // namespace bt6::midi
