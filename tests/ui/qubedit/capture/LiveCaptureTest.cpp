/*
 * Plays rendered snare tracks into a LiveCapture and compares the hits that it hands to the add
 * callback with the onsets the track itself reports. Playback stands in for the ring: its hooks
 * append the next stretch of audio and log every arming, while step pairs a tick with finishScan
 * so that results don't depend on thread timing. The two recording tests follow one order: start,
 * step until the audio is used up, stop, then step until the capture is no longer active. Two
 * shorter tests cover a refused start and destruction while listening, and the last checks the
 * ListeningBox texts and its cancel button.
 */
#include "ui/qubedit/capture/ListeningBox.h"
#include "ui/qubedit/capture/LiveCapture.h"

#include "ui/qubedit/logic/QubEditViewModel.h"

#include "drums/Track.h"
#include "support/gui/Controls.h"

#include <gmock/gmock.h>

using namespace bt6;
using namespace bt6::ui::qubedit;
using testing::ElementsAre;

namespace {

constexpr double rate = 48000.0;
constexpr std::size_t tickFrames = 9600; // 200 ms

/// Plays a recording into the capture 200 ms at a time, as the processor's ring would.
struct Playback {
    std::vector<float> audio;
    std::size_t chunk = tickFrames;
    // Frames handed over so far. The tests use it both to end their feeding loops and to work out
    // where the capture's buffer lies in the recording.
    std::size_t played = 0;
    std::vector<bool> armed;

    // The hooks hold a pointer to this Playback, so it must stay in place and outlive the capture,
    // whose destructor may still call arm.
    LiveCapture::Hooks hooks()
    {
        return {.arm = [this](bool on) { armed.push_back(on); },
                .drain =
                    [this](std::vector<float>& out) {
                        // The last stretch is cut to what is left, and after that the count is 0,
                        // so ticks past the end of the recording append nothing.
                        const std::size_t count = std::min(chunk, audio.size() - played);
                        out.insert(out.end(), audio.begin() + static_cast<std::ptrdiff_t>(played),
                                   audio.begin() + static_cast<std::ptrdiff_t>(played + count));
                        played += count;
                    }};
    }
};

/// One tick whose scan has finished before the next.
std::int32_t step(LiveCapture& capture, const LiveCapture::AddHits& add)
{
    // The count is taken before finishScan, so it leaves out whatever that scan goes on to find.
    const std::int32_t added = capture.tick(add);
    capture.finishScan();
    return added;
}

drums::Track snares(int count, double interval, double seconds = 0.0)
{
    return drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare, .force = 0.6f}, count, interval), rate,
                              seconds);
}

} // namespace

TEST(LiveCapture, NeedsBothHooks)
{
    LiveCapture capture;
    // With drain left empty, start must refuse, and a later tick with an empty callback must be
    // harmless and add nothing.
    EXPECT_FALSE(capture.start({.arm = [](bool) {}}, rate));
    EXPECT_FALSE(capture.active());
    EXPECT_EQ(capture.tick({}), 0);
}

TEST(LiveCapture, TakesEveryPlayedHitOnceAndDisarmsWhenStopped)
{
    const drums::Track track = snares(6, 0.7, 4.5);
    Playback playback{track.mix};
    ui::qubedit::logic::QubEditViewModel view;
    view.startNew();
    std::vector<std::int64_t> starts;
    // Notes the hits inside the window from..to, where a negative to means no upper limit, before
    // the view adds them. The noted starts are positions in the buffer. They can be compared
    // directly with the track's onsets as long as nothing has been dropped from the front of this
    // short recording.
    const LiveCapture::AddHits add = [&](std::span<const float> mono, std::int32_t sampleRate,
                                         std::span<const ui::qubedit::logic::FoundHit> hits, std::int64_t from,
                                         std::int64_t to, std::int64_t& lastHitEnd) {
        for (const auto& hit : hits)
            if (hit.start >= from && (to < 0 || hit.end <= to))
                starts.push_back(hit.start);
        return view.addFoundHits(mono, sampleRate, hits, "Kit", from, to, lastHitEnd, {});
    };

    LiveCapture capture;
    ASSERT_TRUE(capture.start(playback.hooks(), rate));
    EXPECT_THAT(playback.armed, ElementsAre(true));
    // Four ticks of 200 ms make 0.8 s, still short of the first second.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(step(capture, add), 0) << "nothing before a second has been captured";
    while (playback.played < playback.audio.size())
        step(capture, add);
    capture.stop();
    EXPECT_THAT(playback.armed, ElementsAre(true, false));
    // Stopping disarms at once, but the capture stays active until further ticks have dealt with
    // what it already holds.
    while (capture.active())
        step(capture, add);

    const std::vector<std::int64_t> onsets = track.onsets();
    ASSERT_EQ(starts.size(), onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        // A start may lie up to 47 frames before its onset, just under 1 ms at 48 kHz, but not
        // after it.
        EXPECT_LE(starts[i], onsets[i]);
        EXPECT_GT(starts[i], onsets[i] - 48) << i;
    }
    // The numbering must run on although the hits arrive over several calls that all pass the same
    // base name.
    std::vector<std::string> names;
    for (const auto& sample : view.model.samples)
        names.push_back(sample.name);
    EXPECT_THAT(names, ElementsAre("Kit 1", "Kit 2", "Kit 3", "Kit 4", "Kit 5", "Kit 6"));
    EXPECT_TRUE(capture.buffer().empty());
}

TEST(LiveCapture, KeepsAtMostAMinuteAndAHalfOfSlackAndTakesLateHitsOnce)
{
    const drums::Track track = snares(45, 2.0, 90.0);
    Playback playback{track.mix, static_cast<std::size_t>(3 * rate)}; // long ticks keep the test short
    std::vector<std::int64_t> taken;                                  // in frames of the whole recording
    std::size_t mostBuffered = 0;
    LiveCapture capture;
    const LiveCapture::AddHits add = [&](std::span<const float> mono, std::int32_t,
                                         std::span<const ui::qubedit::logic::FoundHit> hits, std::int64_t from,
                                         std::int64_t to, std::int64_t& lastHitEnd) {
        // The buffer ends at the last drained frame, so its first frame lies at played minus its
        // length. With 70 s played and 62 s buffered, a hit at 1 s in the buffer is at 9 s in the
        // recording.
        const auto front = static_cast<std::int64_t>(playback.played - mono.size());
        std::int32_t count = 0;
        for (const auto& hit : hits)
            if (hit.start >= from && (to < 0 || hit.end <= to)) {
                taken.push_back(front + hit.start);
                // Tells the capture how far hits have been taken. Taking the maximum keeps the
                // mark from moving back.
                lastHitEnd = std::max(lastHitEnd, hit.end);
                ++count;
            }
        return count;
    };
    ASSERT_TRUE(capture.start(playback.hooks(), rate));
    while (playback.played < playback.audio.size()) {
        step(capture, add);
        mostBuffered = std::max(mostBuffered, capture.buffer().size());
        // The mark counts from the front of the buffer, so it has to move back whenever frames are
        // dropped there, or it would point past the end.
        EXPECT_LE(capture.lastHitEnd(), static_cast<std::int64_t>(capture.buffer().size()));
    }
    capture.stop();
    while (capture.active())
        step(capture, add);

    // Of 90 s played, the buffer must at some point hold more than 60 s and never more than 65 s,
    // which shows that old audio is dropped from the front.
    EXPECT_LE(mostBuffered, static_cast<std::size_t>(65 * rate));
    EXPECT_GT(mostBuffered, static_cast<std::size_t>(60 * rate));
    const std::vector<std::int64_t> onsets = track.onsets();
    // Equal counts, with the positions checked below to within 10 ms, mean that no hit was lost or
    // taken twice while the front moved.
    ASSERT_EQ(taken.size(), onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(static_cast<double>(taken[i]), static_cast<double>(onsets[i]), 0.01 * rate) << i;
}

TEST(LiveCapture, GoingAwayWhileListeningDisarmsTheCapture)
{
    const drums::Track track = snares(2, 0.5, 2.0);
    Playback playback{track.mix};
    {
        // The inner block destroys the capture without a stop, so the second arming entry has to
        // come from its destructor. The six ticks hand over 1.2 s and don't wait for a scan.
        LiveCapture capture;
        ASSERT_TRUE(capture.start(playback.hooks(), rate));
        for (int i = 0; i < 6; ++i)
            capture.tick({}); // a scan may still be running
    }
    EXPECT_THAT(playback.armed, ElementsAre(true, false));
}

namespace bt6::ui::qubedit {

TEST(ListeningBox, CountsWhatWasCapturedAndCancels)
{
    ListeningBox box;
    EXPECT_EQ(box.message(), ListeningBox::initialMessage);
    EXPECT_GE(box.getWidth(), 340);
    EXPECT_EQ(box.getHeight(), 122);
    // The bracketed part gives the newest additions and is left out when there are none.
    EXPECT_EQ(ListeningBox::progressText(12, 3), "12 captured so far  (+3)");
    EXPECT_EQ(ListeningBox::progressText(12, 0), "12 captured so far");
    int cancels = 0;
    box.onCancel = [&] { ++cancels; };
    box.resized();
    test::click(test::control(box, "Cancel"));
    EXPECT_EQ(cancels, 1);
}

} // namespace bt6::ui::qubedit
