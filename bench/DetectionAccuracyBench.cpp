// How many hits the trackers find in tracks made of real drum samples, and how exactly a replacement is placed.
//
// Each row pools four kits, every kit at its own best threshold. A hit counts as found within 25 ms.
//   F, worstF    the F-measure of all kits, and of the worst one
//   buried       the share of hits that rise less than 6 dB over what still rings: how hard the track is
//   onset        the share of found hits whose reported onset is within 0.5 ms
//   sameTake     the share that the detector then places within 0.5 ms, replacing a hit by its own sample
//   otherTake    the same, replacing it by the neighbouring dynamics layer and comparing the attacks
//   ...P90ms     the error that 90 % of those hits stay under

#include "RecordedKits.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "support/TrackerRuns.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {

namespace {

constexpr double foundWithinMs = 25.0;
constexpr double exactWithinMs = 0.5;

enum class Tracker { Spectral, Envelope };

double toMs(double frames)
{
    return std::abs(frames) * 1000.0 / recordingRate;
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
    std::size_t played = 0;
    std::size_t reported = 0;

    double fMeasure() const { return 2.0 * static_cast<double>(found.size()) / static_cast<double>(played + reported); }
};

Score scoreOf(std::span<const PlayedHit> hits, std::span<const test::Capture> captures)
{
    Score score{.played = hits.size(), .reported = captures.size()};
    while (!hits.empty() && !captures.empty()) {
        const auto lateness = static_cast<double>(captures.front().onset - hits.front().onset());
        const bool matches = toMs(lateness) <= foundWithinMs;
        if (matches)
            score.found.push_back({hits.front(), captures.front()});
        hits = hits.subspan(matches || lateness > 0 ? 1 : 0);
        captures = captures.subspan(matches || lateness < 0 ? 1 : 0);
    }
    return score;
}

Score atBestThreshold(const RecordedTrack& track, Tracker tracker, Lane lane)
{
    Score best{.played = track.hits.size()};
    for (float db = -36.0f; db <= -14.0f; db += 2.0f) {
        const float threshold = dsp::dbToGain(db);
        const auto run = tracker == Tracker::Spectral
                             ? test::runTracker(test::fullTracker(recordingRate, threshold), track.audio)
                             : test::runTrigger(test::liveTrigger(recordingRate, lane, threshold), track.audio);
        if (Score score = scoreOf(track.hits, run.accepted); score.fMeasure() > best.fMeasure())
            best = std::move(score);
    }
    return best;
}

/// One detector follows the whole track, so that a run of failed matches has its consequences.
void addPlacementErrors(std::span<const Found> found, const Take* PlayedHit::*replacement,
                        std::vector<double>& errorsMs)
{
    detect::Al6 detector;
    detector.configure(test::fullDetector(recordingRate), 1);
    for (const auto& [hit, capture] : found) {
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

void detectionAccuracy(benchmark::State& state, Tracker tracker, Lane lane)
{
    if (recordedKits().empty()) {
        state.SkipWithError("install hydrogen-data and hydrogen-drumkits");
        return;
    }

    Score total;
    double worstF = 1.0;
    double buried = 0.0;
    std::vector<double> onsetErrors, sameTakeErrors, otherTakeErrors;
    for ([[maybe_unused]] auto once : state) {
        for (const RecordedKit& kit : recordedKits()) {
            const RecordedTrack track = playTrack(kit, lane, state.range() != 0);
            buried += std::ranges::count_if(track.hits, [&](const PlayedHit& hit) { return isBuried(hit, track); });
            const Score score = atBestThreshold(track, tracker, lane);
            total.found.insert(total.found.end(), score.found.begin(), score.found.end());
            total.played += score.played;
            total.reported += score.reported;
            worstF = std::min(worstF, score.fMeasure());

            for (const auto& [hit, capture] : score.found)
                onsetErrors.push_back(toMs(static_cast<double>(capture.onset - hit.onset())));
            addPlacementErrors(score.found, &PlayedHit::take, sameTakeErrors);
            addPlacementErrors(score.found, &PlayedHit::neighbour, otherTakeErrors);
        }
    }
    state.counters["F"] = total.fMeasure();
    state.counters["worstF"] = worstF;
    state.counters["buried"] = buried / static_cast<double>(total.played);
    reportTiming(state, "onset", onsetErrors);
    reportTiming(state, "sameTake", sameTakeErrors);
    reportTiming(state, "otherTake", otherTakeErrors);
}

void withAndWithoutBleed(benchmark::internal::Benchmark* row)
{
    row->ArgName("bleed")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
}

BENCHMARK_CAPTURE(detectionAccuracy, spectral_kick, Tracker::Spectral, Lane::Kick)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_snare, Tracker::Spectral, Lane::Snare)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_toms, Tracker::Spectral, Lane::Toms)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, spectral_hat, Tracker::Spectral, Lane::Hat)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_kick, Tracker::Envelope, Lane::Kick)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_snare, Tracker::Envelope, Lane::Snare)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_toms, Tracker::Envelope, Lane::Toms)->Apply(withAndWithoutBleed);
BENCHMARK_CAPTURE(detectionAccuracy, envelope_hat, Tracker::Envelope, Lane::Hat)->Apply(withAndWithoutBleed);

} // namespace

} // namespace bt6::bench
