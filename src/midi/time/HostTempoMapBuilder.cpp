/*
 * Keeps a tempo line, a meter and a set of confirmed sample ranges in step with the incoming
 * spans. `ingest` first discards what the span contradicts, then stores its tempo and meter, and
 * confirms its range only if neither was refused. Changes to the tempo or meter raise
 * `changeCount`, by which `snapshot` knows whether the last map can be handed out again.
 */
#include "midi/time/HostTempoMapBuilder.h"

#include "core/bytes/Fnv1a.h"

namespace bt6::midi {

void HostTempoMapBuilder::ingest(const HostBlockSpan& span)
{
    if (!isValidSampleRate(span.sampleRate) || !isValidTempo(span.bpm) || !std::isfinite(span.startPpq))
        return;
    if (span.sampleRate != tempo.rate())
        reset(span.sampleRate);

    checkTimeline(span);
    checkMeter(span);

    const bool tempoStored = storeTempo(span);
    // `storeMeter` stands first so that it runs even when the tempo was refused.
    if (storeMeter(span) && tempoStored)
        addCovered({span.startSample, std::min(span.lastBlockStart, span.startSample + span.length())});
}

void HostTempoMapBuilder::checkTimeline(const HostBlockSpan& span)
{
    // Once spans are being refused, the line just past a confirmed range says nothing about the song.
    const auto slack = tempo.hasRoomFor(1) && !meter.isFull() ? LiveTempoLine::blockSlackSamples : 0;
    if (tempo.segments().empty() || !covered.overlaps({span.startSample - slack, span.startSample + 1}))
        return;

    if (!tempo.fitsPosition(span)) {
        reset(span.sampleRate);
    } else if (covered.contains(span.startSample) && !tempo.fitsTempo(span)) {
        // Just past a confirmed range a new tempo is ordinary news. Only a start inside the range
        // contradicts it, and then the rest of the song goes too.
        tempo.truncate(static_cast<double>(span.startSample));
        covered.remove({span.startSample, std::numeric_limits<std::int64_t>::max()});
        ++changeCount;
    }
}

void HostTempoMapBuilder::checkMeter(const HostBlockSpan& span)
{
    if (span.numerator > 0 && covered.contains(span.startSample) && meter.contradicts(span)) {
        meter.clear();
        meterChanged();
    }
}

bool HostTempoMapBuilder::storeTempo(const HostBlockSpan& span)
{
    const auto fresh = segmentsOf(span);
    const auto end = span.startSample + span.length();
    // Replaying a known stretch counts as stored but leaves `changeCount` alone, so the snapshot
    // pointer stays the same.
    if (tempo.alreadyHolds(fresh, static_cast<double>(end)))
        return true;
    if (!tempo.hasRoomFor(fresh.size()))
        return false;
    tempo.overwrite(fresh, static_cast<double>(end), covered.contains(end));
    ++changeCount;
    return true;
}

bool HostTempoMapBuilder::storeMeter(const HostBlockSpan& span)
{
    // A span without a meter has nothing to be refused, and its tempo can still be confirmed.
    if (span.numerator <= 0)
        return true;
    const auto update = meter.update(span);
    if (update == LiveMeter::Update::Changed)
        meterChanged();
    return update != LiveMeter::Update::Full;
}

void HostTempoMapBuilder::addCovered(core::Range range)
{
    constexpr std::size_t mostRanges = 4096;
    // At the limit only a range that overlaps or touches a held one is taken, since it can merge
    // instead of adding another.
    if (covered.size() < mostRanges || covered.overlaps({range.start - 1, range.end + 1}))
        covered.add(range);
}

void HostTempoMapBuilder::reset(double sampleRate)
{
    tempo = LiveTempoLine(sampleRate);
    meter.clear();
    covered.clear();
    // This also raises `changeCount` on behalf of the emptied tempo line.
    meterChanged();
}

void HostTempoMapBuilder::meterChanged() noexcept
{
    meterTable.reset();
    ++changeCount;
}

HostTimeMap::Ptr HostTempoMapBuilder::snapshot()
{
    if (snapshotChangeCount == changeCount)
        return lastSnapshot;
    if (!meterTable)
        meterTable = HostMeterTable::build(meter.entries(), 0.0);

    core::Fnv1a32 fingerprint;
    // Hashing the change count spares a walk over all the segments for each snapshot.
    fingerprint.add(tempo.rate()).add(changeCount);
    fingerprint.add<std::uint64_t>(tempo.segments().size()).add<std::uint64_t>(meter.entries().size());

    lastSnapshot = HostTimeMap::fromChunks(tempo.rate(), tempo.segments(), meterTable, fingerprint.value());
    snapshotChangeCount = changeCount;
    return lastSnapshot;
}

} // namespace bt6::midi
