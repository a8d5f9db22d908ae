/*
 * Drives the keeper by hand: a manual clock is advanced, `poll` is given a fake session, and the
 * result is read back from disk through a second `PropertiesFile`. Tests change the session's
 * bytes or recording directly, and the next poll comes upon the change. Several delete the
 * settings file first, so that its mere existence tells whether anything was written. The later
 * tests build keepers of their own, to have several settings files or a restart within one test.
 */
#include "processor/standalone/SessionKeeper.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6 {
namespace {

// The session that the tests alter between polls. With `pairsWith` set, `state()` calls back into
// the keeper from within whichever call asked for the state, so `pairWithState` has to cope with
// being entered there.
class FakeSession final : public KeptSession {
public:
    juce::MemoryBlock state() override
    {
        juce::MemoryBlock given(bytes.data(), bytes.size());
        // As the program's instance does: each state it gives out is paired with the recording first.
        if (pairsWith != nullptr)
            pairsWith->pairWithState(given, pairedTake);
        return given;
    }
    juce::File recording() override { return take; }

    std::string bytes = "session one";
    juce::File take;
    // Null means that the states are given out without the keeper being told.
    SessionKeeper* pairsWith = nullptr;
    juce::File pairedTake;
};

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // JUCE saves after this delay from a timer of its own, in real time and not by the manual
    // clock. It needs a running message loop, which these tests don't have, so it doesn't write
    // behind their back.
    options.millisecondsBeforeSaving = 3000;
    return options;
}

/// What a program started now would find in the settings file.
struct OnDisk {
    explicit OnDisk(const juce::File& file)
    {
        // A new object reads the disk; the one that the keeper uses would also answer with values
        // that are not saved yet.
        juce::PropertiesFile settings(file, settingsOptions());
        juce::MemoryBlock block;
        // JUCE's encoding puts the size and a dot first. Text without them is refused, so a
        // missing state leaves `state` empty.
        if (block.fromBase64Encoding(settings.getValue(SessionKeeper::stateKey)))
            state = block.toString().toStdString();
        recording = settings.getValue(SessionKeeper::recordingKey).toStdString();
        others = settings.getValue("audioSetup").toStdString();
    }

    std::string state, recording, others;
};

class SessionKeeperTest : public ::testing::Test {
protected:
    // Time moves before the keeper looks, so `poll(0)` shows it the session at the present instant
    // and starts the count for a change.
    void poll(double afterMs)
    {
        clock.advanceMs(afterMs);
        keeper.poll(session);
    }

    // The order matters: the private home comes before the scratch path, and the keeper, built
    // from the settings and the clock, is destroyed before either.
    test::PrivateHome home;
    test::ManualClock clock;
    const juce::File file{juce::String(test::scratchPath("config/Brontal 6.settings"))};
    juce::PropertiesFile settings{file, settingsOptions()};
    SessionKeeper keeper{settings, clock};
    FakeSession session;
};

TEST_F(SessionKeeperTest, WritesAChangeOnceItHasSettledWithWhatElseTheFileHolds)
{
    settings.setValue("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
    session.take = juce::File(juce::String(test::scratchPath("take.wav")));
    session.take.replaceWithText("RIFF");

    // The change is first seen at 0 ms, and the next polls fall at 500, 900 and 1100 ms. The file
    // must be missing at 900 and there at 1100, so the settle ends between the two.
    poll(0);
    poll(500);
    poll(400);
    EXPECT_FALSE(file.exists()) << "written before the change had settled";
    poll(200);
    ASSERT_TRUE(file.existsAsFile());
    const OnDisk first(file);
    EXPECT_EQ(first.state, "session one");
    EXPECT_EQ(first.recording, session.take.getFullPathName().toStdString());
    EXPECT_EQ(first.others, "<DEVICESETUP deviceType=\"ALSA\"/>");
    // The keeper's write saves the whole file, `audioSetup` included, and leaves nothing for
    // JUCE's own timer.
    EXPECT_FALSE(settings.needsToBeSaved());

    // Nothing new, nothing written.
    ASSERT_TRUE(file.deleteFile());
    // 40 polls of 500 ms make 20 seconds, twice the longest time unsaved, so neither limit may
    // write a session that has not changed.
    for (int i = 0; i < 40; ++i)
        poll(500);
    EXPECT_FALSE(file.exists());

    session.bytes = "session two";
    // Having no recording is a change too: the old path must be blanked, or the second state would
    // be reopened with the first one's take.
    session.take = juce::File();
    poll(500);
    poll(1000);
    const OnDisk second(file);
    EXPECT_EQ(second.state, "session two");
    EXPECT_EQ(second.recording, "");
}

TEST_F(SessionKeeperTest, WhatKeepsChangingIsWrittenAtLeastEveryTenSeconds)
{
    session.bytes = "moving 0";
    poll(0);
    int change = 0;
    // A change every 500 ms never settles, so only the longest time unsaved can write: at change
    // 20, as 20 * 500 = 10000 ms. What is written is the newest state, not the one that started
    // the count. The limit of 40 ends the loop should no file appear.
    while (!file.exists() && change < 40) {
        session.bytes = "moving " + std::to_string(++change);
        poll(500);
    }
    EXPECT_EQ(change * 500.0, SessionKeeper::longestUnsavedMs);
    EXPECT_EQ(OnDisk(file).state, "moving 20");
}

// A settings folder that can't be written to is tried again a settle later, not on every poll once the longest time
// unsaved has passed: each try logs, and the next one is as likely to fail.
TEST_F(SessionKeeperTest, AWriteThatFailedIsTriedAgainASettleLater)
{
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE(folder.deleteRecursively());
    // A plain file in the folder's place makes the save fail whatever rights the tests run with.
    ASSERT_TRUE(folder.replaceWithText("in the way"));
    session.bytes = "blocked 0";
    poll(0);
    // 24 changes of 500 ms make 12 seconds, past the longest time unsaved, so writes are being
    // tried before the session comes to rest.
    for (int change = 1; change <= 24; ++change) {
        session.bytes = "blocked " + std::to_string(change);
        poll(500);
    }
    for (int i = 0; i < 6; ++i)
        poll(500);
    ASSERT_TRUE(folder.deleteFile());
    ASSERT_TRUE(folder.createDirectory());

    // The last failed try was at most a poll ago: the next one comes no sooner than a settle after it.
    poll(SessionKeeper::settleMs / 2);
    // With the poll above this is 1 ms short of a settle since the last blocked poll, so even a
    // try made in that poll is not due again.
    poll(SessionKeeper::settleMs / 2 - 1);
    EXPECT_FALSE(file.exists()) << "tried again on the next poll";
    poll(SessionKeeper::settleMs);
    EXPECT_EQ(OnDisk(file).state, "blocked 24");
}

TEST_F(SessionKeeperTest, AFileThatCannotBeWrittenIsToldOfOnceWhateverChangesAfter)
{
    std::vector<juce::File> told;
    keeper.tellWhenItCannotKeep([&](const juce::File& where) { told.push_back(where); });
    session.bytes = "kept";
    EXPECT_TRUE(keeper.saveNow(session));
    EXPECT_TRUE(told.empty()) << "told of a write that succeeded";

    const auto folder = file.getParentDirectory();
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.replaceWithText("in the way"));
    for (int change = 1; change <= 6; ++change) {
        session.bytes = "lost " + std::to_string(change);
        poll(SessionKeeper::settleMs * 2);
    }
    session.bytes = "lost at the end";
    // A request still returns its failure to the caller; it is the listener that gets one call
    // over polls and requests together.
    EXPECT_FALSE(keeper.saveNow(session));
    ASSERT_EQ(told.size(), 1U) << "the user is told once, not at every change";
    // The listener is given the settings file itself, not the folder that blocks it.
    EXPECT_EQ(told.front(), file);
}

TEST_F(SessionKeeperTest, ASaveOnRequestWritesAtOnceAndOnlyWhatIsNew)
{
    ASSERT_TRUE(keeper.saveNow(session));
    EXPECT_EQ(OnDisk(file).state, "session one");

    ASSERT_TRUE(file.deleteFile());
    // Success without a file on disk: the keeper compares with what it last wrote and doesn't look
    // whether the file is still there.
    ASSERT_TRUE(keeper.saveNow(session));
    poll(5000);
    EXPECT_FALSE(file.exists());
}

// JUCE's window stores the instance's state itself as it closes, which may be within a second of loading another
// recording, before the keeper has written it: that state is reopened with its own recording or with none.
TEST(SessionKeeper, AStateThatTheWindowStoresOnClosingIsNeverPairedWithAnotherRecording)
{
    test::PrivateHome home;
    test::ManualClock clock;
    const auto takeOf = [](const char* name) {
        juce::File take(juce::String(test::scratchPath(name)));
        EXPECT_TRUE(take.replaceWithText("RIFF"));
        return take;
    };
    const auto first = takeOf("first.wav"), second = takeOf("second.wav");
    struct Case {
        const char* settingsName;
        bool instanceTellsTheKeeper;
        bool windowStoresTheState; ///< else the settings are written in between, as their own timer may
        juce::File reopened;
    } const cases[] = {
        {"the window stores a state of its own.settings", false, true, juce::File()},
        {"the instance tells the keeper what it gives the window.settings", true, true, second},
        {"the settings are written before the window stores the state.settings", true, false, second},
    };
    for (const auto& [settingsName, instanceTellsTheKeeper, windowStoresTheState, reopened] : cases) {
        SCOPED_TRACE(settingsName);
        const juce::File file(juce::String(test::scratchPath(settingsName)));
        juce::PropertiesFile settings(file, settingsOptions());
        SessionKeeper keeper(settings, clock);
        FakeSession session;
        session.take = first;
        ASSERT_TRUE(keeper.saveNow(session));

        session.bytes = "the second recording's session";
        session.take = second;
        clock.advanceMs(500);
        // 500 ms is short of a settle, so the keeper has seen the second session while the
        // settings still hold the first one's state and recording.
        keeper.poll(session);
        const auto given = session.state();
        if (instanceTellsTheKeeper)
            keeper.pairWithState(given, session.take);
        if (windowStoresTheState)
            settings.setValue(SessionKeeper::stateKey, given.toBase64Encoding());
        ASSERT_TRUE(settings.saveIfNeeded());

        juce::PropertiesFile next(file, settingsOptions());
        // A keeper on a freshly read file stands for the next start. In the first case the file
        // holds the second state beside `first.wav`, so nothing may be reopened; in the others
        // `pairWithState` has brought in the second recording.
        EXPECT_EQ(SessionKeeper(next, clock).recordingToReopen().getFullPathName(), reopened.getFullPathName());

        // A file from before the tag holds the pair that one write gave it.
        next.removeValue(SessionKeeper::tagKey);
        // Without a tag the stored path is taken as it stands, so the first case now gives
        // `first.wav`, which the tag had ruled out.
        EXPECT_EQ(SessionKeeper(next, clock).recordingToReopen().getFullPathName(),
                  settings.getValue(SessionKeeper::recordingKey));
    }
}

TEST(SessionKeeper, AnInstanceThatPairsEachStateItGivesOutHasTheSameSessionWritten)
{
    test::PrivateHome home;
    test::ManualClock clock;
    const juce::File take(juce::String(test::scratchPath("take.wav"))), other(juce::String(test::scratchPath("o.wav")));
    ASSERT_TRUE(take.replaceWithText("RIFF"));
    // Runs one fixed sequence on a settings file of its own and returns the text of that file, to
    // be compared whole. The clock runs on between calls, as only differences in time count.
    const auto keptBy = [&](const char* settingsName, bool pairs, const juce::File& pairedTake) {
        const juce::File file(juce::String(test::scratchPath(settingsName)));
        juce::PropertiesFile settings(file, settingsOptions());
        SessionKeeper keeper(settings, clock);
        FakeSession session;
        session.take = take;
        session.pairsWith = pairs ? &keeper : nullptr;
        session.pairedTake = pairedTake;
        // In the plain run "first" is replaced after 600 ms, before it settles, "second" stands
        // for 1200 ms and is written by a poll, and "third" is left to `saveNow`.
        for (const auto* bytes : {"first", "second", "second", "second", "third"}) {
            session.bytes = bytes;
            clock.advanceMs(600);
            keeper.poll(session);
        }
        EXPECT_TRUE(keeper.saveNow(session));
        return file.loadFileAsString();
    };
    const auto plain = keptBy("plain.settings", false, {});
    // Makes sure that the comparisons below are not between files that all lack the tag.
    EXPECT_TRUE(plain.contains("recordingTag")) << plain;
    EXPECT_EQ(keptBy("paired.settings", true, take), plain);
    EXPECT_EQ(keptBy("paired elsewhere.settings", true, other), plain) << "a pair with another recording is not taken";
}

TEST(SessionKeeper, ASessionThatTheFileHoldsIsNotWrittenAgainAndItsRecordingIsAskedForEvenOnceGone)
{
    test::PrivateHome home;
    test::ManualClock clock;
    const juce::File file(juce::String(test::scratchPath("Brontal 6.settings")));
    const juce::File take(juce::String(test::scratchPath("take.wav")));
    ASSERT_TRUE(take.replaceWithText("RIFF"));
    FakeSession session;
    {
        juce::PropertiesFile settings(file, settingsOptions());
        session.take = take;
        // Keeper and settings are gone at the end of this block, so the pair made below knows only
        // what the disk holds.
        SessionKeeper(settings, clock).saveNow(session);
    }
    const auto written = file.getLastModificationTime();

    juce::PropertiesFile settings(file, settingsOptions());
    SessionKeeper keeper(settings, clock);
    EXPECT_EQ(keeper.recordingToReopen(), take);
    // Deleted after the new keeper has read it: ten seconds of polls with the same session must
    // not bring it back.
    ASSERT_TRUE(file.deleteFile());
    for (int i = 0; i < 10; ++i) {
        clock.advanceMs(1000);
        keeper.poll(session);
    }
    EXPECT_FALSE(file.exists()) << written.toString(true, true);

    // The program says that it is gone, and keeps it for when it is back.
    ASSERT_TRUE(take.deleteFile());
    EXPECT_EQ(keeper.recordingToReopen(), take);
    // A bare name is no absolute path, so no recording is asked for. The same keeper gives the new
    // answer, so it reads the settings at each call.
    settings.setValue(SessionKeeper::recordingKey, "take.wav");
    EXPECT_EQ(keeper.recordingToReopen(), juce::File());
}

} // namespace
} // namespace bt6
