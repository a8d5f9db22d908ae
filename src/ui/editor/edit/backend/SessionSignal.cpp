/*
 * Gives the editor the recorded peaks, hits, audio and spectra of a session, and the live input as
 * the engine's hit timeline holds it. A spectrum request finds the hit in the active bank, asks
 * the spectrum worker for a result, and on a miss reads the audio around the hit and hands it
 * over, so the caller asks again while the status is Pending. On the live side pollCapture updates
 * the timeline that the other capture calls read. Hit lookups and audio reads hold the session
 * lock.
 */
#include "ui/editor/edit/backend/SessionSignal.h"

#include "processor/host/LatencyReport.h"
#include "processor/transport/HostTransport.h"

namespace bt6::ui::editor {
namespace {

using map::HitSpectrumStatus;

// Audio handed to the spectrum worker before and after the start of a hit's window, in
// milliseconds.
constexpr std::int64_t spectrumLeadMs = 82, spectrumTailMs = 207;

/// Hits are known only this long after their audio, so the live view stays that far behind.
constexpr double captureLagSeconds = 0.094;

// The last value is the origin relative to the hit: a hit at 1000 whose window starts at 900 gives
// 900 and -100. Without a valid onset index the hit's own position is the origin and the offset is
// 0.
edit::WindowedHit windowed(std::int64_t position, float velocity, int onsetIndex, int decimation)
{
    const auto origin = map::isOnsetIndex(onsetIndex) ? map::windowStartOf(position, onsetIndex, decimation) : position;
    return {origin, velocity, origin - position};
}

// A lane out of range gives an empty span, so the bands are not indexed with it.
edit::FinePeakSpan shapeOf(const map::FeatureTrackSet& features, int lane)
{
    return core::isLane(lane) ? edit::FinePeakSpan(features.bands[lane]) : edit::FinePeakSpan();
}

// Rounds up, so the frames last at least the time asked for: 82 ms at 44100 Hz is 3616.2 frames
// and gives 3617, while at 48000 Hz it is exactly 3936.
std::int64_t framesCovering(std::int64_t milliseconds, int rate)
{
    return (milliseconds * rate + 999) / 1000;
}

} // namespace

// The sum moves when either counter advances alone, so one number covers both the store and the
// live timeline.
std::uint64_t SessionSignal::peakGeneration() const
{
    const auto lock = access.lock();
    return access.store.liveGeneration + access.context.engine.hitTimeline().updates();
}

// Adds the restore count so that a restore also changes the number, even when the candidates keep
// their revision.
std::uint64_t SessionSignal::coverageGeneration() const
{
    const auto lock = access.lock();
    return access.store.candidateRevision + access.context.restoreCount;
}

edit::FinePeakSpan SessionSignal::inputShape(int lane) const
{
    return shapeOf(access.store.trackFeatures, lane);
}

edit::FinePeakSpan SessionSignal::trackShape(int lane) const
{
    return shapeOf(access.store.kitFeatures, lane);
}

map::RangeSet SessionSignal::laneCoverage(int lane, map::MapKind bank) const
{
    const auto lock = access.lock();
    return core::isLane(lane) ? access.store.laneCoverageView(lane, bank) : map::RangeSet();
}

// Lists candidates of the lane that still count as hits and sit where the track coverage has its
// default state. Kit mode has no pending hits here, and an invalid lane gives an empty list before
// the candidates are indexed.
std::vector<edit::WindowedHit> SessionSignal::pendingTrackHits(int lane) const
{
    const auto lock = access.lock();
    const auto& store = access.store;
    if (!core::isLane(lane) || store.kitMode)
        return {};

    std::vector<edit::WindowedHit> hits;
    for (const auto& candidate : store.candidates[lane])
        if (!candidate.skip && !candidate.secondary && !candidate.takenBack &&
            store.trackCoverage.stateAt(lane, candidate.position) == map::CoverageState{})
            hits.push_back(windowed(candidate.position, candidate.velocity, candidate.onsetIndex, store.decimation));
    return hits;
}

std::vector<float> SessionSignal::trackAudioWithGaps(int lane, std::int64_t start, std::int64_t count) const
{
    const auto lock = access.lock();
    return audio.readWithGaps(lane, start, count);
}

std::vector<float> SessionSignal::trackAudio(int lane, std::int64_t start, std::int64_t count) const
{
    const auto lock = access.lock();
    return audio.read(lane, start, count);
}

edit::OriginalAudio SessionSignal::originalAudio(int lane, std::int64_t start, std::int64_t count) const
{
    const auto lock = access.lock();
    return audio.readOriginal(lane, start, count);
}

float SessionSignal::estimateArticulation(int lane, std::int64_t position) const
{
    const auto lock = access.lock();
    return audio.estimateArticulation(lane, position);
}

// Looks in the active bank, and gives null for the kit bank until the track is prepared. The
// result points to a hit of the active map, so both callers take the lock first and keep it while
// they use the pointer.
const map::Hit* SessionSignal::findHit(edit::HitKey key) const
{
    auto& editor = access.session.edits;
    if (editor.activeBank() == map::MapKind::Kit && !trackReady())
        return nullptr;
    return editor.activeMap().findHitAt(key.lane, key.position);
}

// Failed is final for the caller and Pending means ask again. A hit that is gone, or a map rate
// outside the worker's range, fails at once.
HitSpectrumStatus SessionSignal::requestHitFeatures(edit::HitKey key, map::HitSpectrum& features)
{
    const auto lock = access.lock();
    const auto* hit = findHit(key);
    const auto bank = access.session.edits.activeBank();
    const auto& hits = access.store.map(bank);
    const auto& worker = access.store.spectrumWorker;
    if (hit == nullptr || hits.rate < worker.lowestRate || hits.rate > worker.highestRate)
        return HitSpectrumStatus::Failed;

    // Without an onset index there is no window start to build an exact key from. A track hit can
    // still be looked up by position, but an unknown one cannot be requested, so Unknown becomes
    // Failed rather than leaving the caller waiting.
    if (!map::isOnsetIndex(hit->onsetIndex)) {
        const auto status = bank == map::MapKind::Track
                                ? worker.query(key.lane, bank, key.position, hits.rate, features)
                                : HitSpectrumStatus::Failed;
        return status == HitSpectrumStatus::Unknown ? HitSpectrumStatus::Failed : status;
    }

    // The window start and rate are part of the key, so a result made for another window of the
    // same hit does not match.
    const map::HitSpectrumKey wanted{hit->lane, bank, hit->position, hit->windowStart(hits.factor), hits.rate};
    const auto status = worker.queryExact(wanted, features);
    return status == HitSpectrumStatus::Unknown ? askForSpectrum(wanted) : status;
}

// Reads the audio around the window and passes it to the worker. The caller already holds the
// session lock.
HitSpectrumStatus SessionSignal::askForSpectrum(const map::HitSpectrumKey& key)
{
    auto& worker = access.store.spectrumWorker;
    // A full worker is not a failure: Pending makes the caller come back, and no audio is read in
    // vain.
    if (!worker.hasRoom())
        return HitSpectrumStatus::Pending;

    // The lead is cut short at the start of the recording. At 48000 Hz a window start of 100000
    // reads 13872 frames from 96064, and one of 1000 reads 10936 frames from 0.
    const auto start = std::max<std::int64_t>(0, key.windowStart - framesCovering(spectrumLeadMs, key.rate));
    const auto count = key.windowStart + framesCovering(spectrumTailMs, key.rate) - start;
    std::vector<float> mono;
    const auto read = count > 0 ? audio.readForSpectrum(key.lane, key.map == map::MapKind::Kit, start, count, mono)
                                : map::finish::PullStatus::Failed;
    if (read == map::finish::PullStatus::NotYet)
        return HitSpectrumStatus::Pending;

    // One infinite or NaN sample rejects the whole read, so gaps do not reach the worker.
    const bool isUsable = read == map::finish::PullStatus::Delivered &&
                          std::ranges::all_of(mono, [](float sample) { return std::isfinite(sample); });
    // The worker gets the window start relative to the audio read, 3936 or 1000 in the two cases
    // above, since a clamped lead makes this offset vary.
    return isUsable && worker.request({key, static_cast<int>(key.windowStart - start), mono})
               ? HitSpectrumStatus::Pending
               : HitSpectrumStatus::Failed;
}

// Gives noPosition when the hit is missing or its onset is not known.
std::int64_t SessionSignal::hitOnset(edit::HitKey key) const
{
    const auto lock = access.lock();
    const auto* hit = findHit(key);
    if (hit == nullptr)
        return map::noPosition;

    const auto bank = access.session.edits.activeBank();
    const auto& hits = access.store.map(bank);
    if (map::isOnsetIndex(hit->onsetIndex))
        return hit->windowStart(hits.factor);

    // Only the onset is wanted, but the query also fills in a spectrum. It counts only when the
    // worker is Ready, and only track hits are asked about.
    map::HitSpectrum unused;
    auto onset = map::noPosition;
    const bool isKnown = bank == map::MapKind::Track &&
                         access.store.spectrumWorker.query(key.lane, bank, key.position, hits.rate, unused, &onset) ==
                             HitSpectrumStatus::Ready;
    return isKnown ? onset : map::noPosition;
}

bool SessionTransport::isPlaying() const
{
    return access.processor.transport().playhead().playing;
}

std::int64_t SessionTransport::playheadSamples() const
{
    return access.processor.transport().position();
}

// Takes the capture latency into account, unlike playheadSamples, which gives the transport
// position as it is.
std::int64_t SessionTransport::audiblePlayhead() const
{
    return access.processor.transport().heard(access.processor.latency().captureLatencySamples()).position;
}

map::Range SessionTransport::transportSpan() const
{
    return access.processor.transport().readLoopRange();
}

void SessionTransport::pollCapture()
{
    const auto lock = access.lock();
    access.context.engine.updateHitTimeline(access.context.clock.nowMillis(), true);
}

// Lays the cells out as one flat run of bandsPerColumn values each. The empty case is split off
// because front() needs at least one cell.
edit::FinePeakSpan SessionTransport::captureShape() const
{
    const auto& cells = timeline.cellValues();
    return cells.empty() ? edit::FinePeakSpan()
                         : edit::FinePeakSpan(cells.front().data(), cells.size() * map::bandsPerColumn);
}

std::vector<edit::WindowedHit> SessionTransport::captureHits() const
{
    std::vector<edit::WindowedHit> hits;
    for (const auto& hit : timeline.events())
        hits.push_back(windowed(hit.position, hit.velocity, hit.onsetIndex, access.store.decimation));
    return hits;
}

// Counted from captureOrigin, with -1 for no cells yet and 0 while the lag is not yet filled. At
// 48000 Hz the lag is about 4512 samples, so an anchor at 100000 with an origin of 20000 gives
// about 75488.
std::int64_t SessionTransport::captureReadySamples() const
{
    if (timeline.cells().empty())
        return -1;
    const auto lag = static_cast<std::int64_t>(access.store.sessionRate * captureLagSeconds);
    return std::max<std::int64_t>(0, timeline.displayAnchor().position - captureOrigin() - lag);
}

// Tells how long ago the display anchor was taken, but only for the ready count that belongs to
// it. A count from before the last update gets 0, so a fresh age is not added to an old position.
// An age of 3.2 ms gives 3200, and a negative one gives 0.
std::int64_t SessionTransport::captureAgeMicros(std::int64_t readySamples) const
{
    if (readySamples <= 0 || readySamples != captureReadySamples())
        return 0;
    const double ageMs = access.context.clock.nowMillis() - timeline.displayAnchor().timeMs;
    return std::max<std::int64_t>(0, std::llround(ageMs * 1000.0));
}

} // namespace bt6::ui::editor
