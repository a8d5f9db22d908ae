#include "core/bytes/Crc32c.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "params/Catalogue.h"
#include "platform/PathText.h"
#include "platform/ShippedData.h"
#include "processor/RunningInstance.h"
#include "processor/diagnostics/BlockTracer.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <thread>

namespace bt6::test {

namespace {

/// A parameter moved between blocks, after `second` of the track.
struct Move {
    double second = 0.0;
    std::string suffix;
    float value = 0.0f;
};

struct Fingerprint {
    const char* name;
    std::vector<drums::Note> notes;
    double seconds;
    bool offline;
    std::vector<Move> moves;
    std::uint32_t recorded; ///< of every output channel and every MIDI event, as the unchanged engine gave them
};

std::uint32_t checksumOf(const Rendered& rendered, std::uint32_t reg, int& noteOns)
{
    for (const auto& channel : rendered.channels)
        fmt::crc32c::feed(reg, {reinterpret_cast<const std::uint8_t*>(channel.data()), channel.size() * sizeof(float)});
    for (const auto event : rendered.midi) {
        noteOns += event.getMessage().isNoteOn() ? 1 : 0;
        const auto position = static_cast<std::int32_t>(event.samplePosition);
        std::uint8_t head[sizeof position];
        std::memcpy(head, &position, sizeof position);
        fmt::crc32c::feed(reg, head);
        fmt::crc32c::feed(reg, {event.data, static_cast<std::size_t>(event.numBytes)});
    }
    return reg;
}

/// What a take gave, whole, beside the checksum it is recorded by.
struct Take {
    Rendered output;
    std::uint32_t checksum = 0;
    std::uint32_t underruns = 0; ///< voices whose stream ran dry
};

void append(Rendered& whole, const Rendered& part)
{
    const auto start = static_cast<int>(whole.channels.empty() ? 0 : whole.channels.front().size());
    whole.channels.resize(std::max(whole.channels.size(), part.channels.size()));
    for (std::size_t channel = 0; channel < part.channels.size(); ++channel)
        whole.channels[channel].insert(whole.channels[channel].end(), part.channels[channel].begin(),
                                       part.channels[channel].end());
    whole.midi.addEvents(part.midi, 0, -1, start);
}

/// Where two renders of one take first part: the channel and frame, or the MIDI event.
std::string firstDifference(const Rendered& one, const Rendered& other)
{
    std::ostringstream out;
    out.precision(9);
    if (one.channels.size() != other.channels.size()) {
        out << one.channels.size() << " channels against " << other.channels.size();
        return out.str();
    }
    for (std::size_t channel = 0; channel < one.channels.size(); ++channel) {
        const auto& a = one.channels[channel];
        const auto& b = other.channels[channel];
        // By the bits, so that a -0 where there was +0 counts as a difference.
        const auto sameBits = [](float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); };
        const auto frame = static_cast<std::size_t>(std::ranges::mismatch(a, b, sameBits).in1 - a.begin());
        if (frame < std::min(a.size(), b.size())) {
            out << "channel " << channel << ", frame " << frame << " (block " << frame / RunningInstance::blockSize
                << ", " << static_cast<double>(frame) / RunningInstance::rate << " s): " << a[frame] << " against "
                << b[frame];
            return out.str();
        }
        if (a.size() != b.size()) {
            out << "channel " << channel << ": " << a.size() << " frames against " << b.size();
            return out.str();
        }
    }
    auto a = one.midi.begin(), b = other.midi.begin();
    for (int index = 0; a != one.midi.end() || b != other.midi.end(); ++index, ++a, ++b) {
        if (a == one.midi.end() || b == other.midi.end()) {
            out << "MIDI event " << index << ": one render has no more";
            return out.str();
        }
        const auto x = *a, y = *b;
        if (x.samplePosition != y.samplePosition || x.numBytes != y.numBytes ||
            std::memcmp(x.data, y.data, static_cast<std::size_t>(x.numBytes)) != 0) {
            out << "MIDI event " << index << ": " << x.getMessage().getDescription() << " at " << x.samplePosition
                << " against " << y.getMessage().getDescription() << " at " << y.samplePosition;
            return out.str();
        }
    }
    return "nowhere";
}

/// A host plays a block in real time, which leaves the streamer's thread ample time to fill the voices' rings
/// before the next; this host plays as fast as it can. So after each block it waits until the thread has run one
/// whole pass since, which is what a voice that does not run dry needs of it.
void letTheStreamerCatchUp(const engine::SampleStreamer& streamer)
{
    if (streamer.counters().activeStreams.load() == 0)
        return;
    // Waking is open to any thread; the engine only shows its streamer as const.
    auto& thread = const_cast<engine::SampleStreamer&>(streamer);
    const auto passed = streamer.epoch() + 2;
    for (int wait = 0; streamer.epoch() < passed && wait < 20'000; ++wait) {
        if (wait % 10 == 0)
            thread.wake();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

/// What a take is played with beyond its track and moves.
struct Staging {
    bool kickLane = false;         ///< a kick set beside the snare's
    bool negativeSilence = false;  ///< every +0 of the track written as -0, which no shortcut for silence takes as +0
};

/// Plays the track through a fresh instance with a snare set, making the moves at their times.
Take render(const Fingerprint& take, const Staging& staging = {})
{
    RunningInstance instance;
    std::map<int, std::string> sets{{core::Lane::Snare, drums::writeSet(scratchPath("snare.qub"))}};
    if (staging.kickLane)
        sets[core::Lane::Kick] = drums::writeSet(scratchPath("kick.qub"), drums::SetRecipe{.drum = drums::Drum::Kick});
    instance.host.restoreState(stateOf({laneSetsChunk(sets)}));
    for (int hop = 0; hop < 4; ++hop) {
        EXPECT_TRUE(pumpUntil([&] { return instance.context.loadPool.isIdle(); }));
        pumpPending();
    }
    instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize, take.offline);
    if (!take.offline)
        instance.host.betweenBlocks = [&] { letTheStreamerCatchUp(instance.context.engine.sampleStreamer()); };

    const auto track = drums::renderTrack(take.notes, RunningInstance::rate, take.seconds);
    auto mix = track.mix;
    if (staging.negativeSilence)
        std::ranges::replace_if(mix, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; }, -0.0f);
    const std::span<const float> input(mix);
    std::uint32_t reg = fmt::crc32c::initial;
    Rendered whole;
    int noteOns = 0;
    std::size_t done = 0;
    auto playUntil = [&](std::size_t end) {
        // Whole blocks, so that a move lands on the same block boundary in every run.
        end = std::min(input.size(), end / RunningInstance::blockSize * RunningInstance::blockSize);
        if (end > done) {
            const auto part = instance.host.play(input.subspan(done, end - done));
            reg = checksumOf(part, reg, noteOns);
            append(whole, part);
        }
        done = std::max(done, end);
    };
    for (const auto& move : take.moves) {
        playUntil(static_cast<std::size_t>(move.second * RunningInstance::rate));
        instance.set(params::laneParamId(core::Lane::Snare, move.suffix), move.value);
    }
    playUntil(input.size() + RunningInstance::blockSize);
    // A set that failed to load would leave a checksum of the dry track, which no change would move.
    const auto snareStrokes = track.onsets(drums::Drum::Snare).size();
    EXPECT_GE(noteOns, static_cast<int>(snareStrokes) / 2) << take.name << " of " << snareStrokes;
    std::uint32_t underruns = 0;
    diag::forEachChain(instance.context.engine, [&](int, int, auto& chain) { underruns += chain.voices.log().underruns; });
    return {std::move(whole), ~reg, underruns};
}

/// Three strokes, ten seconds of silence, three more: long enough for every stage to fall silent and come back.
std::vector<drums::Note> strokesAroundARest()
{
    auto notes = drums::pulse({}, 3, 0.4);
    std::ranges::copy(drums::pulse({}, 3, 0.4, 11.0), std::back_inserter(notes));
    return notes;
}

} // namespace

// Work that only makes a block cheaper must leave every bit of the output as it was.
// Recorded again when hits came to be correlated in the smallest transform that holds them: a matched voice starts at
// the fraction of a sample that the correlation's peak gives, and that moved by the rounding of the smaller transform.
// Every hit and MIDI event stayed where it was, and no sample moved by more than 95 dB under the track's peak.
// The rock beat's recorded again when the floor that follows a lane came to reach 19 dB down for a hit that stands out
// of the ring before it: the snare lane, which hears the whole kit, gains the one eighth note of the 24 from 0.33 s on
// that it lacked (at 271,803 samples), and the next note comes 2 samples earlier. And again when a lane came to tell
// another drum's bleed by where it adds its energy: the snare lane no longer plays the eight eighth notes where the
// hi-hat sounds alone (velocity 9 to 14); its other 16 notes stay, three of them 1 to 3 samples later.
// All recorded again when the correlation came to compare 32 ms from the onsets at every rate: the samples that it
// places move by the lags and fractions it finds over that stretch. Every take keeps its notes; six of its 53 move by
// 1 to 3 samples (the rock beat's at 186,052 3 later, the even pulse's two and the snare parts' one by 1).
TEST(RenderFingerprint, TheEndToEndTracksRenderAsTheyAlwaysHave)
{
    const std::vector<Fingerprint> takes{
        {"even pulse", drums::pulse({.seed = 7}, 5, 0.5), 3.0, true, {}, 2255541775u},
        {"five strokes", drums::pulse({}, 5, 0.4), 3.0, true, {}, 256353517u},
        {"snare part", drums::snarePart(1, 120.0), 0.0, true, {}, 40084727u},
        {"rock beat", drums::rockBeat(8, 108.0), 7.2, true, {}, 327352101u},
        {"live snare part", drums::snarePart(2, 120.0), 0.0, false, {}, 4179353772u},
        {"strip moves",
         drums::snarePart(2, 120.0),
         0.0,
         true,
         {{0.6, "shaper.on", 1.0f},
          {0.6, "shaper.attack", 60.0f},
          {1.4, "preshaper.on", 1.0f},
          {1.4, "preshaper.sustain", -40.0f},
          {2.5, "shaper.on", 0.0f},
          {3.1, "preshaper.on", 0.0f}},
         2151697273u},
        {"strokes around a rest", strokesAroundARest(), 12.5, true, {}, 3602471551u},
        {"live strokes around a rest with the strip on",
         strokesAroundARest(),
         12.5,
         false,
         {{0.0, "gate.on", 1.0f},
          {0.0, "eq.on", 1.0f},
          {0.0, "preshaper.on", 1.0f},
          {0.0, "shaper.on", 1.0f},
          {0.0, "verb.on", 1.0f}},
         2875749154u},
    };
    // The strip's reverb plays the factory impulse responses, which ship beside the binary: without them the take
    // with the strip on renders another sound, the same every time.
    ASSERT_TRUE(std::filesystem::is_directory(fs::joinPath(paths::shippedDataFolder(), "IR Files")))
        << "no factory impulse responses in " << paths::shippedDataFolder();
    for (const auto& take : takes) {
        const auto first = render(take);
        EXPECT_EQ(first.underruns, 0u) << take.name;
        if (first.checksum == take.recorded)
            continue;
        // Render it again, to tell a change of the output from a render that depends on the run.
        const auto again = render(take);
        ADD_FAILURE() << take.name << ": checksum " << first.checksum << ", recorded " << take.recorded << ", "
                      << first.underruns << " streams ran dry; rendered again " << again.checksum << ", "
                      << again.underruns << " ran dry"
                      << (again.checksum == first.checksum
                              ? ", the same: the output has changed"
                              : ", which first differs from the first render at " +
                                    firstDifference(first.output, again.output));
    }
}

// A block whose input is +0 by its bits lets the capture, plan, voices, synth, stealth, blend, reverb, strip and mixer
// skip their work. The same take with its silence written as -0 proves nothing silent, so every stage does its work:
// the two must sound the same to the bit, in each lane set-up that changes what a shortcut has to get right.
TEST(RenderFingerprint, ASilentStretchSoundsTheSameWhetherItsShortcutsAreTakenOrNot)
{
    struct Setup {
        const char* name;
        std::vector<Move> moves; ///< on the snare lane
        bool kickLane = false;
    };
    // The strokes stop before 1.5 s and come back at 11 s; the moves fall in the rest. The voices fall silent alike in
    // both renders, so behind a full blend every stage would see the same +0 either way: a half blend lets the -0 of
    // the original reach the stages that follow it.
    const std::vector<Setup> setups{
        {"plain", {}},
        {"stealth with a half blend", {{0.0, "stealth", 1.0f}, {0.0, "blend", 50.0f}}},
        {"blend moved during the rest", {{0.0, "blend", 70.0f}, {4.0, "blend", 0.0f}, {7.0, "blend", 100.0f}}},
        {"lane reverb", {{0.0, "verb.on", 1.0f}, {0.0, "verb.mix", 40.0f}, {0.0, "blend", 50.0f}}},
        {"synth", {{0.0, "synth.on", 1.0f}, {0.0, "blend", 50.0f}}},
        {"the strip on",
         {{0.0, "gate.on", 1.0f},
          {0.0, "eq.on", 1.0f},
          {0.0, "preshaper.on", 1.0f},
          {0.0, "shaper.on", 1.0f},
          {0.0, "blend", 50.0f}}},
        {"muted, then unmuted during the rest", {{4.0, "mute", 1.0f}, {7.0, "mute", 0.0f}}},
        {"soloed beside a kick", {{0.0, "solo", 1.0f}}, true},
    };
    auto notes = strokesAroundARest();
    std::ranges::copy(drums::pulse({.drum = drums::Drum::Kick}, 3, 0.4, 0.45), std::back_inserter(notes));
    std::ranges::copy(drums::pulse({.drum = drums::Drum::Kick}, 3, 0.4, 11.2), std::back_inserter(notes));
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    constexpr double seconds = 12.5;

    // Without a long stretch of +0 in the track no shortcut would fire in either render.
    const auto track = drums::renderTrack(notes, RunningInstance::rate, seconds);
    const auto zeros = std::ranges::count_if(track.mix, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
    ASSERT_GT(zeros, 8 * RunningInstance::rate);

    for (const auto& setup : setups) {
        const Fingerprint take{setup.name, notes, seconds, true, setup.moves, 0};
        const auto shortcuts = render(take, {.kickLane = setup.kickLane});
        const auto everyStage = render(take, {.kickLane = setup.kickLane, .negativeSilence = true});
        EXPECT_EQ(shortcuts.underruns + everyStage.underruns, 0u) << setup.name;
        EXPECT_EQ(firstDifference(shortcuts.output, everyStage.output), "nowhere") << setup.name;
    }
}

} // namespace bt6::test
