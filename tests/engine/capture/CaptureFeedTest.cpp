/*
 * Renders strokes and noise through an EngineRig and checks what the engine's capture rings hold
 * afterwards. A test sets the transport position and the lane's inputs, renders, and then drains
 * each ring it cares about, which empties that ring. Positions in the feed lie on the host's
 * timeline, so a test with its own start position subtracts it to index its input. Two tests drive
 * LaneCapture and TrackMatcher directly with rings of their own, and the last two hold the block
 * fingerprint against fixed codes and against a plain loop.
 */
#include "engine/capture/BlockFingerprint.h"
#include "engine/capture/LaneCapture.h"
#include "engine/capture/TrackMatcher.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace bt6::test {
namespace {

// Empties the ring and returns its items in the order the ring gives them. A second call returns
// only what was written since, so a test that checks several things about one ring must keep the
// result.
template <typename T, std::size_t Capacity>
std::vector<T> drained(core::SpscRing<T, Capacity>& ring)
{
    std::vector<T> items;
    ring.drain([&](const T& item) { items.push_back(item); });
    return items;
}

const Signal snare = shortStroke(drums::Drum::Snare);

// Follows one stroke, half a second into the input, through each ring and expects all of them to
// agree on where it lies. The second pair runs at 96000 with a decimation of 2, so a step of one
// captured sample is two host frames there.
TEST(CaptureFeed, ReportsHitsWithTheirAudioOnTheHostsTimeline)
{
    for (const auto& [rate, decimation] : {std::pair(44100, 1), std::pair(96000, 2)}) {
        // An offset that is no multiple of 256, so that a hop grid counted from the start of the
        // render would fail the check against the host's grid below.
        constexpr std::int64_t start = 100'001;
        EngineRig rig(rate, 500);
        const auto sample = shortStroke(drums::Drum::Snare, rate);
        rig.load(sample);
        rig.transport.position = start;
        const auto input = trackOf(sample, {rate / 2}, rate * 3 / 2, 0.5f);
        rig.render(input);
        rig.engine->resetTransport();
        auto& feed = rig.engine->captureFeed();

        const auto jobs = drained(feed.jobs);
        ASSERT_EQ(jobs.size(), 1u);
        // The job's position stands for index 2303, the last of the window's 2304 samples, and
        // onsetIndex counts from the window's first. An onsetIndex of 2047 would put the onset 256
        // samples earlier, which is 512 host frames at a decimation of 2.
        const auto onset = jobs[0].position - (2303 - jobs[0].onsetIndex) * decimation;
        // One millisecond either way: 44 frames at 44100 and 96 at 96000.
        EXPECT_NEAR(onset, start + rate / 2, rate / 1000);
        EXPECT_EQ(jobs[0].position % (256 * decimation), 0) << "hops lie on the host's grid";
        EXPECT_NEAR(jobs[0].level, 0.45f, 0.03f);
        EXPECT_TRUE(jobs[0].windowQueued && !jobs[0].suppressed);

        const auto window = drained(feed.windows).at(0);
        const auto snippet = drained(feed.snippets).at(0);
        // The window is the beginning of the longer snippet, so the two must match sample for
        // sample.
        EXPECT_TRUE(std::ranges::equal(window.samples, part(snippet.samples, 0, 2304)));
        // Only without decimation are the snippet's samples the input's own frames, which allows
        // an exact comparison.
        if (decimation == 1) {
            EXPECT_TRUE(std::ranges::equal(snippet.samples, part(input, jobs[0].position - start - 2305, 4640)));
        }
        // The context is compared with the input at both rates, so unlike the window it is held at
        // the host's rate. Its onsetOffset says how far into it the onset lies.
        const auto context = drained(feed.contexts).at(0);
        EXPECT_TRUE(std::ranges::equal(context.samples,
                                       part(input, onset - start - context.onsetOffset, std::ssize(context.samples))));
        EXPECT_NEAR(std::ssize(context.samples), 0.289 * rate, 2);

        const auto peaks = drained(feed.onsets);
        ASSERT_FALSE(peaks.empty());
        EXPECT_TRUE(peaks[0].complete);
        EXPECT_EQ(peaks[0].samples, window.samples);

        // Columns count hops from position 0 of the host's timeline, not from the start of the
        // render. At 44100 the stroke near 122051 falls in column 476, and at 96000 the one near
        // 148001 falls in column 289.
        const auto loudest =
            std::ranges::max(drained(feed.marks), {}, [](const auto& mark) { return mark.frame.level; });
        EXPECT_NEAR(loudest.column, onset / (256 * decimation), 1);
        // The set joins spans that touch, so the check holds however many pieces the stretch was
        // reported in, but a gap between them would fail it.
        core::RangeSet heard;
        for (const auto& span : drained(feed.spans))
            heard.add({span.start, span.end});
        EXPECT_EQ(heard, (core::RangeSet{{start, start + std::ssize(input)}}));

        const auto event = rig.engine->lane(rig.lane).hitEvents.pop().value();
        EXPECT_EQ(event.hitPosition, jobs[0].position);
        // hitPosition is the job's own position, while triggerPosition is where the stroke sounds
        // in the output, later than in the input by the engine's latency.
        EXPECT_NEAR(event.triggerPosition, start + rate / 2 + rig.engine->latency(), 1);
    }
}

TEST(CaptureFeed, TellsTheTrackMapOfAHitTheLaneTookBack)
{
    // The lane took its earlier hit back for the stroke found again: the map must not keep it.
    engine::CaptureRings rings;
    std::int64_t rangeIds = 0;
    engine::LaneCapture capture(rings, core::Lane::Toms, rangeIds);
    capture.prepare({});
    const Signal input(512);
    // Counted on the analysis's own scale. The 80'000 handed to writeTrack below is added to reach
    // the host's timeline, which gives the 100'000 expected of the job.
    const std::int64_t takenBack[]{20'000};
    engine::LaneAnalysis analysis;
    analysis.takenBack = takenBack;
    const engine::ConstStereoSpan stereo{input, input};
    capture.writeTrack({analysis, stereo, {100'512, 101'024}, 80'000, nullptr});

    const auto jobs = drained(rings.jobs);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].takenBack);
    EXPECT_EQ(jobs[0].position, 100'000);
    EXPECT_EQ(jobs[0].lane, core::Lane::Toms);
}

TEST(CaptureFeed, ATargetGetsTheSameAudioAsADetectedHit)
{
    EngineRig rig;
    rig.load(snare);
    const auto input = trackOf(snare, {10000}, 30000);
    rig.render(input);
    auto& feed = rig.engine->captureFeed();
    const auto detected = drained(feed.windows).at(0);
    // The first pass left contexts of its own here, and the count at the end must cover the second
    // pass alone.
    feed.contexts.clear();

    // With the floor this high the stroke is not detected again, so the one window expected below
    // can only come from a target.
    rig.set("snare.det.floor", 1.0f);
    // Each target pairs a position with the onset before it. The first, at 1000, has fewer than a
    // window's 2304 samples before it and is counted as too early. The second repeats the detected
    // hit, with its onset at 10000 where trackOf put the stroke. Both still yield a context.
    rig.engine->installCaptureTargets(rig.lane, std::make_shared<engine::CaptureTargets>(
                                                    engine::CaptureTargets{{{1000, 500}, {detected.position, 10000}}}));
    rig.engine->resetTransport();
    rig.transport.position = 0;
    rig.render(input);

    const auto windows = drained(feed.windows);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].samples, detected.samples);
    EXPECT_EQ(feed.counters.targetsTooEarly, 1);
    EXPECT_EQ(drained(feed.contexts).size(), 2u);
}

TEST(CaptureFeed, HitsSoonAfterASeekIntoSoundAreNotTrusted)
{
    EngineRig rig;
    rig.load(snare);
    rig.transport.position = 50000;
    auto input = trackOf(snare, {20000, 45000}, 60000);
    // The later part of a stroke, laid at the very start, makes the transport begin in the middle
    // of a sound.
    mixInto(input, part(snare, 3000, 5000), 0);
    rig.render(input);
    rig.engine->resetTransport();

    // The limit lies at 85280. The stroke placed at 70000 comes before it and is reported as
    // suppressed, the one at 95000 comes after it and is not. The heard span starts at the same
    // limit.
    for (const auto& job : drained(rig.engine->captureFeed().jobs))
        EXPECT_EQ(job.suppressed, job.position < 50000 + 35280);
    EXPECT_EQ(drained(rig.engine->captureFeed().spans).at(0).start, 50000 + 35280);
}

TEST(CaptureFeed, RangeModeReportsUnbrokenRunsAndSummarisesColumns)
{
    EngineRig rig;
    rig.load(snare);
    const auto input = trackOf(snare, {2560}, 256 * 40);
    for (std::int64_t frame = 0; frame < std::ssize(input); frame += 256) {
        auto inputs = engine::LaneInputSet::forSingleLane({&input[frame], &input[frame], 256}, rig.lane);
        inputs.rangeMode = true;
        // Block 30 alone is not captured. It must end the first run at frame 7680 and let a second
        // one, with a new rangeId, begin at 7936.
        inputs.captureOff = frame == 256 * 30;
        rig.renderBlock(inputs);
    }
    rig.engine->resetTransport();

    // Jobs are gathered by rangeId and touching ranges merge, so a run passes only if its jobs
    // cover it without a gap, however it was cut up.
    std::map<std::int64_t, core::RangeSet> runs;
    int hits = 0;
    for (const auto& job : drained(rig.engine->captureFeed().jobs)) {
        hits += job.isHit();
        runs[job.rangeId].add({job.position, job.end});
    }
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(runs, (std::map<std::int64_t, core::RangeSet>{{1, {{0, 256 * 30}}}, {2, {{256 * 31, 256 * 40}}}}));

    // The stroke starts at 2560, which is the first frame of column 10, so that column sums up
    // exactly the stroke's first 256 samples.
    const auto column = drained(rig.engine->captureFeed().marks).at(10);
    EXPECT_EQ(column.column, 10);
    EXPECT_FLOAT_EQ(column.frame.level, peak(part(snare, 0, 256)));
    EXPECT_NEAR(column.frame.rms, rms(part(snare, 0, 256)), 1e-5);
    EXPECT_TRUE(rig.engine->captureFeed().spans.empty());
}

// Each pause hands over the stretch heard before it, however many blocks in a row the lane goes unheard.
TEST(CaptureFeed, ALaneHeardAgainAfterAPauseHandsOverWhatItHeardWhenItPausesAgain)
{
    EngineRig rig;
    rig.load(snare);
    const auto input = trackOf(snare, {256}, 256 * 12);
    // One entry for each block of 256 frames. Three stretches are heard: blocks 0 to 2, 6 and 7,
    // and 10. The last entry is a pause, so the final stretch too is handed over without a stop.
    const bool heard[] = {true, true, true, false, false, false, true, true, false, false, true, false};
    std::vector<engine::HeardSpan> spans;
    for (std::size_t block = 0; block < std::size(heard); ++block) {
        const float* const frames = &input[256 * block];
        auto inputs = engine::LaneInputSet::forSingleLane({frames, frames, 256}, rig.lane);
        inputs.captureOff = !heard[block];
        rig.renderBlock(inputs);
        // Drained after each block and gathered, so a stretch handed over twice would show up as
        // an extra range.
        for (const auto& span : drained(rig.engine->captureFeed().spans))
            spans.push_back(span);
    }
    const auto ranges = [&] {
        std::vector<std::pair<std::int64_t, std::int64_t>> all;
        for (const auto& span : spans)
            all.emplace_back(span.start, span.end);
        return all;
    }();
    EXPECT_EQ(ranges, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                          {0, 256 * 3}, {256 * 6, 256 * 8}, {256 * 10, 256 * 11}}));
}

TEST(CaptureFeed, NoticesWhereTheInputIsNotTheAnalysedTrack)
{
    EngineRig rig(44100, 300);
    const auto track = noise(1024 * 30);
    rig.render(track);
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(track)}};
    // The blocks arrive in order from 0, so an entry's index in the plan is its block number on
    // the timeline.
    for (const auto& block : drained(rig.engine->captureFeed().fingerprints))
        plan.fingerprintBlocks.push_back(block.fingerprint);
    ASSERT_EQ(plan.fingerprintBlocks.size(), 30u);
    rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));

    // Two blocks are too few to count; a single match does not end a run, and as many matches as differed do.
    auto edited = track;
    // Blocks 3 and 4 are the pair that is too short. Blocks 10, 11, 12 and 14 make one run across
    // the matching 13, which gives the span from 10 to 15, end excluded, with 4 mismatches out of
    // 5 blocks.
    for (const int block : {3, 4, 10, 11, 12, 14})
        std::fill_n(edited.begin() + 1024 * block, 1024, 0.0f);
    rig.transport.position = 0;
    rig.render(edited);
    const auto spans = drained(rig.engine->captureFeed().mismatches);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(std::tuple(spans[0].start, spans[0].end, spans[0].mismatchingBlocks),
              std::tuple(10 * 1024, 15 * 1024, 4));
}

// Feeds two matchers the same blocks, one of them with the silent flag, and expects the flag to
// change nothing in the mismatches. The prints of the told one are also held against fingerprints
// computed straight from the audio.
TEST(CaptureFeed, AMatcherToldOfSilenceFingerprintsAndMismatchesAsOneThatReadsIt)
{
    // Sound and +0 in turn, a fingerprint block that turns to +0 and back within it, and a jump back into silence.
    Signal track = noise(1024 * 24, 3);
    for (const auto& [from, length] :
         {std::pair(1024 * 2, 1024 * 5 + 300), std::pair(1024 * 9 + 500, 400), std::pair(1024 * 12, 1024 * 8)})
        std::fill_n(track.begin() + from, length, 0.0f);
    constexpr std::int64_t jumpAt = 1024 * 16, jumpBack = 1024 * 3 + 200;
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(track)}};
    // Fingerprints of other noise, so that the track differs from the plan and the silent
    // stretches have mismatches to count as well.
    plan.fingerprintBlocks.assign(24, engine::blockFingerprint(noise(1024, 4).data(), nullptr, 44100));

    // Each whole block of positions before the jump and after it, and the fingerprint of the audio it was given.
    std::vector<std::pair<std::int64_t, std::uint32_t>> expected;
    // The first block is rounded up and the last must end by the limit, because a block that is
    // only partly covered gets no fingerprint. After the jump, positions 13112 to 21304 hold the
    // whole blocks 13 to 19. The shift leads from a position back to its place in the track.
    const auto expect = [&](std::int64_t from, std::int64_t to, std::int64_t shift) {
        for (std::int64_t block = (from + 1023) / 1024; (block + 1) * 1024 <= to; ++block) {
            const float* const audio = track.data() + block * 1024 + shift;
            expected.emplace_back(block, engine::blockFingerprint(audio, audio, 44100));
        }
    };
    expect(0, jumpAt, 0);
    expect(jumpAt - jumpBack, std::ssize(track) - jumpBack, jumpBack);

    // Lengths shorter than, equal to and longer than a fingerprint block, with 77 and 1500 falling
    // out of step with its 1024 frames.
    for (const int blockFrames : {77, 128, 1024, 1500}) {
        struct Run {
            // The matcher is built from the rings, so they must be declared before it: members are
            // initialised in the order of declaration.
            std::unique_ptr<engine::CaptureRings> rings = std::make_unique<engine::CaptureRings>();
            engine::TrackMatcher matcher{*rings};
        } told, reading;
        for (std::int64_t at = 0; at < std::ssize(track); at += blockFrames) {
            const auto part = std::span(track).subspan(at, std::min<std::int64_t>(blockFrames, std::ssize(track) - at));
            const engine::ConstStereoSpan input(part.data(), part.data(), std::ssize(part));
            // Compares bits because -0.0f equals 0.0f, yet only +0 may be announced as silence
            // here.
            const bool silent = std::ranges::all_of(part, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
            const auto position = at < jumpAt ? at : at - jumpBack;
            told.matcher.write(input, position, 44100, &plan, silent);
            reading.matcher.write(input, position, 44100, &plan);
        }
        for (auto* run : {&told, &reading})
            run->matcher.reset(); // as a stop does
        std::vector<std::pair<std::int64_t, std::uint32_t>> prints;
        told.rings->fingerprints.drain([&](const auto& block) { prints.emplace_back(block.block, block.fingerprint); });
        EXPECT_EQ(prints, expected) << blockFrames;
        const auto spans = [](engine::CaptureRings& rings) {
            std::vector<std::tuple<std::int64_t, std::int64_t, int, int>> all;
            rings.mismatches.drain(
                [&](const auto& span) { all.emplace_back(span.start, span.end, span.blocks, span.mismatchingBlocks); });
            return all;
        };
        const auto toldSpans = spans(*told.rings);
        // Two empty lists would also be equal, so the comparison below needs this to mean
        // anything.
        EXPECT_FALSE(toldSpans.empty());
        EXPECT_EQ(toldSpans, spans(*reading.rings)) << blockFrames;
    }
}

TEST(BlockFingerprint, CodesLevelPeakAndBrightness)
{
    const auto print =
        engine::Fingerprint::unpack(engine::blockFingerprint(sine(1024, 1000.0, 48000).data(), nullptr, 48000));
    // A sine's rms lies about 3 dB under its peak, and the two codes lie 6 apart.
    EXPECT_EQ(std::tuple(print.rmsCode, print.brightness, print.peakCode), std::tuple(234, 68, 240));
    // Silence has a print of its own with one bit set, so it is not 0.
    EXPECT_EQ(engine::blockFingerprint(Signal(1024).data(), nullptr, 48000), 1u << 24);
}

TEST(BlockFingerprint, SumsAsOneLoopASampleDoes)
{
    // The reference: one pass in sample order. The sum of the channels is made in float before it
    // widens to double, and the first sample adds no slope as it has none before it. std::max
    // keeps its first argument when the second is NaN, so a NaN spoils the energy but leaves the
    // peak alone.
    const auto plain = [](const float* left, const float* right) {
        engine::FingerprintSums sums;
        double previous = 0.0;
        for (int i = 0; i < engine::fingerprintFrames; ++i) {
            const double mono = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
            sums.energy += mono * mono;
            sums.peak = std::max(sums.peak, std::abs(mono));
            if (i > 0)
                sums.slopeEnergy += (mono - previous) * (mono - previous);
            previous = mono;
        }
        return sums;
    };
    // Compared as bits because NaN is unequal to itself, and because sums that differ only in
    // rounding must fail.
    const auto bits = [](const engine::FingerprintSums& sums) {
        return std::tuple(std::bit_cast<std::uint64_t>(sums.energy), std::bit_cast<std::uint64_t>(sums.slopeEnergy),
                          std::bit_cast<std::uint64_t>(sums.peak));
    };

    const auto left = noise(engine::fingerprintFrames, 1), right = noise(engine::fingerprintFrames, 2);
    const auto withAt = [](Signal signal, std::size_t at, float value) {
        signal[at] = value;
        return signal;
    };
    // Besides plain noise: NaN at the first sample and in the middle, infinity at the last, two
    // values that overflow float when added though each fits alone, and a value too small for a
    // normal float beside a negative zero.
    const std::pair<Signal, Signal> cases[] = {
        {left, right},
        {withAt(left, 0, std::numeric_limits<float>::quiet_NaN()), right},
        {withAt(left, 517, std::numeric_limits<float>::quiet_NaN()), right},
        {withAt(left, 1023, -std::numeric_limits<float>::infinity()), right},
        {withAt(left, 3, 3e38f), withAt(right, 3, 3e38f)},
        {withAt(Signal(engine::fingerprintFrames), 700, 1e-40f), withAt(Signal(engine::fingerprintFrames), 1, -0.0f)},
    };
    for (const auto& [l, r] : cases) {
        EXPECT_EQ(bits(engine::fingerprintSums(l.data(), r.data())), bits(plain(l.data(), r.data())));
        EXPECT_EQ(bits(engine::fingerprintSums(l.data(), nullptr)), bits(plain(l.data(), nullptr)));
    }
}

} // namespace
} // namespace bt6::test
