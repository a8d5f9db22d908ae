#include "support/EngineRig.h"
#include "weights/OnsetModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <thread>

namespace bt6::test {
namespace {

using drums::Drum;

const Signal snare = shortStroke(Drum::Snare);
const Signal kick = shortStroke(Drum::Kick);
constexpr std::int64_t length = 256 * 200;

/// The lanes hear stems, and no model has judged them.
struct KitRig : EngineRig {
    explicit KitRig(int framesPerBlock = 256, bool offline = true) : EngineRig(44100, framesPerBlock, offline)
    {
        engine->laneBank().mode = params::InputMode::Kit;
        engine->setDirectOutputsOn(true);
        set("input.mode", 2.0f);
        stems.fill(Signal(length));
    }

    void add(int toLane, const Signal& sample, const std::vector<std::int64_t>& onsets, float gain = 1.0f)
    {
        engine->exchangeLaneInstrument(toLane, instrumentOf({sample}));
        stems[toLane] = trackOf(sample, onsets, length, gain);
        mixInto(mix, stems[toLane], 0);
    }

    Signal renderStems(std::int64_t stemsUntil = length)
    {
        Signal output;
        // A block size that does not divide the length ends on a shorter block, as a host's last one does.
        for (std::int64_t frame = 0, frames = 0; frame < length; frame += frames) {
            frames = std::min<std::int64_t>(blockSize, length - frame);
            const auto pairOf = [&](const Signal& signal) {
                return engine::ConstStereoSpan(part(signal, frame, frames), part(signal, frame, frames));
            };
            engine::LaneInputSet inputs{
                .mainIn = pairOf(mix), .frames = static_cast<int>(frames), .rangeMode = true};
            std::ranges::transform(stems, inputs.laneIn.begin(), pairOf);
            inputs.laneFed.fill(frame < stemsUntil);
            if (withKitBus)
                inputs.kitBus = pairOf(silence);
            std::ranges::copy(renderBlock(inputs), std::back_inserter(output));
            if (afterEachBlock)
                afterEachBlock();
            for (int each = 0; each < core::laneCount; ++each)
                std::ranges::copy(engine->laneOutput(each).left, std::back_inserter(direct[each]));
            for (const auto& report : engine->hitReports())
                played.push_back({report, frame + report.offset});
        }
        return output;
    }

    Signal mix = Signal(length);
    core::PerLane<Signal> stems, direct;
    bool withKitBus = false; ///< so that the kit model hears the stems
    const Signal silence = Signal(length);
    std::function<void()> afterEachBlock;
};

/// Three pairs of strokes, `second` the given milliseconds after `first`, 26000 samples apart, with a kit model's
/// candidate for each that is 2 ms early, right and 2 ms late in turn.
struct StrokePairs {
    StrokePairs(const Signal& first, const Signal& second, std::array<int, 3> gapsMs)
    {
        constexpr int millisecond = 44;
        for (int pair = 0; pair < 3; ++pair) {
            const std::int64_t firstAt = 8200 + pair * 26'000, secondAt = firstAt + gapsMs[pair] * millisecond;
            mixInto(input, first, firstAt);
            mixInto(input, second, secondAt);
            const auto modelError = (pair - 1) * 2 * millisecond;
            for (const auto stroke : {firstAt, secondAt}) {
                strokes.push_back(stroke);
                candidates.push_back({stroke + modelError, 0.98f, 0.5f});
            }
        }
    }

    Signal input = Signal(3 * 26'000 + 20'000);
    std::vector<std::int64_t> strokes;
    std::vector<engine::ModelCandidate> candidates;
};

/// Where each hit that a lane playing `sample` finds from the pairs' kit candidates starts, in samples of their input.
std::vector<std::int64_t> kitHitStarts(const Signal& sample, const StrokePairs& pairs, int blockSize)
{
    EngineRig rig(44100, blockSize);
    rig.load(sample);
    rig.set("snare.kit.threshold", -60.0f);
    rig.renderBlock(Signal(blockSize));
    const auto& input = pairs.input;
    const auto& candidates = pairs.candidates;
    auto& lane = rig.engine->lane(rig.lane);
    Signal output(input.size()), right(input.size());
    std::vector<std::int64_t> starts;
    for (std::int64_t frame = blockSize; frame + blockSize <= std::ssize(input); frame += blockSize) {
        const auto at = [&](std::int64_t position) {
            return std::ranges::lower_bound(candidates, position, {}, &engine::ModelCandidate::position);
        };
        const engine::ConstStereoSpan block(&input[frame], &input[frame], blockSize);
        lane.detectHits(block, {frame, blockSize}, {.kitCandidates = std::span(at(frame), at(frame + blockSize))});
        for (const auto& hit : lane.hits.all())
            starts.push_back(hit.playPos - hit.startTrim - rig.engine->latency());
        lane.renderPlayback(block, {&output[frame], &right[frame], blockSize});
    }
    return starts;
}

TEST(KitMode, LanesMixAndGoToTheirOwnOutputsUnlessAnotherIsSoloed)
{
    for (const bool soloed : {false, true}) {
        KitRig rig;
        rig.add(core::Lane::Kick, kick, {8000});
        rig.add(core::Lane::Snare, snare, {25000});
        rig.set("snare.solo", soloed);
        rig.set("master.level", -6.0206f);
        const auto output = rig.renderStems();

        Signal halved(length);
        mixInto(halved, soloed ? rig.stems[core::Lane::Snare] : rig.mix, 3528, 0.5f);
        EXPECT_LT(errorDb(output, halved), -30.0);
        EXPECT_LT(errorDb(rig.direct[core::Lane::Snare], rig.delayedByLatency(rig.stems[core::Lane::Snare])), -30.0);
        EXPECT_EQ(peak(rig.direct[core::Lane::Kick]) == 0.0f, soloed);
        EXPECT_EQ(rig.played.size(), soloed ? 1u : 2u);
    }
}

// The phase switch turns a lane's replacement over on its own output and moves nothing, set before the take or while it
// plays, on a stem recorded either way up.
TEST(KitMode, PhaseFlipTurnsEveryStrokeOfTheLaneOverInPlace)
{
    const std::vector<std::int64_t> onsets{3000, 13000, 23000, 33000};
    constexpr std::int64_t switchFrame = 26000; // between two strokes' replacements
    constexpr std::int64_t strokeLength = 8000;
    for (const float sign : {1.0f, -1.0f})
        for (const std::int64_t switchAt : {std::int64_t{0}, switchFrame}) {
            SCOPED_TRACE(testing::Message() << "sign " << sign << ", switched at " << switchAt);
            const auto render = [&](std::int64_t flipFrom) {
                KitRig rig;
                rig.add(core::Lane::Kick, kick, onsets, 0.8f * sign);
                std::int64_t rendered = 0;
                rig.set("kick.phase", flipFrom <= 0 ? 1.0f : 0.0f);
                rig.afterEachBlock = [&] {
                    rendered += rig.blockSize;
                    rig.set("kick.phase", rendered >= flipFrom ? 1.0f : 0.0f);
                };
                rig.renderStems();
                EXPECT_EQ(rig.engine->lane(core::Lane::Kick).chain.polarity.decision(), sign < 0.0f);
                return std::pair(rig.direct[core::Lane::Kick], rig.engine->latency());
            };
            const auto [plain, latency] = render(std::numeric_limits<std::int64_t>::max());
            const auto flipped = render(switchAt).first;
            for (const auto onset : onsets) {
                const auto start = onset + latency - 64;
                auto wanted = Signal(plain.begin() + start, plain.begin() + start + strokeLength);
                ASSERT_GT(peak(wanted), 0.05f) << onset;
                if (start >= switchAt)
                    std::ranges::transform(wanted, wanted.begin(), std::negate{});
                EXPECT_LT(errorDb(part(flipped, start, strokeLength), wanted), -60.0) << "stroke at " << onset;
            }
        }
}

// A direct output that has once carried sound is cleared when its lane stops playing, and stays clear.
TEST(KitMode, ALaneOutputFallsSilentOnceItsInstrumentHasGone)
{
    KitRig rig;
    rig.add(core::Lane::Kick, kick, {8000, 40000});
    rig.renderStems();
    ASSERT_GT(peak(rig.direct[core::Lane::Kick]), 0.1f);

    rig.engine->exchangeLaneInstrument(core::Lane::Kick, nullptr);
    rig.direct = {};
    rig.renderStems();
    const auto& after = rig.direct[core::Lane::Kick];
    ASSERT_EQ(std::ssize(after), length);
    EXPECT_EQ(peak(Signal(after.begin() + length / 8, after.end())), 0.0f) << "after the short fade of its tail";
}

TEST(KitMode, AQuietKickUnderALoudTomIsBleed)
{
    KitRig rig;
    rig.add(core::Lane::Kick, kick, {8000, 35000}, 0.25f);
    rig.add(core::Lane::Toms, shortStroke(Drum::Tom), {8000});
    // As in any real session, the sets do not hold the very strokes that were recorded.
    for (const int lane : {core::Lane::Kick, core::Lane::Toms})
        rig.engine->exchangeLaneInstrument(lane, rig.instrumentOf({snare}));
    rig.renderStems();

    EXPECT_EQ(std::ranges::count(rig.played, core::Lane::Kick, &EngineRig::Played::lane), 1);
    EXPECT_EQ(peak(part(rig.direct[core::Lane::Kick], 0, 35000)), 0.0f);
    const auto mark = rig.engine->laneBank().kitBleed.suppressed.pop();
    ASSERT_TRUE(mark);
    EXPECT_NEAR(mark->position, 8000 + 1152, 1152);
}

// With the kit model's hits, each waits for its own sample's onset: a kick sample that sounds far into its file starts
// blocks before the tom's, and the tom hit is still known when the kick is judged.
TEST(KitMode, AQuietKickUnderALoudTomIsBleedWhereTheTomStartsBlocksLater)
{
    KitRig rig;
    rig.withKitBus = true;
    rig.add(core::Lane::Kick, kick, {8000, 35000}, 0.25f);
    rig.add(core::Lane::Toms, shortStroke(Drum::Tom), {8000});
    Signal lateSnare(1200);
    lateSnare.insert(lateSnare.end(), snare.begin(), snare.end());
    rig.engine->exchangeLaneInstrument(core::Lane::Kick, rig.instrumentOf({lateSnare}));
    rig.engine->exchangeLaneInstrument(core::Lane::Toms, rig.instrumentOf({snare}));
    const fmt::Bytes payload = weights::onsetSection(weights::levelPeakOnsetNet(1));
    auto& model = rig.engine->laneBank().kit.model;
    model.startLoader({payload.begin(), payload.end()}, "level peaks");
    for (int wait = 0; wait < 60'000 && model.status() == kitsense::LoadState::Loading; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(model.status(), kitsense::LoadState::Ready);
    rig.renderStems();

    EXPECT_EQ(std::ranges::count(rig.played, core::Lane::Toms, &EngineRig::Played::lane), 1);
    EXPECT_EQ(std::ranges::count(rig.played, core::Lane::Kick, &EngineRig::Played::lane), 1);
    EXPECT_EQ(peak(part(rig.direct[core::Lane::Kick], 0, 35000)), 0.0f);
}

// A quiet kick 10 ms before a loud tom is no bleed of it, and plays at its stroke however long the host's blocks are:
// the tom's hits up to the end of the audio that a block brought are known when the kick is judged.
TEST(KitMode, AQuietKickJustBeforeALoudTomPlaysAtItsStrokeAtAnyBlockSize)
{
    const auto notes = [](int framesPerBlock) {
        KitRig rig(framesPerBlock);
        rig.add(core::Lane::Kick, kick, {8000, 35000}, 0.25f);
        rig.add(core::Lane::Toms, shortStroke(Drum::Tom), {8441, 35441});
        for (const int lane : {core::Lane::Kick, core::Lane::Toms})
            rig.engine->exchangeLaneInstrument(lane, rig.instrumentOf({snare}));
        rig.renderStems();
        std::vector<std::pair<int, std::int64_t>> found;
        for (const auto& hit : rig.played)
            found.emplace_back(hit.lane, hit.frame);
        return found;
    };

    const auto expected = notes(256);
    ASSERT_EQ(std::ranges::count(expected, core::Lane::Kick, &std::pair<int, std::int64_t>::first), 2);
    for (const int framesPerBlock : {4096, 5120, 10240})
        EXPECT_EQ(notes(framesPerBlock), expected) << framesPerBlock;
}

// Whether a quiet kick is a loud tom's bleed depends on how close the tom's stroke is, not on where the host's blocks
// begin: the tom's hit is known before the kick's is due, however the audio comes in.
TEST(KitMode, AQuietKickBesideALoudTomIsJudgedAlikeAtEveryBlockSize)
{
    struct Case {
        std::int64_t tomAfterKick;
        int kicksPlayed;
    };
    const std::vector<std::vector<int>> blockSizes{{1},   {7},    {64},   {256},  {441},
                                                   {512}, {3000}, {4096}, {8192}, {1, 700, 8192, 17, 4095}};
    for (const auto [tomAfterKick, kicksPlayed] : {Case{0, 0}, Case{200, 0}, Case{441, 2}}) {
        std::vector<std::pair<int, std::int64_t>> first;
        for (const auto& sizes : blockSizes) {
            KitRig rig(8192);
            rig.add(core::Lane::Kick, kick, {8000, 35000}, 0.25f);
            rig.add(core::Lane::Toms, shortStroke(Drum::Tom), {8000 + tomAfterKick, 35000 + tomAfterKick});
            for (const int lane : {core::Lane::Kick, core::Lane::Toms})
                rig.engine->exchangeLaneInstrument(lane, rig.instrumentOf({snare}));
            std::size_t next = 0;
            for (std::int64_t frame = 0; frame < length;) {
                const auto frames = std::min<std::int64_t>(sizes[next++ % sizes.size()], length - frame);
                const auto pairOf = [&](const Signal& signal) {
                    return engine::ConstStereoSpan(part(signal, frame, frames), part(signal, frame, frames));
                };
                engine::LaneInputSet inputs{
                    .mainIn = pairOf(rig.mix), .frames = static_cast<int>(frames), .rangeMode = true};
                std::ranges::transform(rig.stems, inputs.laneIn.begin(), pairOf);
                inputs.laneFed.fill(true);
                rig.renderBlock(inputs);
                for (const auto& report : rig.engine->hitReports())
                    rig.played.push_back({report, frame + report.offset});
                frame += frames;
            }
            std::vector<std::pair<int, std::int64_t>> found;
            for (const auto& hit : rig.played)
                found.emplace_back(hit.lane, hit.frame);

            EXPECT_EQ(std::ranges::count(found, core::Lane::Kick, &std::pair<int, std::int64_t>::first), kicksPlayed)
                << tomAfterKick << " at blocks of " << sizes.front();
            EXPECT_EQ(std::ranges::count(found, core::Lane::Toms, &std::pair<int, std::int64_t>::first), 2);
            EXPECT_EQ(rig.allocations, 0u);
            if (first.empty())
                first = found;
            EXPECT_EQ(found, first) << tomAfterKick << " at blocks of " << sizes.front();
        }
    }
}

TEST(KitMode, WithoutStemsTheInputStandsInAtTheLevelThatTheBlendLeftIt)
{
    KitRig rig;
    rig.add(core::Lane::Snare, snare, {});
    rig.mix = rig.stems[core::Lane::Snare] = Signal(length, 0.1f);
    rig.set("snare.blend", 75.0f);
    const auto output = rig.renderStems(length / 2);
    EXPECT_NEAR(output[length / 2 - 1], 0.025f, 1e-6f);
    EXPECT_NEAR(output.back(), 0.025f, 0.003f);
    EXPECT_TRUE(rig.engine->mixer().kitFallback().hasTakenOver());
}

TEST(KitMode, AModelsCandidatesPlayAlignedIfTheyPassThresholdAndDetail)
{
    for (const int blockSize : {64, 4096}) {
        EngineRig rig(44100, blockSize);
        rig.load(snare);
        rig.set("snare.kit.threshold", -12.0f);
        rig.set("snare.kit.detail", 50.0f);
        rig.renderBlock(Signal(blockSize));

        // The last is too soft. With a threshold of 0.5, half detail asks for a probability of 0.969.
        const std::vector<engine::ModelCandidate> candidates{
            {8200 - 200, 0.98f, 0.5f}, {20000, 0.95f, 0.5f}, {32000 + 300, 0.99f, 0.5f}, {44000, 0.99f, 0.5f}};
        auto input = trackOf(snare, {8200, 20000, 32000}, 14 * 4096);
        mixInto(input, snare, 44000, 0.2f);

        auto& lane = rig.engine->lane(rig.lane);
        Signal output(input.size()), right(input.size());
        for (std::int64_t frame = blockSize; frame < std::ssize(input); frame += blockSize) {
            const auto at = [&](std::int64_t position) {
                return std::ranges::lower_bound(candidates, position, {}, &engine::ModelCandidate::position);
            };
            const engine::ConstStereoSpan block(&input[frame], &input[frame], blockSize);
            lane.detectHits(block, {frame, blockSize}, {.kitCandidates = std::span(at(frame), at(frame + blockSize))});
            lane.renderPlayback(block, {&output[frame], &right[frame], blockSize});
        }

        EXPECT_LT(errorDb(output, rig.delayedByLatency(trackOf(snare, {8200, 32000}, std::ssize(input)))), -30.0)
            << blockSize;
        EXPECT_EQ(lane.scan.takeRejectCount(dsp::CandidateClass::BelowKitDetail), 1);
        EXPECT_EQ(lane.scan.takeRejectCount(dsp::CandidateClass::BelowKitThreshold), 1);
    }
}

// A separated hi-hat stem may carry the softer attack of a drum struck a few milliseconds before the hat, which dies
// away before the hat sounds; the kit model places the hat within a few milliseconds. Each replacement plays at the
// hat.
TEST(KitMode, AHatStruckJustAfterAnotherDrumPlaysAtItsOwnStroke)
{
    constexpr int blockSize = 256, millisecond = 44;
    const Signal hat = shortStroke(Drum::HiHat, 44100, 0.1);
    Signal bleed = shortStroke(Drum::Snare);
    bleed.resize(3 * millisecond);
    for (std::size_t i = 0; i < bleed.size(); ++i)
        bleed[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(bleed.size());
    const float bleedGain = 0.5f * peak(hat) / peak(bleed);

    for (const int gapMs : {4, 5, 7}) {
        SCOPED_TRACE(gapMs);
        EngineRig rig(44100, blockSize);
        rig.load(hat);
        rig.set("snare.kit.threshold", -60.0f);
        rig.renderBlock(Signal(blockSize));

        const std::vector<std::int64_t> hats{8200, 20000, 32000};
        auto input = trackOf(hat, hats, 12 * 4096);
        std::vector<engine::ModelCandidate> candidates;
        for (std::size_t i = 0; i < hats.size(); ++i) {
            mixInto(input, bleed, hats[i] - gapMs * millisecond, bleedGain);
            const auto modelError = (static_cast<std::int64_t>(i) - 1) * 2 * millisecond;
            candidates.push_back({hats[i] + modelError, 0.98f, 0.5f});
        }

        auto& lane = rig.engine->lane(rig.lane);
        Signal output(input.size()), right(input.size());
        for (std::int64_t frame = blockSize; frame < std::ssize(input); frame += blockSize) {
            const auto at = [&](std::int64_t position) {
                return std::ranges::lower_bound(candidates, position, {}, &engine::ModelCandidate::position);
            };
            const engine::ConstStereoSpan block(&input[frame], &input[frame], blockSize);
            lane.detectHits(block, {frame, blockSize}, {.kitCandidates = std::span(at(frame), at(frame + blockSize))});
            lane.renderPlayback(block, {&output[frame], &right[frame], blockSize});
        }
        EXPECT_LT(errorDb(output, rig.delayedByLatency(trackOf(hat, hats, std::ssize(input)))), -30.0);
    }
}

// A soft floor tom struck 60 to 100 ms after a hard one hardly rises out of the hard one's ring, which the level of
// its window crosses a quarter of its peak on well before it; the kit model places it within a few milliseconds. Each
// replacement starts at its own stroke, as near as the model placed it.
TEST(KitMode, ASoftTomOnAHardOnesRingPlaysAtItsOwnStroke)
{
    constexpr int blockSize = 256, millisecond = 44;
    const Signal hard = drums::render({.drum = Drum::Tom, .force = 1.0f, .pitchHz = drums::floorTomHz}, 44100);
    const Signal soft =
        drums::render({.drum = Drum::Tom, .force = 0.3f, .seed = 2, .pitchHz = drums::floorTomHz}, 44100);
    const StrokePairs pairs(hard, soft, {60, 78, 100});
    const auto& strokes = pairs.strokes;
    const auto starts = kitHitStarts(hard, pairs, blockSize);
    ASSERT_EQ(starts.size(), strokes.size()) << testing::PrintToString(starts);
    for (std::size_t i = 0; i < strokes.size(); ++i)
        EXPECT_NEAR(starts[i], strokes[i], 3 * millisecond) << i;
}

// A flam's grace note is struck 18 to 22 ms before its main stroke, so the grace's window holds the main's louder
// attack too; the kit model places each within a few milliseconds. The grace plays at its own stroke, not on the
// main one, and the main one plays once.
TEST(KitMode, AFlamsGraceNotePlaysAtItsOwnStrokeAndItsMainStrokeOnce)
{
    constexpr int blockSize = 256, millisecond = 44;
    const Signal main = shortStroke(Drum::Snare);
    const Signal grace = drums::render({.drum = Drum::Snare, .force = 0.3f, .seed = 2}, 44100);
    const StrokePairs pairs(grace, main, {18, 20, 22});
    const auto& strokes = pairs.strokes;
    const auto starts = kitHitStarts(main, pairs, blockSize);
    ASSERT_EQ(starts.size(), strokes.size()) << testing::PrintToString(starts);
    for (std::size_t i = 0; i < strokes.size(); i += 2)
        EXPECT_NEAR(starts[i], strokes[i], 3 * millisecond) << i;
    // The main stroke plays once, after its grace note and before the next flam.
    for (std::size_t i = 1; i < strokes.size(); i += 2)
        EXPECT_TRUE(starts[i] > starts[i - 1] + 10 * millisecond && starts[i] < strokes[i] + 10 * millisecond)
            << i << " " << starts[i] - strokes[i];
}

// Kit mode's stems go on through a host's return: the kick lane hears a kick's ring cut at whatever phase where the
// return lands in it, and the kit model may place a stroke on that edge. The cut fits the set surely the other way up,
// and must not overrule what the whole strokes before it decided, else every kick after it plays half a cycle late.
TEST(KitMode, AReturnIntoAKicksRingLeavesThePolarityAsTheStrokesDecidedIt)
{
    constexpr int blockSize = 256, millisecond = 44;
    const auto kicks = drums::makeSet({.drum = Drum::Kick,
                                       .bands = 5,
                                       .takes = 3,
                                       .bits = 24,
                                       .name = "Starter",
                                       .levelling = drums::Levelling::Attack});
    const auto stroke = drums::render({.drum = Drum::Kick, .force = 0.9f, .seed = 6, .pitchHz = 70.0f}, 44100);
    const std::vector<std::int64_t> strokes{11025, 33075, 55125};
    for (const int intoRingMs : {14, 16, 30})
        for (const float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(testing::Message() << intoRingMs << " ms into the ring, sign " << sign);
            const auto take = trackOf(stroke, strokes, 88200, sign * std::pow(10.0f, -18.0f / 20.0f) / peak(stroke));
            EngineRig rig(44100, blockSize);
            rig.lane = core::Lane::Kick;
            rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(kicks, 44100));
            rig.set("kick.kit.threshold", -60.0f);
            rig.renderBlock(Signal(blockSize));
            auto& lane = rig.engine->lane(rig.lane);

            // The take's first stroke decides, then three returns to within its ring, each run on over the second.
            const auto returnTo = strokes[0] + intoRingMs * millisecond;
            std::vector<std::pair<std::int64_t, std::int64_t>> runs{{blockSize, 20 * 1024}};
            for (int pass = 0; pass < 3; ++pass)
                runs.emplace_back(returnTo, (strokes[1] + 100 * millisecond - returnTo) / blockSize * blockSize);
            std::int64_t clock = blockSize;
            Signal output(blockSize), right(blockSize);
            for (const auto& [from, frames] : runs) {
                std::vector<engine::ModelCandidate> candidates{{clock + 2 * millisecond, 0.98f, 0.5f}};
                for (const auto at : strokes)
                    if (at > from && at < from + frames)
                        candidates.push_back({clock + at - from, 0.98f, 0.5f});
                for (std::int64_t done = 0; done + blockSize <= frames; done += blockSize, clock += blockSize) {
                    const auto due = [&](std::int64_t position) {
                        return std::ranges::lower_bound(candidates, position, {}, &engine::ModelCandidate::position);
                    };
                    const engine::ConstStereoSpan block(&take[from + done], &take[from + done], blockSize);
                    lane.detectHits(block, {clock, blockSize, from + done},
                                    {.kitCandidates = std::span(due(clock), due(clock + blockSize))});
                    lane.renderPlayback(block, {output.data(), right.data(), blockSize});
                }
                EXPECT_EQ(lane.chain.polarity.decision(), sign < 0.0f) << "after the run from " << from;
            }
        }
}

/// A kick and a snare in turn, 2304 and 2432 samples apart, so that strokes fall on every part of a long block.
struct ModelTake {
    enum class Road { AudioThread, ModelThread };

    ModelTake()
    {
        for (std::int64_t at = 4000; at + 3000 < length; at += 2 * 2304 + 128) {
            kicks.push_back(at);
            snares.push_back(at + 2304);
        }
    }

    /// The notes, each with its lane, frame and velocity.
    std::vector<std::tuple<int, std::int64_t, float>> play(int framesPerBlock, Road road)
    {
        KitRig rig(framesPerBlock, false);
        auto& model = rig.engine->laneBank().kit.model;
        model.startLoader({payload.begin(), payload.end()}, "level peaks");
        for (int wait = 0; wait < 60'000 && model.status() == kitsense::LoadState::Loading; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(model.status(), kitsense::LoadState::Ready);
        model.setStreaming(road != Road::AudioThread);
        rig.withKitBus = true;
        const std::uint64_t chunksPerBlock = (framesPerBlock + 263) / 264;
        rig.afterEachBlock = [&] {
            // Each block, in chunks of up to 6 ms, is run before the next comes, as when the thread keeps up.
            const auto& counts = model.counters();
            for (int wait = 0; wait < 60'000 && counts.audioSideRuns == 0 &&
                               counts.workerRuns < chunksPerBlock * counts.acceptedBlocks;
                 ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        rig.add(core::Lane::Kick, kick, kicks);
        rig.add(core::Lane::Snare, snare, snares);
        rig.renderStems();

        latency = rig.engine->latency();
        lateCount = model.counters().lateClamps;
        std::vector<std::tuple<int, std::int64_t, float>> notes;
        for (const auto& hit : rig.played)
            notes.emplace_back(hit.lane, hit.frame, hit.velocity);
        return notes;
    }

    /// Where each stroke's note belongs.
    std::vector<std::int64_t> dueFrames() const
    {
        std::vector<std::int64_t> due;
        for (std::size_t at = 0; at < kicks.size(); ++at)
            for (const auto stroke : {kicks[at], snares[at]})
                if (stroke + latency < length)
                    due.push_back(stroke + latency);
        return due;
    }

    static std::vector<std::int64_t> framesOf(const std::vector<std::tuple<int, std::int64_t, float>>& notes)
    {
        std::vector<std::int64_t> frames;
        for (const auto& note : notes)
            frames.push_back(std::get<1>(note));
        return frames;
    }

    // A frame of look-ahead, as a trained network has, leaves less of the latency for the thread's block.
    const fmt::Bytes payload = weights::onsetSection(weights::levelPeakOnsetNet(1));
    std::vector<std::int64_t> kicks, snares;
    std::int64_t latency = 0;
    std::uint64_t lateCount = 0;
};

// In real time the kit model runs blocks of up to 6 ms on its own thread, a block behind, and longer ones at once: the
// lanes play the notes that they play when the audio thread runs it, each at its stroke, however a block falls on the
// strokes.
TEST(KitMode, TheModelsThreadGivesTheNotesOfTheAudioThread)
{
    using enum ModelTake::Road;
    for (const int framesPerBlock : {256, 512, 2048}) {
        ModelTake take;
        const auto here = take.play(framesPerBlock, AudioThread);
        EXPECT_EQ(ModelTake::framesOf(here), take.dueFrames()) << framesPerBlock;
        const auto there = take.play(framesPerBlock, ModelThread);
        EXPECT_EQ(there, here) << framesPerBlock;
        EXPECT_EQ(take.lateCount, 0u) << framesPerBlock;
    }
}

// A kit hit that comes after its note was due, as when the model's thread falls behind, starts at once, at the block
// where it comes, and is counted as late.
TEST(KitMode, AKitHitThatComesAfterItsDueTimeStartsAtOnceAndIsCountedLate)
{
    constexpr int blockSize = 2048;
    const Signal hat = shortStroke(Drum::HiHat, 44100, 0.1);
    EngineRig rig(44100, blockSize);
    rig.load(hat);
    rig.set("snare.kit.threshold", -60.0f);
    rig.renderBlock(Signal(blockSize));

    const std::vector<std::int64_t> hats{8200, 20000, 32000};
    const auto input = trackOf(hat, hats, 12 * 4096);
    auto& lane = rig.engine->lane(rig.lane);
    const std::int64_t lookahead = lane.chain.scheduler.lookahead;
    Signal output(input.size()), right(input.size());
    int late = 0;
    for (std::int64_t frame = blockSize; frame < std::ssize(input); frame += blockSize) {
        std::vector<engine::ModelCandidate> candidates;
        for (const auto stroke : hats)
            if (stroke + lookahead < frame && stroke + lookahead >= frame - blockSize)
                candidates.push_back({stroke, 0.98f, 0.5f});
        const engine::ConstStereoSpan block(&input[frame], &input[frame], blockSize);
        lane.detectHits(block, {frame, blockSize}, {.kitCandidates = candidates});
        late += lane.lateModelHits();
        lane.renderPlayback(block, {&output[frame], &right[frame], blockSize});
    }
    EXPECT_EQ(late, std::ssize(hats));
    for (const auto stroke : hats) {
        const auto start = std::ranges::find_if(output.begin() + stroke + lookahead, output.end(),
                                                [](float sample) { return sample != 0.0f; });
        ASSERT_NE(start, output.end()) << stroke;
        EXPECT_EQ(std::distance(output.begin(), start) % blockSize, 0) << stroke;
    }
}

// The kit model hears the song in hops of 10 ms, and where a run of it begins, on the block at which the transport
// started or the model became ready, its hops still fall on the song's grid: a soft tom on the last one's ring is
// then found where it is found at any other block size.
TEST(KitMode, ARunThatBeginsOnAnyBlockFindsTheSameNotes)
{
    const Signal hard = drums::render({.drum = Drum::Tom, .force = 1.0f, .pitchHz = 165.0f}, 44100);
    const Signal soft = drums::render({.drum = Drum::Tom, .force = 0.35f, .seed = 2, .pitchHz = 165.0f}, 44100);
    std::vector<std::int64_t> hardOnsets, softOnsets;
    for (std::int64_t at = 9000; at + 12000 < length; at += 12000) {
        hardOnsets.push_back(at);
        softOnsets.push_back(at + 3440 + 97 * std::ssize(softOnsets));
    }
    const fmt::Bytes payload = weights::onsetSection(weights::levelPeakOnsetNet(1));

    const auto notes = [&](int framesPerBlock) {
        KitRig rig(framesPerBlock);
        rig.withKitBus = true;
        rig.add(core::Lane::Toms, hard, hardOnsets);
        for (const auto onset : softOnsets) {
            mixInto(rig.stems[core::Lane::Toms], soft, onset);
            mixInto(rig.mix, soft, onset);
        }
        // The model is ready from the first block after 3000 frames.
        auto& model = rig.engine->laneBank().kit.model;
        std::int64_t played = 0;
        rig.afterEachBlock = [&] {
            if ((played += framesPerBlock) < 3000 || model.status() != kitsense::LoadState::Idle)
                return;
            model.startLoader({payload.begin(), payload.end()}, "level peaks");
            for (int wait = 0; wait < 60'000 && model.status() == kitsense::LoadState::Loading; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        rig.renderStems();
        EXPECT_EQ(model.status(), kitsense::LoadState::Ready);
        std::vector<std::pair<std::int64_t, float>> found;
        for (const auto& hit : rig.played)
            found.emplace_back(hit.frame, hit.velocity);
        return found;
    };

    const auto expected = notes(64);
    EXPECT_EQ(expected.size(), hardOnsets.size() + softOnsets.size());
    for (const int framesPerBlock : {333, 512, 2048})
        EXPECT_EQ(notes(framesPerBlock), expected) << framesPerBlock;
}

TEST(Mix, OriginalPlaysTheInputAtTheOutputsLoudness)
{
    for (const auto& [levelDb, gain] : {std::pair(-6.0206f, 0.5f), std::pair(-40.0f, 0.2512f)}) {
        EngineRig rig;
        rig.set("master.level", levelDb);
        rig.render(Signal(44100, 0.1f));
        rig.set("original", 1.0f);
        EXPECT_NEAR(rig.render(Signal(1000, 0.1f)).back(), 0.1f * gain, 1e-4f);
    }
}

TEST(Mix, AnAuditionIsHeardInPlaceOfTheLaneEvenWhenThatIsMuted)
{
    EngineRig rig;
    rig.load(kick);
    rig.set("snare.mute", 1.0f);
    rig.engine->laneBank().auditionRequest =
        engine::LaneBank::auditionWord(core::Lane::Snare, dsp::TapPoint::AfterGate);
    const auto input = trackOf(snare, {8000}, 22050);
    EXPECT_EQ(rig.render(input), rig.delayedByLatency(input));
}

TEST(Mix, TheOutputFadeReachesSilenceAtItsEndAndComesBack)
{
    EngineRig rig;
    const Signal ones(4096, 1.0f);
    auto& fade = rig.engine->mixer().outputFade();
    rig.render(ones);
    fade.fadeOut(1000, 200);
    const auto out = rig.render(ones);
    EXPECT_TRUE(fade.isDone());
    fade.fadeIn();
    const auto in = rig.render(ones);

    EXPECT_EQ(out[799], 1.0f);
    EXPECT_NEAR(out[899], 0.5f, 1e-6f);
    EXPECT_EQ(peak(part(out, 999, 3000)), 0.0f);
    EXPECT_NEAR(in[99], 0.5f, 1e-6f);
    EXPECT_EQ(in[199], 1.0f);
    EXPECT_FALSE(fade.isActive());
}

} // namespace
} // namespace bt6::test
