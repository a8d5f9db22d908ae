/*
 * Runs real imports from files on disk to written sets. Jobs are queued on the runner, the message
 * loop is pumped until it is idle, and the outcome is taken and compared with the destination
 * folder, the index or the log. The tests cover grouping takes into sets, wording failures,
 * refusing damaged sets, linking room recordings and stopping midway.
 */
#include "library/importing/ImportRunner.h"

#include "core/log/Log.h"
#include "format/Qub6File.h"
#include "library/LibraryFixture.h"
#include "platform/FileReplace.h"
#include "support/LegacySets.h"
#include "support/Results.h"

#include <gmock/gmock.h>

namespace bt6::core {
namespace {

struct Importing : test::LibraryFixture {
    lib::ImportOutcome awaitOutcome()
    {
        // EXPECT is used because ASSERT cannot return from a function with a result. If the runner
        // leaves no outcome, value() throws and the test fails there.
        EXPECT_TRUE(test::pumpUntil([&] { return !runner.state().active; }));
        return runner.takeOutcome().value();
    }

    lib::ImportOutcome run(Names paths, const std::string& folder)
    {
        runner.enqueue({std::move(paths), folder});
        return awaitOutcome();
    }

    // The trailing slash makes pathOf() create the folder itself, which the runner needs to find.
    const std::string destination = pathOf("new/");
    ImportRunner runner;
};

TEST_F(Importing, AFolderBecomesOneMeasuredSetForEachSoundAndReachesTheIndex)
{
    using drums::Drum;
    // The soft and hard takes of one drum differ only in the words for force and number, so they
    // must end up in one set. "Tom 2 hard" has no partner and keeps its full name.
    for (const std::string take : {"soft", "hard"}) {
        const float force = take == "soft" ? 0.2f : 1.0f;
        addWav("kit/Kick_" + take + "_01.wav", {Drum::Kick, force});
        addWav("kit/Tom 1 " + take + ".wav", {Drum::Tom, force});
    }
    addWav("kit/Tom 2 hard.wav", {Drum::Tom});
    const auto audio = lib::WavData::fromFloat(drums::render({}, 44100), 1, 44100, 16);
    // A set in an older format has to come out as a set the index can read.
    ASSERT_TRUE(fs::replaceContent(pathOf("kit/Old Snare.qub"), test::LegacyFile({.samples = {{audio}}}).bytes));
    // Already holds the name that the kick takes would get, so the import has to write "Kick
    // 2.qub" and leave this file as it was.
    const std::string existing = drums::writeSet(pathOf("new/Kick.qub"));
    const auto before = fs::stat(existing);

    const auto client = openHub();
    runner.link(*client);
    const lib::ImportOutcome outcome = run({pathOf("kit"), drums::writeSet(pathOf("Copied.qub"))}, destination);
    // The client is local and goes before the runner, a member of the fixture, so the link must be
    // undone first.
    runner.unlink(*client);
    settle(*client);

    EXPECT_EQ(outcome.title, "");
    EXPECT_EQ(fs::stat(existing), before);
    const auto index = client->snapshot();
    // "Kick.qub" is absent because it was not imported: only sets written by the run are handed to
    // the index.
    ASSERT_EQ(namesOf(index.records()), (Names{"new/Copied.qub", "new/Kick 2.qub", "new/Old Snare.qub",
                                               "new/Tom 1.qub", "new/Tom 2 hard.qub"}));
    // Record 1 is "Kick 2.qub", with one dynamic each for the soft and the hard take.
    EXPECT_EQ(index.records()[1].dynamicsCount, 2);
    for (const lib::IndexRecord& record : index.records())
        EXPECT_TRUE(record.hasFeatures && record.articulations.size() == 1) << record.path;
}

TEST_F(Importing, WordsWhatWentWrong)
{
    using Kind = ImportFailureKind;
    const std::string good = addWav("snare.wav");
    // The second and third files have a fitting extension but hold plain text, so they fail on
    // reading and not on selection. In the last row only the parent of "missing" is created, and
    // the runner does not make the folder itself.
    for (const auto& [path, folder, kind] : {std::tuple{addText("a.txt"), destination, Kind::NothingImportable},
                                             {addText("a.wav"), destination, Kind::NoReadableAudio},
                                             {addText("a.qub"), destination, Kind::UnreadableQub},
                                             {good, pathOf("missing"), Kind::WriteFailed}}) {
        const lib::ImportOutcome outcome = run({path}, folder);
        EXPECT_EQ(outcome.title, "Cannot import samples") << path;
        EXPECT_EQ(outcome.text, importFailureText(kind)) << path;
    }
    // One good file is enough for an import: the failure is counted in the text and does not
    // replace the result.
    EXPECT_EQ(run({pathOf("a.qub"), good}, destination).text, "Imported 1 qub. 1 qub could not be imported.");

    // The set stays, unmeasured, and the reason reaches the user.
    std::filesystem::create_directories(pathOf("kept/snare.qub.physical"));
    // The folder just created occupies a name next to the set, which makes measuring fail after
    // the set was written. The set is still listed as written, and the title speaks of a finished
    // import.
    const lib::ImportOutcome unmeasured = run({good}, pathOf("kept"));
    EXPECT_EQ(unmeasured.writtenSets, Names{pathOf("kept/snare.qub")});
    EXPECT_EQ(unmeasured.title, "Import finished");
    EXPECT_EQ(unmeasured.details, Names{"snare.qub could not be measured: E8253"});
}

// Opening a set reads only its metadata; the copy would carry the flipped bit into the library unnoticed.
TEST_F(Importing, RefusesASetWhoseSampleIsDamaged)
{
    const std::string source = drums::writeSet(pathOf("Damaged.qub"));
    std::uint64_t audioAt = 0;
    {
        // The inner block closes the set before its file is replaced below.
        const auto set = test::valueOf(fmt::Qub6File::open(source));
        const auto audio = std::ranges::find(set.chunks(), fmt::ChunkType::AUDI, &fmt::ChunkRef::type);
        ASSERT_NE(audio, set.chunks().end());
        // Aims at the middle of the audio payload, so that the header and the metadata stay intact
        // and only a check of the audio itself can notice.
        audioAt = audio->payloadOffset() + audio->payload_length / 2;
    }
    fmt::Bytes bytes;
    ASSERT_TRUE(fs::readWholeFile(source, bytes));
    bytes[audioAt] ^= 0x10;
    ASSERT_TRUE(fs::replaceContent(source, bytes));

    const lib::ImportOutcome outcome = run({source}, destination);
    EXPECT_EQ(outcome.title, "Cannot import samples");
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].kind, ImportFailureKind::UnreadableQub);
    EXPECT_THAT(outcome.failures[0].error, testing::HasSubstr("fails its crc32c trailer"));
    // The folder may exist, but no part of the refused copy may be left in it.
    EXPECT_FALSE(std::filesystem::exists(destination) && !std::filesystem::is_empty(destination));
}

TEST_F(Importing, RoomRecordingsBecomeLinkedToTheirDirectTakes)
{
    using drums::Drum;
    // The direct takes get the forces 0.6, 0.8 and 1.0, and the room takes 0.3 of that: 0.18, 0.24
    // and 0.3.
    for (const int take : {1, 2, 3}) {
        const float force = 0.4f + 0.2f * static_cast<float>(take);
        addWav("kit/Snare " + std::to_string(take) + ".wav", {Drum::Snare, force});
        addWav("kit/Snare Room " + std::to_string(take) + ".wav", {Drum::Snare, force * 0.3f});
    }
    // Has no "Snare 4" beside it. Links go by name, so it must stay alone although its force is
    // close to that of the other room takes.
    addWav("kit/Snare Room 4.wav", {Drum::Snare, 0.2f});

    const lib::ImportOutcome outcome = run({pathOf("kit")}, destination);
    // Direct and room recordings share one set; the script then checks the pairs inside it.
    ASSERT_EQ(outcome.writtenSets.size(), 1u);
    const std::string command = "/usr/bin/python3 '" + test::sourcePath("tests/library/importing/verify_rooms.py") +
                                "' '" + outcome.writtenSets[0] +
                                "' 'Snare Room 1=Snare 1' 'Snare Room 2=Snare 2' 'Snare Room 3=Snare 3' "
                                "--alone 'Snare Room 4'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(log::recentText().find("'Snare Room 4' stays without a direct sample: no direct sample's name fits"),
              std::string::npos);
}

TEST_F(Importing, StopsBetweenSetsAndTakesTheNextJob)
{
    constexpr std::size_t setCount = 300;
    const std::string source = addWav("snare.wav");
    // Hard links give 300 sources without 300 copies of the audio. Each needs its own folder, as
    // they share one file name, and each becomes a set of its own.
    for (std::size_t i = 0; i < setCount; ++i)
        std::filesystem::create_hard_link(source, pathOf("many/" + std::to_string(i) + "/snare.wav"));

    runner.enqueue({{pathOf("many")}, destination});
    runner.enqueue({{source}, destination});
    // Stopping only after the first set is written makes sure that the run is cut off midway and
    // not before it began.
    ASSERT_TRUE(test::pumpUntil([&] { return runner.state().progress.imported > 0; }));
    // Counts the running job alone, without the second one in the queue.
    EXPECT_EQ(runner.state().progress.total, setCount);
    runner.stop();

    const lib::ImportOutcome outcome = awaitOutcome();
    EXPECT_TRUE(outcome.stopped);
    // As many files as reported sets: the stop leaves no partly written file behind.
    EXPECT_EQ(fs::listDirectory(destination).size(), outcome.writtenSets.size());
    // Two jobs were queued, but there is one outcome, and taking it empties the runner.
    EXPECT_FALSE(runner.takeOutcome());
    // A stop must not stick: the same runner carries out the next job in full.
    EXPECT_EQ(run({source}, destination).writtenSets.size(), 1u);
}

} // namespace
} // namespace bt6::core
