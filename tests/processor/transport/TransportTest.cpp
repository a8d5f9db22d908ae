#include "processor/RunningInstance.h"
#include "processor/host/ReaperFunctions.h"
#include "processor/kit/JumpDetector.h"
#include "processor/transport/FileRunOut.h"
#include "processor/transport/HostTransport.h"
#include "processor/transport/TransportDelayLine.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/funknown.h>

#include <map>

namespace bt6::test {

namespace {

// At this rate a beat at 120 BPM lasts 24000 samples, which the loop test relies on.
constexpr double rate = 48000.0;
constexpr std::int64_t captureLatency = 4512;

engine::TransportSnapshot playingAt(std::int64_t position)
{
    return {.playing = true, .positionValid = true, .position = position};
}

/// A host application object as REAPER's VST3 host gives it, with the two play functions that it lends.
class ReaperHost : public ReaperHostApplication {
public:
    // Static because the plug-in receives plain function pointers, which carry no object. The
    // values are therefore shared by every ReaperHost and outlive each one, so a test has to set
    // them before it reads a position.
    static inline int playState = 0;
    static inline double playSeconds = 0.0;
    static int statePlayed(void*) { return playState; }
    static double positionPlayed(void*) { return playSeconds; }

    explicit ReaperHost(std::map<std::string, void*> api) : functions(std::move(api)) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        // A TUID is an array of 16 bytes that arrives as a pointer, so the bytes are compared
        // rather than the pointers.
        static const Steinberg::TUID reaperIid = INLINE_UID(0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
        *object = std::equal(iid, iid + 16, reaperIid) ? this : nullptr;
        // A successful query hands out a counted reference, as the VST3 interface rules demand; a
        // refused one adds 0.
        refs += *object != nullptr;
        return *object ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }
    // The count reaching zero deletes nothing, since the tests keep these objects on the stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++refs); }
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--refs); }

    void* PLUGIN_API getReaperApi(Steinberg::FIDString name) override
    {
        // A name that was not put into the map gives null, which is how a test models a host that
        // lacks one of the functions.
        const auto found = functions.find(name);
        return found != functions.end() ? found->second : nullptr;
    }

    // Public so that a test can see whether every reference taken was given back.
    int refs = 0;

private:
    std::map<std::string, void*> functions;
};

/// An application object of another host, which knows no such interface.
class OtherHost : public Steinberg::FUnknown {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // A constant will do for the count, because the object lives on the test's stack and nothing
    // here reads it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace

TEST(ReaperFunctions, WhileReaperPlaysItSaysWhatIsHeardAndOtherwiseTheBlocksDo)
{
    RunningInstance instance;
    auto& transport = instance.processor.transport();
    auto* const extensions = instance.processor.getVST3ClientExtensions();
    ASSERT_NE(extensions, nullptr);
    instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize);
    // A stopped block gives the fallback answer: 100000 - 4512 = 95488, stamped with the time of
    // the play head's block rather than the current time.
    instance.host.positionSamples = 100000;
    instance.host.playing = false;
    instance.host.play(Signal(RunningInstance::blockSize));
    const HostTransport::Moment fromBlocks{100000 - captureLatency, transport.playhead().stampMicros};
    ASSERT_EQ(transport.heard(captureLatency), fromBlocks);

    // Set before any host is offered, so that a host accepted by mistake would change the answer
    // and fail the comparison below.
    ReaperHost::playState = 1;
    ReaperHost::playSeconds = 2.0;
    OtherHost other;
    ReaperHost onlyPosition({{"GetPlayPositionEx", reinterpret_cast<void*>(&ReaperHost::positionPlayed)}});
    for (Steinberg::FUnknown* host : std::initializer_list<Steinberg::FUnknown*>{nullptr, &other, &onlyPosition})
        extensions->setIHostApplication(host);
    EXPECT_EQ(transport.heard(captureLatency), fromBlocks);
    // The query on this host succeeds, so a count of zero shows that the reference was released
    // even though the host was turned down.
    EXPECT_EQ(onlyPosition.refs, 0);

    ReaperHost reaper({{"GetPlayStateEx", reinterpret_cast<void*>(&ReaperHost::statePlayed)},
                       {"GetPlayPositionEx", reinterpret_cast<void*>(&ReaperHost::positionPlayed)}});
    extensions->setIHostApplication(&reaper);
    // The host object is not held after the call, although the functions it lent go on being used.
    EXPECT_EQ(reaper.refs, 0);
    // Moves the time away from the play head's stamp, so the next check can tell a position
    // stamped now from one stamped with the block.
    instance.clock.advanceMs(5);
    const HostTransport::Moment fromReaper{2 * RunningInstance::rate, instance.clock.nowMicros()};
    EXPECT_EQ(transport.heard(captureLatency), fromReaper);

    // A host that later offers only one of them leaves both as they were.
    extensions->setIHostApplication(&onlyPosition);
    // A new value shows that the first host's functions are still being called, and that the
    // earlier answer was not merely kept.
    ReaperHost::playSeconds = 3.0;
    EXPECT_EQ(transport.heard(captureLatency).position, 3 * RunningInstance::rate);

    // State 1 counted as playing and 2 does not, so the answer falls back to the last block
    // although playSeconds still says 3.
    ReaperHost::playState = 2;
    EXPECT_EQ(transport.heard(captureLatency), fromBlocks);
}

TEST(TransportClock, ARunStartsWhereTheTransportStoodIfThatWasJustNowAndNearby)
{
    const auto anchorOf = [](std::int64_t firstPosition, std::int64_t microsLater) {
        // A fresh clock for each case, since the stopped block at 100000 must be the one directly
        // before the run.
        TransportClock clock;
        clock.update({false, 100000, 512, 5'000'000}, captureLatency, rate);
        return clock.update({true, firstPosition, 512, 5'000'000 + microsLater}, captureLatency, rate).startAnchor;
    };
    // The start lies 1024 samples on and 10 ms later, so the run is anchored at 100000. The next
    // two cases each break one condition, first with a gap of 1.5 s and then with a distance of
    // 30000 samples, and the run is anchored at its own first position.
    EXPECT_EQ(anchorOf(101024, 10'000), 100000);
    EXPECT_EQ(anchorOf(101024, 1'500'000), 101024);
    EXPECT_EQ(anchorOf(130000, 10'000), 130000);
}

TEST(TransportClock, TheHeardPositionWaitsAtTheStartAndJumpsWithTheAudio)
{
    TransportClock clock;
    const auto heardAt = [&](std::int64_t position, bool playing = true) {
        return clock.update({playing, position, 4000, 1}, captureLatency, rate).heardPosition(captureLatency);
    };
    EXPECT_EQ(heardAt(50000), 50000);
    // 54000 - 4512 = 49488 lies before the start of the run, so the heard position is held at
    // 50000.
    EXPECT_EQ(heardAt(54000), 50000);
    EXPECT_EQ(heardAt(58000), 58000 - captureLatency);
    // The jump to 20000 is not heard yet. Until 4512 samples have passed the old line goes on, as
    // if this block stood at 62000 and the next at 66000.
    EXPECT_EQ(heardAt(20000), 62000 - captureLatency);
    EXPECT_EQ(heardAt(24000), 66000 - captureLatency);
    // By now 8000 samples have passed since the jump, more than the latency, so the heard position
    // moves over to 23488.
    EXPECT_EQ(heardAt(28000), 28000 - captureLatency);
    // A stopped block takes its own position less the latency at once, without waiting for earlier
    // audio.
    EXPECT_EQ(heardAt(20000, false), 20000 - captureLatency);

    const auto start = clock.playStarts.pop();
    ASSERT_TRUE(start);
    // The test has made seven updates by now, the stopping one included.
    EXPECT_EQ(start->count, 7);
    EXPECT_TRUE(start->stoppedEarly);
}

TEST(TransportSnapshot, TheLoopIsMeasuredFromThePlayHeadAndNeedsATempo)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsLooping(true);
    info.setLoopPoints(juce::AudioPlayHead::LoopPoints{8.0, 12.0});
    // Loop points come in quarter notes, so without a tempo they cannot be turned into samples and
    // the loop is left inactive.
    EXPECT_FALSE(takeTransportSnapshot(info, rate).loopActive);

    info.setBpm(120.0);
    // With no position known, quarter note 8 is simply counted from zero: 8 * 24000 = 192000.
    EXPECT_EQ(takeTransportSnapshot(info, rate).loopStart, 8 * 24000);

    info.setTimeInSamples(300000);
    info.setPpqPosition(9.0);
    const auto transport = takeTransportSnapshot(info, rate);
    // The play head stands at quarter note 9 and sample 300000, so the loop runs from one beat
    // before it to three beats after, 276000 to 372000, whatever the tempo was earlier.
    EXPECT_EQ(transport.loopStart, 300000 - 24000);
    EXPECT_EQ(transport.loopEnd, 300000 + 3 * 24000);
}

TEST(TransportDelayLine, SplitsABlockWhereTheDelayedTransportBreaks)
{
    constexpr int frames = 512, delay = 1000;
    const auto line = std::make_unique<diag::TransportDelayLine>();
    const auto lookUp = [&](engine::TransportSnapshot now) { return line->recordAndLookup({0, now}, frames, delay); };
    const auto looping = [](std::int64_t position) {
        auto transport = playingAt(position);
        transport.loopActive = true;
        // The loop holds exactly four blocks, so block 3 ends at its end and block 0 follows.
        transport.loopEnd = 4 * frames;
        return transport;
    };

    // The delayed block covers samples -1000 to -488, before anything was recorded, so it reads as
    // stopped.
    EXPECT_FALSE(lookUp(looping(0)).front().transport.playing);
    const auto start = lookUp(looping(frames));
    ASSERT_EQ(start.size(), 2u);
    // This block covers -488 to 24, so playback sets in 488 samples into it.
    EXPECT_EQ(start.back().offset, delay - frames);
    EXPECT_EQ(start.back().transport, looping(0));

    EXPECT_EQ(lookUp(looping(2 * frames)).front().transport.position, 2 * frames - delay);
    // The last of these blocks covers 1560 to 2072 and so runs over the wrap at 2048, yet it stays
    // in one piece.
    for (const int block : {3, 0, 1})
        EXPECT_EQ(lookUp(looping(block * frames)).size(), 1u) << "a wrap is no break";

    lookUp({});
    // The stop was recorded at sample 3072. The lookup before this one covers 2072 to 2584 and
    // still plays throughout; this one covers 2584 to 3096 and splits at offset 488.
    const auto stop = lookUp({});
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_TRUE(stop.front().transport.playing);
    EXPECT_FALSE(stop.back().transport.playing);
}

// A host may hand over a block that runs across the loop's end and tell only where it starts: the loop goes on from its
// start without a break, and a delayed block that begins past the wrap stands that far into the loop.
TEST(TransportDelayLine, ABlockThatRunsAcrossTheLoopsEndWrapsWithoutABreak)
{
    constexpr int frames = 512, delay = 1000;
    // The loop is one sample longer than three blocks, so no block ends on its end and each pass
    // wraps at a different place in a block.
    constexpr std::int64_t loopStart = 100, loopEnd = loopStart + 3 * frames + 1;
    const auto line = std::make_unique<diag::TransportDelayLine>();
    auto transport = playingAt(loopStart);
    transport.loopActive = true;
    transport.loopStart = loopStart;
    transport.loopEnd = loopEnd;

    std::vector<diag::DelayedTransport> delayed;
    for (int block = 0; block < 12; ++block) {
        delayed.push_back(line->recordAndLookup({0, transport}, frames, delay));
        transport.position += frames;
        if (transport.position >= loopEnd)
            transport.position -= loopEnd - loopStart;
    }
    // Blocks 0 and 1 still reach back before the start of playback. Block 2 is the first that lies
    // wholly in it, at 1024 - 1000 = 24.
    for (int block = 2; block < 12; ++block) {
        SCOPED_TRACE(block);
        const auto& segments = delayed[static_cast<std::size_t>(block)];
        ASSERT_EQ(segments.size(), 1u) << "a wrap is no break";
        // Block 6, for example, stands at 3072 - 1000 = 2072, which is 535 into the second pass,
        // so position 635 is expected.
        const auto intoLoop = (block * frames - delay) % (loopEnd - loopStart);
        EXPECT_EQ(segments.front().transport.position, loopStart + intoLoop);
    }
}

// A host that plays on past the loop's end, as on a loop's last pass, says so with the block after the one that runs
// across the end, whether it turns the loop off for that block or only for the next: the delayed transport goes on
// straight there, where the engine would otherwise wrap the rest of the block back to the loop's start.
TEST(TransportDelayLine, ABlockThatPlaysOnPastTheLoopsEndGoesOnStraight)
{
    constexpr int frames = 512, delay = 1000;
    constexpr std::int64_t loopStart = 100, loopEnd = loopStart + 3 * frames + 1;
    for (const bool loopOnAcrossTheEnd : {false, true}) {
        SCOPED_TRACE(loopOnAcrossTheEnd ? "the loop on in the block across its end" : "the loop off from that block");
        const auto line = std::make_unique<diag::TransportDelayLine>();
        std::int64_t position = loopStart, straightOn = -1;
        for (int block = 0; block < 12; ++block) {
            auto transport = playingAt(position);
            // The block at 1636 is the one that crosses the end at 1637. Its loop is on in the
            // second round of the test and off in the first; from 2148 on it is off in both.
            transport.loopActive = position + frames <= loopEnd || (loopOnAcrossTheEnd && position < loopEnd);
            transport.loopStart = loopStart;
            transport.loopEnd = loopEnd;
            const auto segments = line->recordAndLookup({0, transport}, frames, delay);
            position += frames;

            // Starts the count at the first delayed block that plays from its first sample, which
            // is block 2 at position 124. Until then the loop below does nothing.
            if (segments.front().transport.playing && straightOn < 0)
                straightOn = segments.front().transport.position;
            for (std::size_t i = 0; straightOn >= 0 && i < segments.size(); ++i) {
                const auto& delayed = segments[i].transport;
                const int end = i + 1 < segments.size() ? segments[i + 1].offset : frames;
                ASSERT_EQ(delayed.position, straightOn) << block;
                // A segment that still carries the loop must end at or before the loop's end,
                // since the engine would wrap whatever lies beyond.
                EXPECT_FALSE(delayed.hasLoop() && delayed.position < delayed.loopEnd &&
                             delayed.position + (end - segments[i].offset) > delayed.loopEnd)
                    << "no wrap in block " << block;
                straightOn += end - segments[i].offset;
            }
        }
        // Guards against an empty pass: the count must have started and gone more than a block
        // past the loop's end.
        EXPECT_GT(straightOn, loopEnd + frames);
    }
}

TEST(FileRunOut, PlaybackThatReachesTheEndGoesOnForTheRunOutAndOtherStopsHoldAtOnce)
{
    constexpr int frames = 100, length = 250, runOut = 150;
    using Status = StandaloneFilePlayer::Status;
    const Status atEnd{true, false, length, true};
    struct Case {
        const char* name;
        std::vector<Status> before;     ///< the blocks that lead to the file's end
        std::vector<std::int64_t> then; ///< where the engine hears playback go on while the file stands there
    };
    // In the first case the block at 200 runs through the end at 250. The run-out goes on from
    // 300, where that block stopped, and its 150 samples take two blocks of 100. In the last case
    // the block at 0 reaches no further than 100, so standing at the end is a move and not a
    // finished playback.
    const std::vector<Case> cases{
        {"played to the end", {{true, true, 0}, {true, true, 100}, {true, true, 200}}, {300, 400}},
        {"paused, then moved to the end", {{true, true, 0}, {true, false, 100}}, {}},
        {"stopped and moved to the end between two blocks", {{true, true, 0}}, {}},
    };
    for (const auto& [name, before, then] : cases) {
        FileRunOut runOutOf;
        for (const auto& status : before)
            EXPECT_EQ(runOutOf.follow(status, frames, runOut).playing, status.playing) << name;
        for (const auto position : then) {
            const auto transport = runOutOf.follow(atEnd, frames, runOut);
            EXPECT_TRUE(transport.playing && transport.recordingOver) << name;
            EXPECT_EQ(transport.position, position) << name;
        }
        // Two blocks, so that a run-out which began again after its end would be noticed. The
        // position returns to the file's length, 250, and not to where the run-out stopped.
        for (int block = 0; block < 2; ++block)
            EXPECT_EQ(runOutOf.follow(atEnd, frames, runOut),
                      (engine::TransportSnapshot{.positionValid = true, .position = length, .rewindIsJump = true}))
                << name;
    }
}

TEST(JumpDetector, AJumpStaysPendingUntilSoundComes)
{
    JumpDetector jumps;
    EXPECT_FALSE(jumps.follow(playingAt(5000), 100, false).pending);
    // 5100 is where the block at 5000 ended, so silence without a jump leaves nothing pending.
    EXPECT_FALSE(jumps.follow(playingAt(5100), 100, true).pending);
    EXPECT_TRUE(jumps.follow(playingAt(0), 100, true).backward);

    // Position 100 follows on from the jump to 0, so there is no new jump; the earlier one stays
    // pending because the block is silent.
    const auto stillSilent = jumps.follow(playingAt(100), 100, true);
    EXPECT_TRUE(stillSilent.pendingBackward && !stillSilent.jumped);
    EXPECT_FALSE(jumps.follow(playingAt(200), 100, false).pending);
}

} // namespace bt6::test
