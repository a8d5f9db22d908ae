/*
 * Covers the search for crash records left on disk by hosts, by Windows Error Reporting and by the
 * crash SDK. The searches take folders and a time window, compare each candidate with the host's
 * name or the process, and fill in a record only when one fits. The tests build small folder trees
 * with fixed file times around a single crash time, so that moving the window by a millisecond
 * decides the result.
 */
#include "telemetry/records/RecordSources.h"

#include "telemetry/CrashFixtures.h"
#include "telemetry/FileStamp.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

constexpr std::int64_t crashMs = 1'797'466'219'000;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

} // namespace

TEST(RecordSources, HostFoldersFollowTheHostsName)
{
    const CrashFolders folders{home().getChildFile("local"), home().getChildFile("roaming"), home().getChildFile("docs"), {}};
    const auto cubase = hostDumpFolders(folders, "Cubase14");
    ASSERT_EQ(cubase.size(), 1);
    // The folder is derived from the host's name alone; the test does not create it.
    EXPECT_EQ(cubase[0], home().getChildFile("docs/Steinberg/CrashDumps"));

    // The Crash subfolder is created before the call, and both it and its parent are then
    // returned, the parent first.
    home().getChildFile("roaming/MAGIX/Samplitude/Crash").createDirectory();
    const auto sam = hostDumpFolders(folders, "SamX");
    ASSERT_EQ(sam.size(), 2);
    EXPECT_EQ(sam[0], home().getChildFile("roaming/MAGIX/Samplitude"));
    EXPECT_EQ(sam[1], home().getChildFile("roaming/MAGIX/Samplitude/Crash"));
    EXPECT_TRUE(hostDumpFolders(folders, "Reaper").isEmpty());
}

TEST(RecordSources, AnErrorReportOfTheHostWithItsSmallestDump)
{
    const CrashFolders folders{home().getChildFile("local"), {}, {}, "relative/ProgramData"};
    const auto roots = werReportRoots(folders);
    ASSERT_EQ(roots.size(), 2);
    const auto folder = roots[0].getChildFile("AppCrash_Host.exe_abc_1");
    test::writeFile(folder.getChildFile("Report.wer"), "AppPath=C:\\Hosts\\Host.exe\nloaded brontal6\n", crashMs);
    test::writeFile(folder.getChildFile("big.mdmp"), std::string(100, 'b'), crashMs);
    test::writeFile(folder.getChildFile("small.dmp"), std::string(10, 's'), crashMs);
    // Stamped last, because adding files to the folder can change its modification time.
    touchFile(folder, crashMs);
    // This report lies in the same time window but names another program, so only the host's name
    // keeps it out.
    test::writeFile(roots[0].getChildFile("AppCrash_Other.exe_abc_1/Report.wer"), "AppPath=C:\\Other.exe\n", crashMs);

    juce::String text, name, dump;
    std::int64_t time = 0;
    ASSERT_TRUE(findWerReports(roots, "Host.exe", crashMs - 1000, crashMs + 1000, text, name, time, dump, {}));
    EXPECT_EQ(name, "Report.wer");
    EXPECT_EQ(time, crashMs);
    // Of the two dumps the 100-byte .mdmp file is the one returned.
    EXPECT_EQ(juce::File(dump).getFileName(), "big.mdmp");
    // The window starts one millisecond after the report. The next call has a fitting window, but
    // its callback turns every candidate down.
    EXPECT_FALSE(findWerReports(roots, "Host.exe", crashMs + 1, crashMs + 1000, text, name, time, dump, {}));
    EXPECT_FALSE(findWerReports(roots, "Host.exe", crashMs - 1000, crashMs + 1000, text, name, time, dump,
                                [](const juce::File&, const juce::String&) { return false; }));
}

TEST(RecordSources, AppCrashFoldersCompareSixteenUnitsOfTheName)
{
    EXPECT_TRUE(isAppCrashFolderName("AppCrash_host.exe_1", "Host.exe"));
    // Case does not matter, but an underscore must follow the program's name.
    EXPECT_FALSE(isAppCrashFolderName("AppCrash_Host.exe", "Host.exe"));
    const juce::String longName = "AVeryLongHostName.exe";
    // Sixteen units of the long name end at "AVeryLongHostNam". A name cut like this is not proof
    // enough, so the report's text must also give the full name, as the two checks below show.
    EXPECT_TRUE(isAppCrashFolderName("AppCrash_AVeryLongHostNam_1", longName));
    EXPECT_FALSE(werReportMatchesHost("AppCrash_AVeryLongHostNam_1", "nothing", longName));
    EXPECT_TRUE(werReportMatchesHost("AppCrash_AVeryLongHostNam_1", "NsAppName=avERYlONGhOSTnAME.EXE\r\n", longName));
    EXPECT_EQ(reportValue("Key=1\nKeyed=2\nKey=3", "Keyed"), "2");
}

TEST(RecordSources, TheCrashDatabaseOffersCompletedDumpsThatWereNotUploaded)
{
    const auto database = home().getChildFile("SentryDB");
    const auto dump = test::makeMinidump({.timeStampSeconds = static_cast<std::uint32_t>(crashMs / 1000), .processId = 9});
    for (const char* name : {"done.dmp", "uploaded.dmp", "pending.dmp"})
        test::writeFile(database.getChildFile("reports").getChildFile(name), dump, crashMs);
    // The second value is the state, 2 for completed and 1 for pending, and the third tells
    // whether the dump was uploaded. Only done.dmp is both completed and not uploaded.
    test::writeFile(
        database.getChildFile("metadata"),
        test::crashDatabaseMetadata({{"done.dmp", 2, false}, {"uploaded.dmp", 2, true}, {"pending.dmp", 1, false}}),
        crashMs);

    FoundRecord record;
    ASSERT_TRUE(findSdkReports(database, crashMs - 1, crashMs + 1, {}, record, {9, 0, crashMs - 60000}));
    EXPECT_EQ(record.kind, StandaloneSdkMinidump);
    EXPECT_EQ(record.file, "done.dmp");
    EXPECT_EQ(record.key, recordKey("done.dmp", crashMs));
    // With its key in the sent list the dump is no longer offered. The window check below takes no
    // such list, so it still finds the dump, but only for process 9.
    EXPECT_FALSE(findSdkReports(database, crashMs - 1, crashMs + 1, record.key + "\n", record, {9, 0, crashMs - 60000}));
    EXPECT_TRUE(hasSdkDumpInWindow(database, crashMs - 1, crashMs + 1, {9, 0, crashMs - 60000}));
    EXPECT_FALSE(hasSdkDumpInWindow(database, crashMs - 1, crashMs + 1, {8, 0, crashMs - 60000}));

    auto version2 = test::crashDatabaseMetadata({{"done.dmp", 2, false}});
    // Changing this one byte makes the reader return no entries at all, rather than those it could
    // still read.
    version2[4] = 2;
    EXPECT_TRUE(readSdkMetadata(version2).empty());
}

} // namespace bt6::telem
