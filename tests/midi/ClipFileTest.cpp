/*
 * Writes clips to disk and has a Python script print them back, so the expected lines come from a
 * parser other than the writer's own code. Each test starts from kitRequest(), changes a few
 * fields and compares one line for the header and one per track. Requests count in samples, the
 * printed events in ticks, 480 to the quarter.
 */
#include "midi/clip/ClipFile.h"

#include "platform/FileReplace.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <fstream>

namespace bt6::midi {
namespace {

using namespace testing;

/// The header and the tracks as an independent reader sees them.
std::vector<std::string> readWithMido(const ClipRequest& request)
{
    const auto clip = test::scratchPath("clip.mid"), listing = test::scratchPath("clip.txt");
    EXPECT_TRUE(fs::replaceContent(clip, writeClipFile(request)));
    const auto script = test::sourcePath("tests/midi/print_clip.py");
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + clip + "' > '" + listing + "'").c_str()), 0);

    std::vector<std::string> lines;
    std::ifstream text(listing);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The kick has no length of its own, the hat has an articulation beside its measured value, and
// the crash has velocity 0. That must be written as 1, because a MIDI note-on with velocity 0
// means note-off.
ClipRequest kitRequest()
{
    ClipRequest request;
    request.sampleRate = 48000;
    request.conductorName = "Brontal 6";
    request.notes[core::Lane::Kick] = {{48000, 0.5f}};
    request.notes[core::Lane::Hat] = {{48000, 1.0f, 0.1f, 5000, 1}};
    request.notes[core::Lane::Crash] = {{288000, 0.0f, kNotMeasured, 32000}};
    return request;
}

} // namespace

TEST(ClipFile, TheCrashsClipHoldsTheCrashOnTheHostsTempoMap)
{
    auto request = kitRequest();
    request.lane = core::Lane::Crash;
    // The crash lies 96000 samples after the change to 90 bpm: two seconds or three quarters, so
    // quarter 11 and tick 5280. The 60 bpm point one sample before the change rounds to the same
    // tick, 3840, and must leave no event.
    request.timeMap = HostTimeMap::build(48000, {{0, 0, 120}, {96000, 4, 120}, {191999, 7.9999, 60}, {192000, 8, 90}},
                                         {{0, 4, 4}, {8, 6, 8}}, 0);
    EXPECT_THAT(readWithMido(request),
                ElementsAre("format 1 ticks 480",
                            "0 track_name Brontal 6, 0 time_signature 4 4, 0 set_tempo 500000, "
                            "3840 time_signature 6 8, 3840 set_tempo 666667, 3840 end_of_track",
                            "0 track_name CRASH, 5280 note_on 9 49 1, 5760 note_off 9 49 0, 5760 end_of_track"));
}

TEST(ClipFile, AKitIsOneTrackOrSix)
{
    auto request = kitRequest();
    request.allLanes = true;
    request.velocityOffset[core::Lane::Kick] = 10.4f;
    // The kick's 0.5 of 127 is 63.5, which the offset of 10.4 brings to 74. Without a length it
    // lasts 20 ms, 19 ticks at 120 bpm.
    EXPECT_THAT(readWithMido(request),
                ElementsAre(_, _, "0 track_name KICK, 960 note_on 9 36 74, 979 note_off 9 36 0, 979 end_of_track",
                            "0 track_name SNARE, 0 end_of_track", HasSubstr("HI-HAT"), HasSubstr("TOMS"),
                            HasSubstr("RIDE"), HasSubstr("CRASH")));

    request.oneTrack = true;
    EXPECT_THAT(readWithMido(request),
                ElementsAre(_, _,
                            "0 track_name Brontal 6 Kit, 960 note_on 9 36 74, 960 control_change 9 4 80, "
                            "960 note_on 9 44 127, 979 note_off 9 36 0, 1060 note_off 9 44 0, 5760 note_on 9 49 1, "
                            "6400 note_off 9 49 0, 6400 end_of_track"));
}

TEST(ClipFile, UnusableValuesStillMakeAValidFile)
{
    auto request = kitRequest();
    request.lane = 6;
    request.bpm = 10;
    request.numerator = 5;
    request.denominator = 6;
    request.noteMap.lanes[core::Lane::Kick] = {128 + 36, 17};
    // The tempo of 10 is written as 20 bpm, where this length of about a second is a third of a
    // quarter, 160 ticks. The start before zero moves to tick 0 and the NAN velocity becomes 1.
    request.notes[core::Lane::Kick] = {{-100, NAN, kNotMeasured, 48100}};
    EXPECT_THAT(readWithMido(request),
                ElementsAre(_, "0 track_name Brontal 6, 0 time_signature 4 4, 0 set_tempo 3000000, 0 end_of_track",
                            "0 track_name KICK, 0 note_on 0 36 1, 160 note_off 0 36 0, 160 end_of_track"));
}

} // namespace bt6::midi
