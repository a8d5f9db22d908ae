// The shipped Kit model, through the processor at its default settings, on the two acoustic kits that training never
// hears. docs/kit-model.md has the figures and the aims.

#include "FigureTable.h"
#include "models/decision/DrumClass.h"
#include "models/stemworker/ModelFolder.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/kit/KitSupervisor.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/HitScore.h"
#include "support/gui/KitSession.h"
#include "weights/ContainerWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numeric>

namespace bt6::bench {
namespace {

using test::Signal;

constexpr int rate = 44100;
constexpr int blockSize = 512;

struct HeldOutTrack {
    Signal mix;
    core::PerLane<Signal> stems;
    core::PerLane<std::vector<std::int64_t>> onsets;
    core::PerLane<std::vector<float>> forces; ///< 0..1, beside each onset
};

/// `tuning`: fourteen tracks of 15 s on training's own kits, where the rules after the network are sought.
std::vector<HeldOutTrack> recordTracks(bool tuning)
{
    const std::string file = test::scratchPath(tuning ? "tuning" : "held_out");
    const std::string command = "/usr/bin/python3 -B '" + test::sourcePath("tools/training/held_out.py") + "' '" +
                                file + "'" + (tuning ? " --tuning" : "");
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);

    auto tensors = weights::readCheckpoint(file);
    std::vector<HeldOutTrack> tracks(tensors.size() / 2);
    for (std::uint32_t id = 0; HeldOutTrack& track : tracks) {
        weights::Tensor& stems = tensors.at(id++);
        track.mix.resize(static_cast<std::size_t>(stems.rowLength()));
        for (int stem = 0; stem < stems.rows(); ++stem) {
            const std::span audio(&stems.at(stem, 0), track.mix.size());
            std::ranges::transform(track.mix, audio, track.mix.begin(), std::plus{});
            if (stem < core::laneCount)
                track.stems[stem].assign(audio.begin(), audio.end());
        }
        weights::Tensor& notes = tensors.at(id++);
        for (int note = 0; note < notes.rows(); ++note)
            if (const auto lane = static_cast<int>(notes.at(note, 0)); lane < core::laneCount) {
                track.onsets[lane].push_back(std::llround(notes.at(note, 1) * rate));
                track.forces[lane].push_back(notes.at(note, 2));
            }
    }
    return tracks;
}

const std::vector<HeldOutTrack>& heldOutTracks()
{
    static const auto tracks = recordTracks(false);
    return tracks;
}

/// The tracks that the accuracy and separation rows play: all twelve in the full form, else the first two of each
/// kit (the file holds six tracks of one kit, then six of the other).
std::vector<const HeldOutTrack*> scoredTracks()
{
    constexpr std::size_t tracksPerKit = 6, shortPerKit = 2;
    std::vector<const HeldOutTrack*> chosen;
    for (std::size_t i = 0; i < heldOutTracks().size(); ++i)
        if (fullForm() || i % tracksPerKit < shortPerKit)
            chosen.push_back(&heldOutTracks()[i]);
    return chosen;
}

test::KitBounce bounce(const HeldOutTrack& track, const std::map<std::string, float>& parameters = {})
{
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(test::starterKitState(parameters));
    return test::bounceKit(host, track.mix, rate);
}

/// The classes that Kit mode's errors are counted by: the lanes, but that ride and crash are both cymbals.
constexpr std::array<std::string_view, kitsense::classCount> classNames{"kick", "snare", "hh", "toms", "cymbals"};
/// Strokes of two classes this close are struck together; a false hit this close to a stroke lies on it.
constexpr std::int64_t togetherSamples = rate / 40;
constexpr std::int64_t matchSamples = rate / 20;
/// A stroke this soon after a stroke of its class that was struck this much harder lies in that one's ring.
constexpr std::int64_t ringSamples = rate * 3 / 20;
constexpr float louderForce = 0.2f;
/// Ghost notes and the like: 15 dB or more under the hardest strokes.
constexpr float softForce = 0.5f;
/// A stroke of another class this far before a stroke, and no nearer, was struck just before it.
constexpr std::int64_t beforeFromSamples = rate / 2000, beforeToSamples = rate * 3 / 200;
/// A note this far from its stroke is heard as a flam.
constexpr double flamMs = 2.0;

/// Per class, the times of its strokes or notes.
using ClassTimes = std::array<std::vector<std::int64_t>, kitsense::classCount>;

/// A stroke of a class, for the errors by kind.
struct Stroke {
    std::int64_t at;
    float force;
    auto operator<=>(const Stroke&) const = default;
};

/// Whether stroke `i` of a class, in time order, comes soon after a much harder one of the same class.
bool afterLouder(const std::vector<Stroke>& strokes, std::size_t i)
{
    for (std::size_t before = i; before-- > 0 && strokes[i].at - strokes[before].at <= ringSamples;)
        if (strokes[before].force >= strokes[i].force + louderForce)
            return true;
    return false;
}

/// The classes, but `except`, that have a stroke within `reach` of `at`, as "kick+snare", or "nothing".
std::string classesNear(std::int64_t at, const ClassTimes& strokes, int except, std::int64_t reach)
{
    std::string near;
    for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass)
        if (drumClass != except && std::ranges::any_of(strokes[drumClass], [&](std::int64_t stroke) {
                return std::abs(stroke - at) <= reach;
            }))
            near += (near.empty() ? "" : "+") + std::string(classNames[drumClass]);
    return near.empty() ? "nothing" : near;
}

/// The classes, but `except`, that have a stroke from `beforeFromSamples` to `beforeToSamples` before `at`.
std::string classesJustBefore(std::int64_t at, const ClassTimes& strokes, int except)
{
    std::string before;
    for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass)
        if (drumClass != except && std::ranges::any_of(strokes[drumClass], [&](std::int64_t stroke) {
                return at - stroke > beforeFromSamples && at - stroke <= beforeToSamples;
            }))
            before += (before.empty() ? "" : "+") + std::string(classNames[drumClass]);
    return before.empty() ? "nothing" : before;
}

/// The note nearest to `at` less `at`, in ms.
double noteErrorMs(std::span<const std::int64_t> notes, std::int64_t at)
{
    const auto nearest = std::ranges::min(notes, {}, [at](std::int64_t note) { return std::abs(note - at); });
    return 1000.0 * static_cast<double>(nearest - at) / rate;
}

/// Per class, its score and its misses and false hits by kind: a miss by the classes struck with it, a false hit
/// by the strokes that it lies on (its own class there is a second note for one stroke). Misses in the ring of a
/// harder stroke of their class, and soft misses, are counted once more on their own.
struct ClassErrors {
    std::array<test::HitScore, kitsense::classCount> scores{};
    std::array<std::map<std::string, int>, kitsense::classCount> misses, falseHits;
    std::array<int, kitsense::classCount> missedAfterLouder{}, missedSoft{};
    /// Of each found stroke, where its note lies, by what was struck just before it; those in the ring of a harder
    /// stroke of their class once more on their own.
    std::array<std::map<std::string, std::vector<double>>, kitsense::classCount> onsetErrorsMs;
    std::array<std::vector<double>, kitsense::classCount> onsetErrorsAfterLouderMs;

    void add(const core::PerLane<std::vector<std::int64_t>>& reported, const HeldOutTrack& track)
    {
        ClassTimes notes, strokes;
        std::array<std::vector<Stroke>, kitsense::classCount> forceful;
        for (int lane = 0; lane < core::laneCount; ++lane) {
            const int drumClass = kitsense::classOfStem(lane);
            notes[drumClass].insert(notes[drumClass].end(), reported[lane].begin(), reported[lane].end());
            for (std::size_t i = 0; i < track.onsets[lane].size(); ++i)
                forceful[drumClass].push_back({track.onsets[lane][i], track.forces[lane][i]});
        }
        for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass) {
            std::ranges::sort(forceful[drumClass]);
            std::ranges::transform(forceful[drumClass], std::back_inserter(strokes[drumClass]), &Stroke::at);
        }
        for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass) {
            std::ranges::sort(notes[drumClass]);
            scores[drumClass].add(notes[drumClass], strokes[drumClass], matchSamples);
            const test::HitMatch match(notes[drumClass], strokes[drumClass], matchSamples);
            for (std::size_t i = 0; i < strokes[drumClass].size(); ++i)
                if (!match.playedMatched[i]) {
                    ++misses[drumClass]
                            ["with " + classesNear(strokes[drumClass][i], strokes, drumClass, togetherSamples)];
                    missedAfterLouder[drumClass] += afterLouder(forceful[drumClass], i);
                    missedSoft[drumClass] += forceful[drumClass][i].force < softForce;
                } else {
                    const double errorMs = noteErrorMs(notes[drumClass], strokes[drumClass][i]);
                    onsetErrorsMs[drumClass]["after " + classesJustBefore(strokes[drumClass][i], strokes, drumClass)]
                        .push_back(errorMs);
                    if (afterLouder(forceful[drumClass], i))
                        onsetErrorsAfterLouderMs[drumClass].push_back(errorMs);
                }
            for (std::size_t i = 0; i < notes[drumClass].size(); ++i)
                if (!match.reportedMatched[i])
                    ++falseHits[drumClass]["on " + classesNear(notes[drumClass][i], strokes, -1, matchSamples)];
        }
    }

    /// Over every class, each stroke and note counted once.
    double overallF() const
    {
        test::HitScore all;
        for (const test::HitScore& score : scores) {
            all.matchCount += score.matchCount;
            all.playedCount += score.playedCount;
            all.reportedCount += score.reportedCount;
        }
        return all.fMeasure();
    }

    /// Per class and kind: the median note error, the earliest and latest, and how many are flams.
    void printOnsetErrors() const
    {
        std::printf("Kit mode's notes against their strokes (a stroke of another class %.1f to %.0f ms before it; "
                    "within %.0f ms after one of its class %.1f harder)\n",
                    1000.0 * beforeFromSamples / rate, 1000.0 * beforeToSamples / rate, 1000.0 * ringSamples / rate,
                    louderForce);
        const auto printRow = [](int drumClass, const std::string& kind, std::vector<double> errorsMs) {
            if (errorsMs.empty())
                return;
            std::ranges::sort(errorsMs);
            const auto flams = std::ranges::count_if(errorsMs, [](double ms) { return std::abs(ms) > flamMs; });
            std::printf("  %-8s %-24s %4zu found, median %+6.2f ms, %+6.2f to %+6.2f, %3td over %.0f ms off\n",
                        classNames[drumClass].data(), kind.c_str(), errorsMs.size(), errorsMs[errorsMs.size() / 2],
                        errorsMs.front(), errorsMs.back(), flams, flamMs);
        };
        for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass) {
            for (const auto& [kind, errorsMs] : onsetErrorsMs[drumClass])
                printRow(drumClass, kind, errorsMs);
            printRow(drumClass, "after a harder one of it", onsetErrorsAfterLouderMs[drumClass]);
        }
    }

    void print() const
    {
        std::printf("Kit mode's errors by kind (struck within %.0f ms of a miss; within %.0f ms of a false hit)\n",
                    1000.0 * togetherSamples / rate, 1000.0 * matchSamples / rate);
        for (int drumClass = 0; drumClass < kitsense::classCount; ++drumClass) {
            const test::HitScore& score = scores[drumClass];
            std::printf("  %-8s F %.3f, %.0f strokes, %.0f missed, %.0f false\n", classNames[drumClass].data(),
                        score.fMeasure(), score.playedCount, score.playedCount - score.matchCount,
                        score.reportedCount - score.matchCount);
            std::printf("      %4d missed within %.0f ms after a stroke of it %.1f harder\n", missedAfterLouder[drumClass],
                        1000.0 * ringSamples / rate, louderForce);
            std::printf("      %4d missed struck softer than %.1f\n", missedSoft[drumClass], softForce);
            for (const auto* kinds : {&misses[drumClass], &falseHits[drumClass]})
                for (const auto& [kind, count] : *kinds)
                    std::printf("      %4d %s %s\n", count, kinds == &misses[drumClass] ? "missed" : "false ",
                                kind.c_str());
        }
        printOnsetErrors();
        std::fflush(stdout);
    }
};

/// Per lane, the F-measure of the MIDI notes within 50 ms, per class, over all of them, and a table of the errors
/// by kind.
void scoreKitModel(benchmark::State& state, std::span<const HeldOutTrack* const> tracks)
{
    core::PerLane<test::HitScore> scores{};
    ClassErrors errors;
    for (auto _ : state)
        for (const HeldOutTrack* track : tracks) {
            const auto played = bounce(*track);
            for (int lane = 0; lane < core::laneCount; ++lane)
                scores[lane].add(played.hits[lane], track->onsets[lane], matchSamples);
            errors.add(played.hits, *track);
        }
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const std::string name(kitsense::stemNames[lane]);
        state.counters[name] = scores[lane].fMeasure();
        state.counters[name + "Recall"] = scores[lane].recall();
    }
    state.counters["cymbals"] = errors.scores[kitsense::cymbalsClass].fMeasure();
    state.counters["overall"] = errors.overallF();
    errors.print();
}

/// The aims: kick and snare 0.90, hi-hat 0.85, others 0.75; every class 0.80 and every note 0.90.
void kitModelAccuracy(benchmark::State& state)
{
    scoreKitModel(state, scoredTracks());
}
BENCHMARK(kitModelAccuracy)->Iterations(1)->Unit(benchmark::kSecond);

/// The same on training's kits, recorded afresh: the tracks to look at when a rule is sought.
void kitModelTuning(benchmark::State& state)
{
    static const auto tracks = recordTracks(true);
    std::vector<const HeldOutTrack*> all;
    std::ranges::transform(tracks, std::back_inserter(all), [](const HeldOutTrack& track) { return &track; });
    scoreKitModel(state, all);
}
BENCHMARK(kitModelTuning)->Iterations(1)->Unit(benchmark::kSecond);

/// Per lane, the signal-to-distortion ratio in dB of what its output carries with the blend at the original sound,
/// averaged over the tracks in which it plays. Both separations, the shipped model's and a fixed split by frequency;
/// "gain" is how many dB the first is better on average. The aim: 3 dB.
core::PerLane<double> separationDb(bool fixedSplit)
{
    // A model in the user's folder comes before the shipped one.
    const std::string userFolder = kitsense::modelFolderCandidates().front();
    if (fixedSplit)
        weights::writeWeights(userFolder, weights::fixedSplitSeparator(),
                              weights::onsetSection(weights::levelPeakOnsetNet()));

    std::map<std::string, float> originalSound;
    for (int lane = 0; lane < core::laneCount; ++lane)
        originalSound[params::laneParamId(lane, "blend")] = 0.0f;

    core::PerLane<std::vector<double>> ratiosDb;
    for (const HeldOutTrack* track : scoredTracks()) {
        const auto played = bounce(*track, originalSound);
        for (int lane = 0; lane < core::laneCount; ++lane)
            if (!track->onsets[lane].empty())
                ratiosDb[lane].push_back(-test::errorDb(played.outputs[lane], track->stems[lane]));
    }
    std::filesystem::remove_all(userFolder);

    core::PerLane<double> meansDb{};
    for (int lane = 0; lane < core::laneCount; ++lane)
        meansDb[lane] = std::reduce(ratiosDb[lane].begin(), ratiosDb[lane].end()) / std::ssize(ratiosDb[lane]);
    return meansDb;
}

void kitModelSeparation(benchmark::State& state)
{
    for (auto _ : state) {
        const auto shipped = separationDb(false), fixedSplit = separationDb(true);
        for (int lane = 0; lane < core::laneCount; ++lane) {
            const std::string name(kitsense::stemNames[lane]);
            state.counters[name] = shipped[lane];
            state.counters[name + "FixedSplit"] = fixedSplit[lane];
        }
        const double shippedMean = std::reduce(shipped.begin(), shipped.end()) / core::laneCount;
        const double fixedMean = std::reduce(fixedSplit.begin(), fixedSplit.end()) / core::laneCount;
        state.counters["mean"] = shippedMean;
        state.counters["fixedSplitMean"] = fixedMean;
        state.counters["gain"] = shippedMean - fixedMean;
    }
}
BENCHMARK(kitModelSeparation)->Iterations(1)->Unit(benchmark::kSecond);

/// Three tracks by the wall clock, counting every thread of the process, with the machine's load beside: a busy machine
/// slows every thread, and should not make the separator take more of them. The aim: half a core.
void kitModelInRealTime(benchmark::State& state)
{
    const auto tracks = std::span(heldOutTracks()).first(3);
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    auto& kit = static_cast<Brontal6AudioProcessor&>(host.plugin()).kit();
    host.restoreState(test::starterKitState());
    host.prepare(rate, blockSize);
    test::pumpUntil([&] { return kit.feed().worker() != nullptr && !kit.kitMapStatus().workerStarting; });

    double seconds = 0.0;
    std::size_t notes = 0;
    const std::clock_t cpuAtStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const HeldOutTrack& track : tracks)
            for (std::span rest = track.mix; rest.size() >= blockSize; rest = rest.subspan(blockSize)) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds += 1.0 * blockSize / rate));
                notes += test::noteOnsOf(host.play(rest.first(blockSize)).midi).size();
            }
    state.counters["core%"] = 100.0 * static_cast<double>(std::clock() - cpuAtStart) / CLOCKS_PER_SEC / seconds;
    double load = -1.0;
    state.counters["load"] = getloadavg(&load, 1) == 1 ? load : -1.0;
    state.counters["fallbacks"] = kit.pipelineStatus().fallbacks.load();
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["separatorThreads"] = kit.feed().worker()->stats().threadsInUse.load();
}
BENCHMARK(kitModelInRealTime)->Iterations(1)->Unit(benchmark::kSecond);

constexpr std::string_view shortForm = "4 of 12 tracks; FULL=1 for all";
BT6_FIGURE({"Kit model, kick: F within 50 ms", "kitModelAccuracy", "kick", Aim::AtLeast, 0.90, "", shortForm});
BT6_FIGURE({"Kit model, snare: F within 50 ms", "kitModelAccuracy", "snare", Aim::AtLeast, 0.90, "", shortForm});
BT6_FIGURE({"Kit model, hi-hat: F within 50 ms", "kitModelAccuracy", "hh", Aim::AtLeast, 0.85, "", shortForm});
BT6_FIGURE({"Kit model, toms: F within 50 ms", "kitModelAccuracy", "toms", Aim::AtLeast, 0.75, "", shortForm});
BT6_FIGURE({"Kit model, ride: F within 50 ms", "kitModelAccuracy", "ride", Aim::AtLeast, 0.75, "", shortForm});
BT6_FIGURE({"Kit model, crash: F within 50 ms", "kitModelAccuracy", "crash", Aim::AtLeast, 0.75, "", shortForm});
BT6_FIGURE({"Kit model, cymbals: F within 50 ms", "kitModelAccuracy", "cymbals", Aim::AtLeast, 0.80, "", shortForm});
BT6_FIGURE({"Kit model, every note: F within 50 ms", "kitModelAccuracy", "overall", Aim::AtLeast, 0.90, "", shortForm});
BT6_FIGURE({"Kit model, stems: SDR over a fixed split", "kitModelSeparation", "gain", Aim::AtLeast, 3.0, "dB", shortForm});
BT6_FIGURE({"Kit model in real time, whole plug-in", "kitModelInRealTime", "core%", Aim::AtMost, 50.0, "% of a core", "60 s"});
BT6_FIGURE({"Kit model in real time: machine load", "kitModelInRealTime", "load", Aim::None, 0.0, "", "one-minute average at the end"});
BT6_FIGURE({"Kit model in real time: fallbacks", "kitModelInRealTime", "fallbacks", Aim::AtMost, 0.0});

// The aims once training hears live rooms: every drum at 0.85 or more, kick and snare at 0.95, at no more than
// today's real-time cost.
constexpr std::string_view liveRoomAim = "live-room aim; 4 of 12 tracks";
BT6_FIGURE({"Kit model, kick: F within 50 ms, live-room aim", "kitModelAccuracy", "kick", Aim::AtLeast, 0.95, "",
            liveRoomAim});
BT6_FIGURE({"Kit model, snare: F within 50 ms, live-room aim", "kitModelAccuracy", "snare", Aim::AtLeast, 0.95, "",
            liveRoomAim});
BT6_FIGURE({"Kit model, toms: F within 50 ms, live-room aim", "kitModelAccuracy", "toms", Aim::AtLeast, 0.85, "",
            liveRoomAim});
BT6_FIGURE({"Kit model, ride: F within 50 ms, live-room aim", "kitModelAccuracy", "ride", Aim::AtLeast, 0.85, "",
            liveRoomAim});
BT6_FIGURE({"Kit model, crash: F within 50 ms, live-room aim", "kitModelAccuracy", "crash", Aim::AtLeast, 0.85, "",
            liveRoomAim});
BT6_FIGURE({"Kit model in real time, whole plug-in, live-room aim", "kitModelInRealTime", "core%", Aim::AtMost, 115.0,
            "% of a core", "no dearer than before that training"});

} // namespace
} // namespace bt6::bench
