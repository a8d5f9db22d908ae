// How many hits the trackers find in tracks made of real drum samples, and how exactly a replacement is placed.
//
// Each row pools the tracks of its kits, three seeds of each: the four kits that settings were chosen by, or the
// two held out from that. A hit counts as found within 25 ms. The spectral tracker's rows score the hits that are
// played: where the tracker picks a stroke again within the retrigger time, the first hit is taken back, as the track
// map and a playing lane take it back.
//   F, worstF    the F-measure of all tracks, each at its own best threshold, and of the worst track
//   defaultF     the F-measure at the threshold of a lane that nobody has adjusted
//   false..., missed...   hits reported and not played, and played and not reported, at either threshold
//   buried       the share of hits that rise less than 6 dB over what still rings: how hard the track is
//   onset        the share of found hits whose reported onset is within 0.5 ms
//   jitterMs     the error that 90 % of the found onsets stay under, once their median offset is taken out
//   jitterOfLayerMs, jitterWithinLayerMs   the same error split in two: each layer's own median offset, which the
//                    search puts on every stroke of that sample, and how far each onset lies from its layer's median
//   sameTake     the share that the detector then places within 0.5 ms, replacing a hit by its own sample
//   otherTake    the same, replacing it by the neighbouring dynamics layer and comparing the attacks
//   ...P90ms     the error that 90 % of those hits stay under
// Each onset of the spectral tracker that the jitter counts, more than 0.5 ms off once that median is taken out, is
// laid to where it went astray, at the best threshold:
//   offByWindow      the onset search over a window laid around the hit finds another onset: the candidate's timing,
//                    the search's start or the reach-back before it placed this one
//   offBeforeStroke  the search took a rise of what sounds before the stroke, where it is under a tenth of its peak
//   offInFirstRise   late, on the stroke's first rise: the walk back to its foot stopped on another sound's ripple
//   offOnOtherCycle  on another cycle of the stroke: with other sounds added to it, a different one first comes to a
//                    quarter of the peak than in the sample alone
//   jitterLate, jitterEarly   how many of those onsets lie after the median offset, and how many before it
// Each wrong hit is laid to the stage that made or lost it, at the default threshold and, after "best.", at the best:
//   lostFrontEnd     no peak of the onset strength near the hit
//   lostPicker       a peak that the peak picker did not make a candidate
//   lostFloor        a candidate under the lane's threshold
//   lostJudge        a candidate judged too weak, or quiet but strong
//   lostRetrigger    a candidate taken for the tail of a louder hit, or for bleed
//   lostQueued       a candidate that waited out the dead time and was dropped
//   lostOffTime      a hit reported, but more than 25 ms from where it was played
//   falseInStroke    a hit reported where the lane's last stroke still sounds within 6 dB of its peak
//   falseBleed       a hit reported within 25 ms of another drum's hit
//   falseTail        one reported in the ring of the lane's own hit, no bleed near it
//   falseOther       the rest
//   afterLouder50to100ms.lost...   the misses that come so long after a louder hit of the lane, by stage, in 50 ms
//                    steps up to 150 ms
//   mapDropped, mapDroppedFalse   the hits accepted at the default threshold, found and false, that the analysed
//                    take's floor then drops from the track map
//   falseBleedOfKick...   the bleed hits by the drum that bled
//   playedAfterLouderSameDrum, ...HigherDrum, ...LowerDrum   the hits whose lane's last stroke, within 500 ms, was
//                    louder: of the same drum, or of another drum of the lane, higher or lower in the kit's order
//                    (toms from high to low); missedAfterLouder... count the misses among them
// Each hit at the default threshold, missed (also by stage, and "afterLouder." within 150 ms of a louder one) or found,
// is laid to how far it rises over what still rings, at a time far finer than a hop (see `RingRise`):
//   rise.missed.broad<1dB, 1-3dB, 3-6dB, >6dB   what it adds over the rest of the track in its best 2 ms of the first
//                    10 ms; "band" in its best octave band from 125 Hz to 16 kHz, "high" in the best from 4 kHz up;
//                    bestBand... names that band
//   rise.missed.seen1000>=10dB   how many step that far in 2 ms over the loudest 2 ms of the 8 ms before, in that
//                    octave band ("all" the whole band, "mid" the best of 500 Hz to 2 kHz, "high" of 4 to 16 kHz): what
//                    a detector could hear without knowing the ring
//   rise.ring.seen...   the same for each 10 ms of the lane's rings, away from its strokes; rise.slots counts them
// The level rows play every kit with bleed, its loudest strokes near -1 dB plus the gain, over 18 or 30 dB of dynamics,
// and seek the best threshold that far down too. They lay each wrong hit to a kind, at the default threshold and,
// after "best.", at the best:
//   missFloor        a candidate under the lane's threshold
//   missAfterLouder  a hit within 150 ms after a louder one of the lane, lost to any other rule
//   missRing         a candidate taken for the tail of a louder hit, or for bleed, with no louder hit just before
//   missLate         a hit reported, but more than 25 ms from where it was played
//   missOther        the rest: judged too weak, never a candidate
//   falseInStroke, falseBleed, falseRing, falseLate, falseOther   a hit reported inside the lane's last stroke, near
//                    another drum's hit, in the ring of the lane's own hit, 25 to 50 ms after one, or elsewhere
// The rate rows play the spectral tracker's tracks, with bleed, on the kits resampled to a session rate of 48, 88.2
// or 96 kHz, and count F, defaultF, jitterMs and the wrong hits at either threshold.
// The processor rows score the MIDI notes of the whole plug-in instead, with bleed, at those thresholds.
//   recall       the share of hits that it finds

#include "FigureTable.h"
#include "RecordedKits.h"
#include "RingRise.h"
#include "drums/Sets.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingedOnset.h"
#include "dsp/detect/StrokeFoundAgain.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "engine/params/DetectSettings.h"
#include "engine/params/EnvelopeSettings.h"
#include "engine/scan/FrontEnd.h"
#include "map/hits/HitMap.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/HitScore.h"
#include "support/PrivateHome.h"
#include "support/TrackerRuns.h"
#include "support/gui/NoteOns.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ranges>

namespace bt6::bench {

namespace {

constexpr double foundWithinMs = 25.0;
constexpr double exactWithinMs = 0.5;

enum class Tracker { Spectral, Envelope };

double toMs(double frames, double rate = recordingRate)
{
    return std::abs(frames) * 1000.0 / rate;
}

bool isBuried(const PlayedHit& hit, const RecordedTrack& track)
{
    const auto at = [&](double ms) { return hit.onset() + std::llround(ms * recordingRate / 1000.0); };
    return dsp::peakAbsIn(track.audio, at(0.0), at(20.0)) < 2.0f * dsp::peakAbsIn(track.audio, at(-20.0), at(-1.0));
}

struct Found {
    PlayedHit hit;
    test::Capture capture;
};

struct Score {
    std::vector<Found> found;
    std::vector<PlayedHit> missed;
    std::vector<test::Capture> invented;
    std::size_t played = 0;
    std::size_t reported = 0;
    float threshold = 0.0f;

    double fMeasure() const { return 2.0 * static_cast<double>(found.size()) / static_cast<double>(played + reported); }
    std::size_t falseCount() const { return reported - found.size(); }
    std::size_t missedCount() const { return played - found.size(); }
};

Score scoreOf(std::span<const PlayedHit> hits, std::span<const test::Capture> captures, double rate)
{
    Score score{.played = hits.size(), .reported = captures.size()};
    while (!hits.empty() && !captures.empty()) {
        const auto lateness = static_cast<double>(captures.front().onset - hits.front().onset());
        const bool matches = toMs(lateness, rate) <= foundWithinMs;
        if (matches)
            score.found.push_back({hits.front(), captures.front()});
        else if (lateness > 0)
            score.missed.push_back(hits.front());
        else
            score.invented.push_back(captures.front());
        hits = hits.subspan(matches || lateness > 0 ? 1 : 0);
        captures = captures.subspan(matches || lateness < 0 ? 1 : 0);
    }
    score.missed.insert(score.missed.end(), hits.begin(), hits.end());
    score.invented.insert(score.invented.end(), captures.begin(), captures.end());
    return score;
}

/// Takes back each hit that the tracker picks again on the same stroke, as the track map and a playing lane do, so
/// that the accepted hits are those that are played.
void withdrawFoundAgain(test::TrackerRun& run, const dsp::OnsetTrackerSettings& settings)
{
    const auto retrigger = dsp::StrokeFoundAgain::retriggerSamples(settings.retriggerMs, settings.sampleRate);
    dsp::StrokeFoundAgain foundAgain;
    std::vector<test::Capture> played;
    for (test::Capture& capture : run.accepted) {
        dsp::CaptureRecord record = capture;
        record.window = capture.samples;
        if (const auto replaced = foundAgain.take(record, settings.decimationFactor(), retrigger))
            std::erase_if(played, [&](const test::Capture& hit) { return hit.position == *replaced; });
        played.push_back(std::move(capture));
    }
    run.accepted = std::move(played);
}

/// The spectral tracker as the lane `lane` plays it, in Drum mode with the track's default detection profile and its
/// floor at `threshold`: the lane's own front end hears the track's channel on both sides in blocks of 512 frames,
/// told of those that are +0 throughout, as the lane's scan tells it, and lays its hops on the track's timeline.
test::TrackerRun runLane(const RecordedTrack& track, core::Lane lane, float threshold)
{
    constexpr int blockLength = 512;
    const engine::DetectorConfig config{.sampleRate = static_cast<float>(track.rate), .blockSize = blockLength};
    const engine::EnvelopeSettings profile;
    engine::DetectParams params;
    params.detectFloor = threshold;
    params.retriggerMs = profile.minGapMs;
    params.detectDetail = engine::scaledDetail(profile.auxLevel);

    engine::FrontEnd frontEnd;
    frontEnd.prepare(config, lane);
    frontEnd.setPreChainMode(false, config.lookahead, lane);
    frontEnd.applySettings(params);

    test::TrackerRun run;
    test::forEachBlock(track.audio, blockLength, [&](std::int64_t start, std::span<const float> block) {
        const bool silent = std::ranges::all_of(block, [](float sample) {
            return std::bit_cast<std::uint32_t>(sample) == 0;
        });
        const auto found = frontEnd.run({block, block}, start, start, silent).analysis;
        struct {
            std::span<const dsp::HopRecord> hops;
            std::span<const engine::OnsetRecord> captures;
        } const heard{found.hops, found.onsets};
        run.collect(heard, config.decimation());
    });
    withdrawFoundAgain(run, frontEnd.trackerSettings());
    return run;
}

test::TrackerRun runAt(const RecordedTrack& track, Tracker tracker, core::Lane lane, float threshold)
{
    if (tracker == Tracker::Envelope)
        return test::runTrigger(test::liveTrigger(track.rate, lane, threshold), track.audio);
    return runLane(track, lane, threshold);
}

/// `gainDb` moves the thresholds tried with the level of the track.
Score atBestThreshold(const RecordedTrack& track, Tracker tracker, core::Lane lane, float gainDb = 0.0f)
{
    Score best{.played = track.hits.size()};
    for (float db = gainDb - 36.0f; db <= gainDb - 14.0f; db += 2.0f) {
        const float threshold = dsp::dbToGain(db);
        if (Score score = scoreOf(track.hits, runAt(track, tracker, lane, threshold).accepted, track.rate);
            score.fMeasure() > best.fMeasure()) {
            best = std::move(score);
            best.threshold = threshold;
        }
    }
    return best;
}

/// Counts of wrong hits by the stage that made or lost them.
struct Trace {
    std::string prefix;
    std::map<std::string, double> counts;

    void add(const std::string& stage) { counts[prefix + stage] += 1.0; }
};

bool isNear(std::int64_t a, std::int64_t b, double withinMs)
{
    return toMs(static_cast<double>(a - b)) <= withinMs;
}

template <typename Range, typename Onset>
bool anyNear(const Range& range, std::int64_t frame, double withinMs, Onset onsetOf)
{
    return std::ranges::any_of(range, [&](const auto& item) { return isNear(onsetOf(item), frame, withinMs); });
}

const char* stageOfRejection(dsp::CandidateClass reason)
{
    switch (reason) {
    case dsp::CandidateClass::BelowFloor: return "lostFloor";
    case dsp::CandidateClass::TooWeak:
    case dsp::CandidateClass::QuietButStrong: return "lostJudge";
    case dsp::CandidateClass::Retrigger: return "lostRetrigger";
    case dsp::CandidateClass::Queued: return "lostQueued";
    default: return "lostOther";
    }
}

/// Where a missed hit was lost: the nearest rejected candidate's reason, else how far the front end got. A stroke that
/// swells may peak, and be judged, as late as an accepted one is looked for.
std::string stageOfMiss(const PlayedHit& hit, const test::TrackerRun& run)
{
    const std::int64_t onset = hit.onset();
    const auto captureOnset = [](const test::Capture& capture) { return capture.onset; };
    if (anyNear(run.accepted, onset, 2.0 * foundWithinMs, captureOnset))
        return "lostOffTime";
    const test::Capture* nearest = nullptr;
    for (const test::Capture& capture : run.rejected)
        if (isNear(capture.onset, onset, 2.0 * foundWithinMs) &&
            (!nearest || std::abs(capture.onset - onset) < std::abs(nearest->onset - onset)))
            nearest = &capture;
    if (nearest)
        return stageOfRejection(nearest->reason);

    // A hop ends `hopLength` analysis samples after its start, and the strength peaks in the hops after the onset.
    const auto decimation = static_cast<std::int64_t>(dsp::analysisDecimation(static_cast<float>(recordingRate)));
    const std::int64_t reach = decimation * dsp::hopLength * 4;
    bool peaked = false;
    for (const dsp::HopRecord& hop : run.hops)
        if (hop.position >= onset && hop.position <= onset + reach)
            peaked = peaked || hop.isPeak;
    return peaked ? "lostPicker" : "lostFrontEnd";
}

/// Whether the lane's stroke before `frame` still sounds there within 6 dB of its own peak: some takes, a brushed
/// snare's, swell again after their attack.
bool isInsideStroke(const RecordedTrack& track, std::int64_t frame)
{
    const auto before = std::ranges::find_if(track.hits | std::views::reverse,
                                             [&](const PlayedHit& hit) { return hit.onset() < frame; });
    if (before == track.hits.rend())
        return false;
    const auto& take = before->take->audio;
    const std::int64_t at = frame - before->start;
    const auto sounding = std::llround(10.0 * recordingRate / 1000.0);
    return dsp::peakAbsIn(take, at, at + sounding) >= 0.5f * dsp::peakAbs(take);
}

std::string stageOfFalseHit(const test::Capture& capture, const RecordedTrack& track)
{
    constexpr double ringMs = 1000.0;
    if (isInsideStroke(track, capture.onset))
        return "falseInStroke";
    if (anyNear(track.bleedOnsets, capture.onset, foundWithinMs, std::identity{}))
        return "falseBleed";
    const bool inRing = std::ranges::any_of(track.hits, [&](const PlayedHit& hit) {
        return capture.onset > hit.onset() && toMs(static_cast<double>(capture.onset - hit.onset())) < ringMs;
    });
    return inRing ? "falseTail" : "falseOther";
}

/// How long after the latest louder hit of the lane a hit comes, where that is within 150 ms.
std::optional<double> msAfterLouder(const PlayedHit& hit, const RecordedTrack& track)
{
    constexpr double afterLouderMs = 150.0;
    std::optional<double> after;
    for (const PlayedHit& other : track.hits)
        if (other.onset() < hit.onset() && isNear(other.onset(), hit.onset(), afterLouderMs) &&
            other.gain * dsp::peakAbs(other.take->audio) > hit.gain * dsp::peakAbs(hit.take->audio))
            after = toMs(static_cast<double>(hit.onset() - other.onset()));
    return after;
}

/// The span of delays after a louder hit in which a miss lies, in steps of 50 ms.
std::string delayBand(double afterMs)
{
    constexpr double bandMs = 50.0;
    const int band = static_cast<int>(afterMs / bandMs);
    return "afterLouder" + std::to_string(band * 50) + "to" + std::to_string((band + 1) * 50) + "ms.";
}

/// Where the lane's last stroke within the 500 ms before a hit was louder: whether it was the same drum, or another
/// drum of the lane higher or lower in the kit's order (toms from high to low).
std::optional<std::string> afterLouderDrum(const PlayedHit& hit, const RecordedTrack& track)
{
    constexpr double ringMs = 500.0;
    const auto last = std::ranges::find_if(track.hits | std::views::reverse,
                                           [&](const PlayedHit& other) { return other.onset() < hit.onset(); });
    if (last == track.hits.rend() || !isNear(last->onset(), hit.onset(), ringMs) || last->level() <= hit.level())
        return std::nullopt;
    return last->drum == hit.drum ? "SameDrum" : last->drum < hit.drum ? "HigherDrum" : "LowerDrum";
}

/// Which of the other drums' strokes lies nearest to a frame, within `withinMs`.
std::optional<std::size_t> nearestBleed(const RecordedTrack& track, std::int64_t frame, double withinMs)
{
    std::optional<std::size_t> nearest;
    for (std::size_t i = 0; i < track.bleedOnsets.size(); ++i)
        if (isNear(track.bleedOnsets[i], frame, withinMs) &&
            (!nearest || std::abs(track.bleedOnsets[i] - frame) < std::abs(track.bleedOnsets[*nearest] - frame)))
            nearest = i;
    return nearest;
}

void traceWrongHits(const Score& score, const test::TrackerRun& run, const RecordedTrack& track, Trace& trace)
{
    for (const PlayedHit& hit : score.missed) {
        const std::string stage = stageOfMiss(hit, run);
        trace.add(stage);
        if (const auto afterMs = msAfterLouder(hit, track))
            trace.add(delayBand(*afterMs) + stage);
        if (const auto drum = afterLouderDrum(hit, track))
            trace.add("missedAfterLouder" + *drum);
    }
    for (const test::Capture& capture : score.invented) {
        const std::string stage = stageOfFalseHit(capture, track);
        trace.add(stage);
        if (const auto bled = nearestBleed(track, capture.onset, foundWithinMs); bled && stage == "falseBleed")
            trace.add("falseBleedOf" + std::string(core::laneNames[track.bleedLanes[*bled]]));
    }
}

/// The found onsets' median offset from the played ones: the track's own. `found` is not empty.
std::int64_t medianOffset(std::span<const Found> found)
{
    std::vector<std::int64_t> errors;
    for (const auto& [hit, capture] : found)
        errors.push_back(capture.onset - hit.onset());
    std::ranges::sort(errors);
    return errors[errors.size() / 2];
}

/// Where `BT6_WRONG_HITS` names a file, every wrong hit of the accuracy rows is added to it as a line, with what the
/// tables cannot hold: where it lies, which drum of the lane it was, the lane's strokes before it and the bleed near
/// it. A track's run at its best threshold is named with that threshold, so that the floor that follows the lane can be
/// set beside it. So is every found onset placed `offByMs` or more from the track's median offset, which is heard as
/// a flam, with the layer that was played (0 the softest). A missed stroke comes with its layer and with how much it
/// adds to the rest of the track (see `addedBy`): a stroke that adds little is one that a listener hears little of.
class WrongHitLog {
public:
    static WrongHitLog& get()
    {
        static WrongHitLog log;
        return log;
    }

    static constexpr double offByMs = 5.0;

    void write(const std::string& row, const Score& score, const test::TrackerRun& run, const RecordedTrack& track,
               std::span<const RecordedDrum> drums)
    {
        if (!file)
            return;
        float loudest = 0.0f;
        for (const PlayedHit& hit : track.hits)
            loudest = std::max(loudest, hit.level());
        const auto db = [&](float level) { return dsp::gainToDb(level / loudest, dsp::silenceDb); };
        const std::int64_t median = score.found.empty() ? 0 : medianOffset(score.found);
        for (const auto& [hit, capture] : score.found) {
            const auto offset = static_cast<double>(capture.onset - hit.onset() - median);
            if (toMs(offset, track.rate) < offByMs)
                continue;
            const RecordedDrum& drum = drums[static_cast<std::size_t>(hit.drum)];
            const auto layer = std::ranges::find_if(drum, [&](const Take& take) { return &take == hit.take; });
            std::fprintf(file, "%s off %s by=%.2fms at=%lld drum=%d layer=%td levelDb=%.1f%s%s\n", row.c_str(),
                         offset < 0.0 ? "early" : "late", toMs(offset, track.rate), static_cast<long long>(hit.onset()),
                         hit.drum, layer - drum.begin(), db(hit.level()), before(track, hit.onset(), db).c_str(),
                         bleedNear(track, hit.onset()).c_str());
        }
        const std::optional<RingRise> rises = score.missed.empty() ? std::nullopt : std::optional<RingRise>(track);
        for (const PlayedHit& hit : score.missed) {
            const RecordedDrum& drum = drums[static_cast<std::size_t>(hit.drum)];
            const auto layer = std::ranges::find_if(drum, [&](const Take& take) { return &take == hit.take; });
            std::fprintf(file, "%s miss %s at=%lld drum=%d layer=%td levelDb=%.1f%s%s%s\n", row.c_str(),
                         stageOfMiss(hit, run).c_str(), static_cast<long long>(hit.onset()), hit.drum,
                         layer - drum.begin(), db(hit.level()), before(track, hit.onset(), db).c_str(),
                         bleedNear(track, hit.onset()).c_str(), addedBy(hit, track, *rises).c_str());
        }
        for (const test::Capture& capture : score.invented)
            std::fprintf(file, "%s false %s at=%lld levelDb=%.1f%s%s\n", row.c_str(),
                         stageOfFalseHit(capture, track).c_str(), static_cast<long long>(capture.onset),
                         db(capture.level), before(track, capture.onset, db).c_str(),
                         bleedNear(track, capture.onset).c_str());
    }

private:
    WrongHitLog()
    {
        if (const char* path = std::getenv("BT6_WRONG_HITS"))
            file = std::fopen(path, "a");
    }
    ~WrongHitLog()
    {
        if (file)
            std::fclose(file);
    }

    /// What the stroke adds to the rest of the track, in dB: in the whole band over its loudest 10 ms of the 80 ms
    /// from its onset, as much as a slow brushed stroke ever adds, and in the octave band where it adds most in its
    /// first 10 ms (`RingRise`).
    static std::string addedBy(const PlayedHit& hit, const RecordedTrack& track, const RingRise& rises)
    {
        constexpr double spanMs = 80.0, windowMs = 10.0, stepMs = 2.0;
        const auto frames = [&](double ms) { return std::llround(ms * track.rate / 1000.0); };
        // The mix's energy over that of the mix without the stroke.
        const auto addedDb = [&](std::int64_t from, std::int64_t length) {
            double mix = 1e-14, rest = 1e-14;
            const auto end = std::min<std::int64_t>(from + length, std::ssize(track.audio));
            for (std::int64_t i = std::max<std::int64_t>(from, 0); i < end; ++i) {
                const std::int64_t at = i - hit.start;
                const double own = at >= 0 && at < std::ssize(hit.take->audio)
                                       ? hit.gain * hit.take->audio[static_cast<std::size_t>(at)]
                                       : 0.0;
                const double sample = track.audio[static_cast<std::size_t>(i)];
                mix += sample * sample;
                rest += (sample - own) * (sample - own);
            }
            return 10.0 * std::log10(mix / rest);
        };
        double broadDb = -100.0;
        for (double ms = 0.0; ms + windowMs <= spanMs; ms += stepMs)
            broadDb = std::max(broadDb, addedDb(hit.onset() + frames(ms), frames(windowMs)));
        const StrokeRise rise = rises.of(hit);
        char text[96];
        std::snprintf(text, sizeof text, " addsDb=%.1f addsInBandDb=%.1f@%.0fHz", broadDb, rise.bandDb,
                      bandCentresHz[rise.bestBand]);
        return text;
    }

    /// The lane's last stroke before the frame, and its loudest in the second before.
    template <typename Db>
    static std::string before(const RecordedTrack& track, std::int64_t frame, const Db& db)
    {
        const PlayedHit* last = nullptr;
        const PlayedHit* loudest = nullptr;
        for (const PlayedHit& hit : track.hits)
            if (hit.onset() < frame - 1 && isNear(hit.onset(), frame, 1000.0)) {
                last = &hit;
                if (!loudest || hit.level() > loudest->level())
                    loudest = &hit;
            }
        const auto describe = [&](const char* name, const PlayedHit* hit) {
            if (!hit)
                return std::string(" ") + name + "=none";
            char text[96];
            std::snprintf(text, sizeof text, " %s=%d,%.0fms,%.1fdB", name, hit->drum,
                          toMs(static_cast<double>(frame - hit->onset())), db(hit->level()));
            return std::string(text);
        };
        return describe("last", last) + describe("loudest", loudest);
    }

    /// The nearest stroke of another drum within 50 ms, and how far after the frame it came.
    static std::string bleedNear(const RecordedTrack& track, std::int64_t frame)
    {
        const auto nearest = nearestBleed(track, frame, 2.0 * foundWithinMs);
        if (!nearest)
            return " bleed=none";
        char text[64];
        std::snprintf(text, sizeof text, " bleed=%s,%+.0fms", core::laneWords[track.bleedLanes[*nearest]].data(),
                      static_cast<double>(track.bleedOnsets[*nearest] - frame) * 1000.0 / recordingRate);
        return text;
    }

    std::FILE* file = nullptr;
};

/// The kind of a miss, as the level rows count them.
std::string kindOfMiss(const PlayedHit& hit, const test::TrackerRun& run, const RecordedTrack& track)
{
    const std::string stage = stageOfMiss(hit, run);
    if (stage == "lostOffTime")
        return "missLate";
    if (stage == "lostFloor")
        return "missFloor";
    if (msAfterLouder(hit, track))
        return "missAfterLouder";
    return stage == "lostRetrigger" ? "missRing" : "missOther";
}

std::string kindOfFalseHit(const test::Capture& capture, const RecordedTrack& track)
{
    const std::string stage = stageOfFalseHit(capture, track);
    if (stage == "falseInStroke" || stage == "falseBleed")
        return stage;
    const bool late = std::ranges::any_of(track.hits, [&](const PlayedHit& hit) {
        return capture.onset > hit.onset() && isNear(capture.onset, hit.onset(), 2.0 * foundWithinMs);
    });
    if (late)
        return "falseLate";
    return stage == "falseTail" ? "falseRing" : "falseOther";
}

void countKinds(const Score& score, const test::TrackerRun& run, const RecordedTrack& track, Trace& trace)
{
    for (const PlayedHit& hit : score.missed)
        trace.add(kindOfMiss(hit, run, track));
    for (const test::Capture& capture : score.invented)
        trace.add(kindOfFalseHit(capture, track));
}

/// Lays each hit of the lane, missed or found, to how far it rises over what still rings, and counts how often the
/// rings alone rise as far.
void traceRises(const Score& score, const test::TrackerRun& run, const RecordedTrack& track, Trace& trace)
{
    const RingRise rises(track);
    for (const PlayedHit& hit : score.missed) {
        const StrokeRise rise = rises.of(hit);
        countRise(rise, trace.prefix + "missed.", trace.counts);
        countRise(rise, trace.prefix + "missed." + stageOfMiss(hit, run) + ".", trace.counts);
        if (msAfterLouder(hit, track))
            countRise(rise, trace.prefix + "missed.afterLouder.", trace.counts);
    }
    for (const Found& found : score.found)
        countRise(rises.of(found.hit), trace.prefix + "found.", trace.counts);
    for (const auto& [key, count] : rises.ringSlotsSeen())
        trace.counts[trace.prefix + key] += count;
}

/// Adds the onsets' errors once their median offset, which is the track's own, is taken out.
void addJitter(std::span<const Found> found, double rate, std::vector<double>& errorsMs)
{
    if (found.empty())
        return;
    std::vector<double> errors;
    for (const auto& [hit, capture] : found)
        errors.push_back(static_cast<double>(capture.onset - hit.onset()));
    std::ranges::sort(errors);
    const double median = errors[errors.size() / 2];
    for (const double error : errors)
        errorsMs.push_back(toMs(error - median, rate));
}

/// Splits the errors that `addJitter` adds into each layer's median offset from the track's and what spreads around
/// it.
void addJitterByLayer(std::span<const Found> found, std::vector<double>& layerMs, std::vector<double>& withinMs)
{
    if (found.empty())
        return;
    const std::int64_t median = medianOffset(found);
    std::map<const Take*, std::vector<std::int64_t>> byLayer;
    for (const auto& [hit, capture] : found)
        byLayer[hit.take].push_back(capture.onset - hit.onset() - median);
    for (auto& [take, offsets] : byLayer) {
        std::vector<std::int64_t> sorted = offsets;
        std::ranges::sort(sorted);
        const std::int64_t layerMedian = sorted[sorted.size() / 2];
        for (const std::int64_t offset : offsets) {
            layerMs.push_back(toMs(static_cast<double>(layerMedian)));
            withinMs.push_back(toMs(static_cast<double>(offset - layerMedian)));
        }
    }
}

/// Where the onset search, and on a ring the predictor after it, finds the hit's onset in a window laid around it, as
/// the track's frame.
std::int64_t searchedAroundHit(const PlayedHit& hit, std::span<const float> audio)
{
    // As far into the window as a candidate's onset usually lies: far enough for the search to see what came before.
    constexpr std::int64_t lead = 1000;
    const std::int64_t start = hit.onset() - lead;
    std::array<float, dsp::captureLength> window{};
    for (std::int64_t i = 0; i < std::ssize(window); ++i)
        if (start + i >= 0 && start + i < std::ssize(audio))
            window[static_cast<std::size_t>(i)] = audio[static_cast<std::size_t>(start + i)];
    const auto rate = static_cast<float>(recordingRate);
    static dsp::RingedOnset ringed;
    return start + ringed.place(window, dsp::findOnsetPeak(window, 0, true, rate), 0, rate);
}

std::string whereOnsetWentAstray(const Found& found, std::span<const float> audio)
{
    constexpr float strokeBegun = 0.1f;
    // Either side of the onset, so that the stroke's own zero crossing does not read as silence.
    constexpr std::int64_t nearOnset = 3;
    // A sample's attack is the foot of its first rise to this share of its peak.
    constexpr float attackCrossing = 0.25f;
    const auto& [hit, capture] = found;
    if (!isNear(capture.onset, searchedAroundHit(hit, audio), exactWithinMs))
        return "offByWindow";
    const auto& take = hit.take->audio;
    const std::int64_t at = capture.onset - hit.start;
    if (dsp::peakAbsIn(take, at - nearOnset, at + nearOnset + 1) < strokeBegun * dsp::peakAbs(take))
        return "offBeforeStroke";
    const std::int64_t firstRiseEnd = hit.start + dsp::firstReaching(take, attackCrossing * dsp::peakAbs(take));
    return capture.onset > hit.onset() && capture.onset <= firstRiseEnd ? "offInFirstRise" : "offOnOtherCycle";
}

/// Lays each onset that the jitter counts to where it went astray; the median offset is the track's own.
void traceJitter(std::span<const Found> found, const RecordedTrack& track, Trace& trace)
{
    if (found.empty())
        return;
    const std::int64_t median = medianOffset(found);
    for (const Found& one : found)
        if (const std::int64_t error = one.capture.onset - one.hit.onset(); !isNear(error, median, exactWithinMs)) {
            trace.add(whereOnsetWentAstray(one, track.audio));
            trace.add(error > median ? "jitterLate" : "jitterEarly");
        }
}

/// One detector follows the whole track, so that a run of failed matches has its consequences.
void addPlacementErrors(std::span<const Found> found, const Take* PlayedHit::*replacement,
                        std::vector<double>& errorsMs)
{
    detect::Al6 detector;
    detector.configure(test::fullDetector(recordingRate), 1);
    for (const auto& [hit, capture] : found) {
        if (!(hit.*replacement))
            continue;
        const Take& take = *(hit.*replacement);
        test::learnMono(detector, 0, take.audio);
        const auto measure = detector.measureHit(capture.samples, 0, capture.position);
        detector.acceptLastHit();
        const std::int64_t placedAttack = capture.start + measure.offset + take.attack;
        errorsMs.push_back(toMs(static_cast<double>(placedAttack - hit.onset()) + measure.fraction));
    }
}

void reportTiming(benchmark::State& state, const std::string& name, std::vector<double> errorsMs)
{
    std::ranges::sort(errorsMs);
    const auto exact = std::ranges::upper_bound(errorsMs, exactWithinMs) - errorsMs.begin();
    state.counters[name] = static_cast<double>(exact) / static_cast<double>(errorsMs.size());
    state.counters[name + "P90ms"] = errorsMs.empty() ? 0.0 : errorsMs[errorsMs.size() * 9 / 10];
}

/// Counts the found and the false hits of a default run that the track map's floor drops from the analysed take.
void countMapDrops(const Score& score, core::Lane lane, std::map<std::string, double>& counts)
{
    std::vector<map::Hit> hits;
    const auto add = [&](const test::Capture& capture) {
        hits.push_back({.position = capture.position, .strength = capture.level});
    };
    for (const Found& found : score.found)
        add(found.capture);
    std::ranges::for_each(score.invented, add);
    std::ranges::sort(hits, {}, &map::Hit::position);
    map::HitMap stored;
    stored.replaceHitsInRange(lane, hits, 0, map::wholeTimeline);
    stored.dropHitsUnderFloor(lane);
    const auto dropped = [&](const test::Capture& capture) { return !stored.findHitAt(lane, capture.position); };
    counts["mapDropped"] += static_cast<double>(
        std::ranges::count_if(score.found, [&](const Found& found) { return dropped(found.capture); }));
    counts["mapDroppedFalse"] += static_cast<double>(std::ranges::count_if(score.invented, dropped));
}

/// Adds a track's score to the pool; jitter is measured per track, where the median offset is the tracker's own.
void pool(Score& total, const Score& score)
{
    total.found.insert(total.found.end(), score.found.begin(), score.found.end());
    total.played += score.played;
    total.reported += score.reported;
}

void detectionAccuracy(benchmark::State& state, Tracker tracker, core::Lane lane)
{
    const bool bleed = state.range(0) != 0;
    const bool heldOut = state.range(1) != 0;
    const std::string rowName = std::string(core::laneWords[lane]) + (bleed ? "/bleed:1" : "/bleed:0") +
                                (heldOut ? "/heldOut:1" : "/heldOut:0");
    auto kits = recordedKits() | std::views::filter([&](const RecordedKit& kit) { return kit.heldOut == heldOut; });
    if (kits.empty()) {
        state.SkipWithError("install hydrogen-data and hydrogen-drumkits");
        return;
    }

    Score total, atDefault;
    Trace trace, traceAtBest{"best."}, traceOfJitter, traceOfRises{"rise."};
    double worstF = 1.0;
    double buried = 0.0;
    std::vector<double> onsetErrors, jitters, layerJitters, withinLayerJitters, sameTakeErrors, otherTakeErrors;
    for ([[maybe_unused]] auto once : state) {
        for (const RecordedKit& kit : kits)
            for (int seed = 0; seed < trackSeeds; ++seed) {
                const RecordedTrack track = playTrack(kit, lane, bleed, seed);
                buried +=
                    std::ranges::count_if(track.hits, [&](const PlayedHit& hit) { return isBuried(hit, track); });
                for (const PlayedHit& hit : track.hits)
                    if (const auto drum = afterLouderDrum(hit, track))
                        traceOfJitter.add("playedAfterLouder" + *drum);
                const Score score = atBestThreshold(track, tracker, lane);
                pool(total, score);
                const auto bestRun = runAt(track, tracker, lane, score.threshold);
                traceWrongHits(score, bestRun, track, traceAtBest);
                const std::string row = rowName + " " + std::string(kit.name) + " seed=" + std::to_string(seed);
                const auto bestDb = std::lround(dsp::gainToDb(score.threshold, dsp::silenceDb));
                WrongHitLog::get().write(row + " best@" + std::to_string(bestDb) + "dB", score, bestRun, track,
                                         kit.lanes[lane]);
                worstF = std::min(worstF, score.fMeasure());

                const auto defaultRun = runAt(track, tracker, lane, dsp::defaultThreshold);
                const Score byDefault = scoreOf(track.hits, defaultRun.accepted, track.rate);
                pool(atDefault, byDefault);
                countMapDrops(byDefault, lane, trace.counts);
                traceWrongHits(byDefault, defaultRun, track, trace);
                WrongHitLog::get().write(row + " default", byDefault, defaultRun, track, kit.lanes[lane]);
                if (tracker == Tracker::Spectral)
                    traceRises(byDefault, defaultRun, track, traceOfRises);

                for (const auto& [hit, capture] : score.found)
                    onsetErrors.push_back(toMs(static_cast<double>(capture.onset - hit.onset())));
                addJitter(score.found, track.rate, jitters);
                addJitterByLayer(score.found, layerJitters, withinLayerJitters);
                if (tracker == Tracker::Spectral)
                    traceJitter(score.found, track, traceOfJitter);
                addPlacementErrors(score.found, &PlayedHit::take, sameTakeErrors);
                addPlacementErrors(score.found, &PlayedHit::neighbour, otherTakeErrors);
            }
    }
    state.counters["F"] = total.fMeasure();
    state.counters["worstF"] = worstF;
    state.counters["falseAtBest"] = static_cast<double>(total.falseCount());
    state.counters["missedAtBest"] = static_cast<double>(total.missedCount());
    state.counters["defaultF"] = atDefault.fMeasure();
    state.counters["falseAtDefault"] = static_cast<double>(atDefault.falseCount());
    state.counters["missedAtDefault"] = static_cast<double>(atDefault.missedCount());
    for (const auto& counts : {trace.counts, traceAtBest.counts, traceOfJitter.counts, traceOfRises.counts})
        for (const auto& [stage, count] : counts)
            state.counters[stage] = count;
    state.counters["buried"] = buried / static_cast<double>(total.played);
    std::ranges::sort(jitters);
    state.counters["jitterMs"] = jitters.empty() ? 0.0 : jitters[jitters.size() * 9 / 10];
    for (auto [name, errors] :
         {std::pair{"jitterOfLayerMs", &layerJitters}, {"jitterWithinLayerMs", &withinLayerJitters}}) {
        std::ranges::sort(*errors);
        state.counters[name] = errors->empty() ? 0.0 : (*errors)[errors->size() * 9 / 10];
    }
    reportTiming(state, "onset", onsetErrors);
    reportTiming(state, "sameTake", sameTakeErrors);
    reportTiming(state, "otherTake", otherTakeErrors);
}

/// Every kit, held out or not, recorded at a gain and over a range of dynamics.
void detectionAtLevel(benchmark::State& state, core::Lane lane)
{
    const Playing playing{.gainDb = -static_cast<float>(state.range(0)),
                          .dynamicsDb = static_cast<float>(state.range(1))};
    if (recordedKits().empty()) {
        state.SkipWithError("install hydrogen-data and hydrogen-drumkits");
        return;
    }

    Score atBest, atDefault;
    Trace trace, traceAtBest{"best."};
    std::vector<double> jitters;
    for ([[maybe_unused]] auto once : state)
        for (const RecordedKit& kit : recordedKits())
            for (int seed = 0; seed < trackSeeds; ++seed) {
                const RecordedTrack track = playTrack(kit, lane, true, seed, playing);
                const Score best = atBestThreshold(track, Tracker::Spectral, lane, playing.gainDb);
                pool(atBest, best);
                countKinds(best, runAt(track, Tracker::Spectral, lane, best.threshold), track, traceAtBest);
                addJitter(best.found, track.rate, jitters);

                const auto defaultRun = runAt(track, Tracker::Spectral, lane, dsp::defaultThreshold);
                const Score byDefault = scoreOf(track.hits, defaultRun.accepted, track.rate);
                pool(atDefault, byDefault);
                countMapDrops(byDefault, lane, trace.counts);
                countKinds(byDefault, defaultRun, track, trace);
            }
    state.counters["defaultF"] = atDefault.fMeasure();
    state.counters["F"] = atBest.fMeasure();
    state.counters["missedAtDefault"] = static_cast<double>(atDefault.missedCount());
    state.counters["falseAtDefault"] = static_cast<double>(atDefault.falseCount());
    for (const auto& counts : {trace.counts, traceAtBest.counts})
        for (const auto& [kind, count] : counts)
            state.counters[kind] = count;
    std::ranges::sort(jitters);
    state.counters["jitterMs"] = jitters.empty() ? 0.0 : jitters[jitters.size() * 9 / 10];
}

/// The spectral tracker's rows again, with the kits resampled to another session rate: what a lane hears of the same
/// playing in a 48, 88.2 or 96 kHz session.
void detectionAtRate(benchmark::State& state, core::Lane lane)
{
    const bool bleed = state.range(0) != 0;
    const bool heldOut = state.range(1) != 0;
    const auto rate = static_cast<int>(state.range(2));
    auto kits =
        recordedKits(rate) | std::views::filter([&](const RecordedKit& kit) { return kit.heldOut == heldOut; });
    if (kits.empty()) {
        state.SkipWithError("install hydrogen-data and hydrogen-drumkits");
        return;
    }

    Score atBest, atDefault;
    std::vector<double> jitters;
    for ([[maybe_unused]] auto once : state)
        for (const RecordedKit& kit : kits)
            for (int seed = 0; seed < trackSeeds; ++seed) {
                const RecordedTrack track = playTrack(kit, lane, bleed, seed);
                const Score best = atBestThreshold(track, Tracker::Spectral, lane);
                pool(atBest, best);
                addJitter(best.found, track.rate, jitters);
                pool(atDefault, scoreOf(track.hits,
                                        runAt(track, Tracker::Spectral, lane, dsp::defaultThreshold).accepted,
                                        track.rate));
            }
    state.counters["F"] = atBest.fMeasure();
    state.counters["falseAtBest"] = static_cast<double>(atBest.falseCount());
    state.counters["missedAtBest"] = static_cast<double>(atBest.missedCount());
    state.counters["defaultF"] = atDefault.fMeasure();
    state.counters["falseAtDefault"] = static_cast<double>(atDefault.falseCount());
    state.counters["missedAtDefault"] = static_cast<double>(atDefault.missedCount());
    std::ranges::sort(jitters);
    state.counters["jitterMs"] = jitters.empty() ? 0.0 : jitters[jitters.size() * 9 / 10];
}

void scoreUnderLoudBleed(benchmark::State& state, core::Lane lane, Playing playing, std::string_view rowName)
{
    const bool heldOut = state.range(1) != 0;
    auto kits = recordedKits() | std::views::filter([&](const RecordedKit& kit) { return kit.heldOut == heldOut; });
    if (kits.empty()) {
        state.SkipWithError("install hydrogen-data and hydrogen-drumkits");
        return;
    }

    Score atBest, atDefault;
    Trace trace, traceAtBest{"best."};
    std::vector<double> jitters;
    for ([[maybe_unused]] auto once : state)
        for (const RecordedKit& kit : kits)
            for (int seed = 0; seed < trackSeeds; ++seed) {
                const RecordedTrack track = playTrack(kit, lane, true, seed, playing);
                const Score best = atBestThreshold(track, Tracker::Spectral, lane);
                pool(atBest, best);
                traceWrongHits(best, runAt(track, Tracker::Spectral, lane, best.threshold), track, traceAtBest);
                addJitter(best.found, track.rate, jitters);

                const auto defaultRun = runAt(track, Tracker::Spectral, lane, dsp::defaultThreshold);
                const Score byDefault = scoreOf(track.hits, defaultRun.accepted, track.rate);
                pool(atDefault, byDefault);
                traceWrongHits(byDefault, defaultRun, track, trace);
                const std::string row = std::string(core::laneWords[lane]) + "/" + std::string(rowName) + " " +
                                        std::string(kit.name) + " seed=" + std::to_string(seed);
                WrongHitLog::get().write(row + " default", byDefault, defaultRun, track, kit.lanes[lane]);
            }
    state.counters["F"] = atBest.fMeasure();
    state.counters["falseAtBest"] = static_cast<double>(atBest.falseCount());
    state.counters["missedAtBest"] = static_cast<double>(atBest.missedCount());
    state.counters["defaultF"] = atDefault.fMeasure();
    state.counters["falseAtDefault"] = static_cast<double>(atDefault.falseCount());
    state.counters["missedAtDefault"] = static_cast<double>(atDefault.missedCount());
    for (const auto& counts : {trace.counts, traceAtBest.counts})
        for (const auto& [kind, count] : counts)
            state.counters[kind] = count;
    std::ranges::sort(jitters);
    state.counters["jitterMs"] = jitters.empty() ? 0.0 : jitters[jitters.size() * 9 / 10];
}

/// The spectral tracker's rows with the other drums bleeding in far louder than in the rows above, 16 or 18 dB under
/// the lane's loudest strokes, as a close microphone on a small kit hears them: louder than the lane's ghost notes.
void detectionUnderLoudBleed(benchmark::State& state, core::Lane lane)
{
    scoreUnderLoudBleed(state, lane, {.bleedDb = -static_cast<float>(state.range(0))}, "loudBleed");
}

/// The same with the lane playing only in fills, as a tom's microphone hears its toms: most of what it hears, and
/// all it hears before its first stroke, is the other drums' bleed, 12 or 16 dB under the lane's loudest.
void detectionInFills(benchmark::State& state, core::Lane lane)
{
    const auto bleedDb = static_cast<int>(state.range(0));
    scoreUnderLoudBleed(state, lane, {.bleedDb = -static_cast<float>(bleedDb), .inFills = true},
                        "inFills" + std::to_string(bleedDb));
}

/// The frames of the notes that the plug-in sends, less its latency.
std::vector<std::int64_t> notesOfProcessor(const RecordedTrack& track, params::InputMode mode, core::Lane lane,
                                           float threshold)
{
    // The set's drum type tunes the live trigger.
    const auto set = drums::writeSet(test::scratchPath("replacement.qub"), {.drum = static_cast<drums::Drum>(lane)});
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(test::stateOf({test::parametersChunk({{"input.mode", static_cast<float>(mode)},
                                                            {params::laneParamId(lane, "det.floor"), threshold}}),
                                     test::laneSetsChunk({{lane, set}}), test::currentLaneChunk(lane)}));
    host.prepare(recordingRate, 512);

    std::vector<std::int64_t> frames;
    for (const test::NoteOn on : test::noteOnsOf(host.play(track.audio).midi))
        frames.push_back(on.time - host.plugin().getLatencySamples());
    return frames;
}

void processorAccuracy(benchmark::State& state, params::InputMode mode, core::Lane lane)
{
    const auto tolerance = std::llround(foundWithinMs * recordingRate / 1000.0);
    test::HitScore total;
    for ([[maybe_unused]] auto once : state)
        for (const RecordedKit& kit : recordedKits()) {
            if (kit.heldOut)
                continue;
            const RecordedTrack track = playTrack(kit, lane, true);
            const auto tracker = mode == params::InputMode::Live ? Tracker::Envelope : Tracker::Spectral;
            std::vector<std::int64_t> onsets;
            std::ranges::transform(track.hits, std::back_inserter(onsets), &PlayedHit::onset);
            total.add(notesOfProcessor(track, mode, lane, atBestThreshold(track, tracker, lane).threshold), onsets,
                      tolerance);
        }
    state.counters["F"] = total.fMeasure();
    state.counters["recall"] = total.recall();
}

void runOnce(benchmark::internal::Benchmark* row)
{
    row->Iterations(1)->Unit(benchmark::kSecond);
}

void withAndWithoutBleed(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"bleed", "heldOut"})->ArgsProduct({{1, 0}, {0, 1}})->Apply(runOnce);
}

BENCHMARK_CAPTURE(detectionAccuracy, spectral_kick, Tracker::Spectral, core::Lane::Kick)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_snare, Tracker::Spectral, core::Lane::Snare)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_toms, Tracker::Spectral, core::Lane::Toms)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_hat, Tracker::Spectral, core::Lane::Hat)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_kick, Tracker::Envelope, core::Lane::Kick)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_snare, Tracker::Envelope, core::Lane::Snare)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_toms, Tracker::Envelope, core::Lane::Toms)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_hat, Tracker::Envelope, core::Lane::Hat)->Apply(withAndWithoutBleed);

void atEveryLevel(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"downDb", "dynamicsDb"})->ArgsProduct({{0, 12, 24}, {18, 30}})->Apply(runOnce);
}

BENCHMARK_CAPTURE(detectionAtLevel, kick, core::Lane::Kick)->Apply(atEveryLevel);
BENCHMARK_CAPTURE(detectionAtLevel, snare, core::Lane::Snare)->Apply(atEveryLevel);
BENCHMARK_CAPTURE(detectionAtLevel, toms, core::Lane::Toms)->Apply(atEveryLevel);
BENCHMARK_CAPTURE(detectionAtLevel, hat, core::Lane::Hat)->Apply(atEveryLevel);

void atEveryRate(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"bleed", "heldOut", "rate"})->ArgsProduct({{1}, {0, 1}, {48000, 88200, 96000}})->Apply(runOnce);
}

BENCHMARK_CAPTURE(detectionAtRate, spectral_kick, core::Lane::Kick)->Apply(atEveryRate);
BENCHMARK_CAPTURE(detectionAtRate, spectral_snare, core::Lane::Snare)->Apply(atEveryRate);
BENCHMARK_CAPTURE(detectionAtRate, spectral_toms, core::Lane::Toms)->Apply(atEveryRate);
BENCHMARK_CAPTURE(detectionAtRate, spectral_hat, core::Lane::Hat)->Apply(atEveryRate);

void underLoudBleed(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"bleedDb", "heldOut"})->ArgsProduct({{16, 18}, {0, 1}})->Apply(runOnce);
}

BENCHMARK_CAPTURE(detectionUnderLoudBleed, spectral_kick, core::Lane::Kick)->Apply(underLoudBleed);
BENCHMARK_CAPTURE(detectionUnderLoudBleed, spectral_snare, core::Lane::Snare)->Apply(underLoudBleed);
BENCHMARK_CAPTURE(detectionUnderLoudBleed, spectral_toms, core::Lane::Toms)->Apply(underLoudBleed);
BENCHMARK_CAPTURE(detectionUnderLoudBleed, spectral_hat, core::Lane::Hat)->Apply(underLoudBleed);

void inFills(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"bleedDb", "heldOut"})->ArgsProduct({{12, 16}, {0, 1}})->Apply(runOnce);
}

BENCHMARK_CAPTURE(detectionInFills, spectral_toms, core::Lane::Toms)->Apply(inFills);

BENCHMARK_CAPTURE(processorAccuracy, drum_kick, params::InputMode::Drum, core::Lane::Kick)->Apply(runOnce);
BENCHMARK_CAPTURE(processorAccuracy, drum_snare, params::InputMode::Drum, core::Lane::Snare)->Apply(runOnce);
BENCHMARK_CAPTURE(processorAccuracy, drum_toms, params::InputMode::Drum, core::Lane::Toms)->Apply(runOnce);
BENCHMARK_CAPTURE(processorAccuracy, drum_hat, params::InputMode::Drum, core::Lane::Hat)->Apply(runOnce);
// Without look-ahead, the notes of toms and hi-hat come late: each waits until its pitch or openness is known.
BENCHMARK_CAPTURE(processorAccuracy, live_kick, params::InputMode::Live, core::Lane::Kick)->Apply(runOnce);
BENCHMARK_CAPTURE(processorAccuracy, live_snare, params::InputMode::Live, core::Lane::Snare)->Apply(runOnce);

BT6_FIGURE({"Spectral tracker, kick: F with bleed", "detectionAccuracy/spectral_kick/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Spectral tracker, snare: F with bleed", "detectionAccuracy/spectral_snare/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Spectral tracker, toms: F with bleed", "detectionAccuracy/spectral_toms/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Spectral tracker, hat: F with bleed", "detectionAccuracy/spectral_hat/bleed:1/heldOut:0", "F", Aim::None, 0.0});
BT6_FIGURE({"Envelope trigger, kick: F with bleed", "detectionAccuracy/envelope_kick/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Envelope trigger, snare: F with bleed", "detectionAccuracy/envelope_snare/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Envelope trigger, toms: F with bleed", "detectionAccuracy/envelope_toms/bleed:1/heldOut:0", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Envelope trigger, hat: F with bleed", "detectionAccuracy/envelope_hat/bleed:1/heldOut:0", "F", Aim::None, 0.0});
BT6_FIGURE({"Placed within 0.5 ms, kick, own sample", "detectionAccuracy/spectral_kick/bleed:1/heldOut:0", "sameTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Placed within 0.5 ms, kick, other layer", "detectionAccuracy/spectral_kick/bleed:1/heldOut:0", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Placed within 0.5 ms, snare, own sample", "detectionAccuracy/spectral_snare/bleed:1/heldOut:0", "sameTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Placed within 0.5 ms, snare, other layer", "detectionAccuracy/spectral_snare/bleed:1/heldOut:0", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Placed within 0.5 ms, toms, own sample", "detectionAccuracy/spectral_toms/bleed:1/heldOut:0", "sameTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Placed within 0.5 ms, toms, other layer", "detectionAccuracy/spectral_toms/bleed:1/heldOut:0", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Held-out kits, kick: F at the default threshold", "detectionAccuracy/spectral_kick/bleed:1/heldOut:1", "defaultF", Aim::AtLeast, 0.97});
BT6_FIGURE({"Held-out kits, kick: F at the best threshold", "detectionAccuracy/spectral_kick/bleed:1/heldOut:1", "F", Aim::AtLeast, 0.99});
BT6_FIGURE({"Held-out kits, kick: jitter", "detectionAccuracy/spectral_kick/bleed:1/heldOut:1", "jitterMs", Aim::Below, 0.5, "ms"});
BT6_FIGURE({"Held-out kits, kick: placed within 0.5 ms, other layer", "detectionAccuracy/spectral_kick/bleed:1/heldOut:1", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Held-out kits, snare: F at the default threshold", "detectionAccuracy/spectral_snare/bleed:1/heldOut:1", "defaultF", Aim::AtLeast, 0.97});
BT6_FIGURE({"Held-out kits, snare: F at the best threshold", "detectionAccuracy/spectral_snare/bleed:1/heldOut:1", "F", Aim::AtLeast, 0.99});
BT6_FIGURE({"Held-out kits, snare: jitter", "detectionAccuracy/spectral_snare/bleed:1/heldOut:1", "jitterMs", Aim::Below, 0.5, "ms"});
BT6_FIGURE({"Held-out kits, snare: placed within 0.5 ms, other layer", "detectionAccuracy/spectral_snare/bleed:1/heldOut:1", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Held-out kits, toms: F at the default threshold", "detectionAccuracy/spectral_toms/bleed:1/heldOut:1", "defaultF", Aim::AtLeast, 0.97});
BT6_FIGURE({"Held-out kits, toms: F at the best threshold", "detectionAccuracy/spectral_toms/bleed:1/heldOut:1", "F", Aim::AtLeast, 0.99});
BT6_FIGURE({"Held-out kits, toms: jitter", "detectionAccuracy/spectral_toms/bleed:1/heldOut:1", "jitterMs", Aim::Below, 0.5, "ms"});
BT6_FIGURE({"Held-out kits, toms: placed within 0.5 ms, other layer", "detectionAccuracy/spectral_toms/bleed:1/heldOut:1", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Held-out kits, hat: F at the default threshold", "detectionAccuracy/spectral_hat/bleed:1/heldOut:1", "defaultF", Aim::AtLeast, 0.97});
BT6_FIGURE({"Held-out kits, hat: F at the best threshold", "detectionAccuracy/spectral_hat/bleed:1/heldOut:1", "F", Aim::AtLeast, 0.99});
BT6_FIGURE({"Held-out kits, hat: jitter", "detectionAccuracy/spectral_hat/bleed:1/heldOut:1", "jitterMs", Aim::Below, 0.5, "ms"});
BT6_FIGURE({"Held-out kits, hat: placed within 0.5 ms, other layer", "detectionAccuracy/spectral_hat/bleed:1/heldOut:1", "otherTake", Aim::AtLeast, 0.90});
BT6_FIGURE({"Kick recorded 0 dB down: F at the default threshold", "detectionAtLevel/kick/downDb:0/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Kick recorded 12 dB down: F at the default threshold", "detectionAtLevel/kick/downDb:12/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Kick recorded 24 dB down: F at the default threshold", "detectionAtLevel/kick/downDb:24/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Snare recorded 0 dB down: F at the default threshold", "detectionAtLevel/snare/downDb:0/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Snare recorded 12 dB down: F at the default threshold", "detectionAtLevel/snare/downDb:12/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Snare recorded 24 dB down: F at the default threshold", "detectionAtLevel/snare/downDb:24/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Toms recorded 0 dB down: F at the default threshold", "detectionAtLevel/toms/downDb:0/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Toms recorded 12 dB down: F at the default threshold", "detectionAtLevel/toms/downDb:12/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Toms recorded 24 dB down: F at the default threshold", "detectionAtLevel/toms/downDb:24/dynamicsDb:18", "defaultF", Aim::AtLeast, 0.95});
BT6_FIGURE({"Plug-in's MIDI, Drum mode, kick: F with bleed", "processorAccuracy/drum_kick", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Plug-in's MIDI, Drum mode, snare: F with bleed", "processorAccuracy/drum_snare", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Plug-in's MIDI, Drum mode, toms: F with bleed", "processorAccuracy/drum_toms", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Plug-in's MIDI, Drum mode, hat: F with bleed", "processorAccuracy/drum_hat", "F", Aim::None, 0.0});
BT6_FIGURE({"Plug-in's MIDI, Live mode, kick: F with bleed", "processorAccuracy/live_kick", "F", Aim::AtLeast, 0.97});
BT6_FIGURE({"Plug-in's MIDI, Live mode, snare: F with bleed", "processorAccuracy/live_snare", "F", Aim::AtLeast, 0.97});

} // namespace

} // namespace bt6::bench
