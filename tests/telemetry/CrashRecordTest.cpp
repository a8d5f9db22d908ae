#include "telemetry/records/CrashRecord.h"
#include "telemetry/records/Minidump.h"

#include "telemetry/CrashFixtures.h"

#include <gtest/gtest.h>

namespace bt6::telem {

TEST(CrashRecords, MatchOnPidThenLaunchThenTime)
{
    constexpr std::int64_t start = 1'000'000'000;
    struct Case {
        RecordIdentity record, session;
        int grade;
    } const cases[] = {
        {{1234, 0, start}, {1234, 0, start}, PidMatch},
        {{1234, start + 10, start}, {1234, start + 2011, start}, NoMatch},
        {{1234, start, start}, {1235, start, start}, NoMatch},
        {{0, start + 100, start}, {0, start, start}, LaunchMatch},
        {{0, 0, start - 2000}, {0, 0, start}, TimeMatch},
        {{0, 0, start - 2001}, {0, 0, start}, NoMatch},
        {{0, start + 2001, 0}, {0, 0, start}, NoMatch},
        {{0, 0, start}, {0, 0, 0}, NoMatch},
    };
    for (const auto& [record, session, grade] : cases)
        EXPECT_EQ(matchRecordToSession(record, session), grade) << record.pid << " " << record.launchMs;
}

TEST(CrashRecords, KeysAndNames)
{
    EXPECT_EQ(recordKey("Report.wer", 0), "Report.wer|0|0");
    EXPECT_EQ(recordKey("x.dmp", 5), "x.dmp|0|5");
    EXPECT_STREQ(recordKindName(HostMinidump), "host-minidump");
    EXPECT_STREQ(recordKindName(9), "none");
}

TEST(CrashRecords, ReportTimesAreExactlyOneForm)
{
    // 2024-01-15 09:23:45.123 UTC.
    EXPECT_EQ(parseReportTime("2024-01-15 10:23:45.1234 +0100"), 1705310625123);
    EXPECT_EQ(parseReportTime("2024-01-15 10:23:45 -0030 trailing"), 1705316025000);
    for (const auto* text : {"2024-01-15 10:23:45.1234", "2024-13-15 10:23:45 +0000", "2024-1-15 10:23:45 +0000",
                             "2024-01-15 24:00:00 +0000", "2024-01-15 10:23:45 0100"})
        EXPECT_EQ(parseReportTime(text), 0) << text;
}

TEST(CrashRecords, ProcessFactsFromReportTexts)
{
    // Process 0x1A2B, launched at the file time 0x01DA47B1C0FFEE00 (little-endian in the last groups).
    const auto [pid, launch] = readAppSessionGuid("x\nAppSessionGuid=00001a2b-0000-0000-00ee-ffc0b147da01\n");
    EXPECT_EQ(pid, 0x1A2B);
    EXPECT_EQ(launch, static_cast<std::int64_t>((0x01DA47B1C0FFEE00ULL - 116444736000000000ULL) / 10000));
    EXPECT_EQ(readAppSessionGuid("AppSessionGuid=00001a2b-0000-0000-00ee-ffc0b147da0").first, 0);
    EXPECT_EQ(readAppSessionGuid("AppSessionGuid=0000xa2b-0000-0000-00ee-ffc0b147da01").first, 0);

    EXPECT_EQ(readProcessLinePid("Path: x\nProcess:  Host [4321]\nOther [9]"), 4321);
    EXPECT_EQ(readProcessLinePid("Process: Host [43a1]"), 0);
    EXPECT_EQ(readProcessLinePid("Process: Host [123456789012]"), 0);
}

TEST(Minidumps, SummariseTimeExceptionModulesAndProcess)
{
    const auto dump = test::makeMinidump(
        {.modules = {"C:\\Host\\host.exe", "C:\\VST3\\Brontal 6.vst3"}, .processId = 77, .processCreateSeconds = 50});
    const auto summary = readMinidumpSummary(dump);
    ASSERT_TRUE(summary.ok);
    EXPECT_EQ(summary.timeStamp, 1'797'466'000u);
    EXPECT_TRUE(summary.hasException);
    EXPECT_EQ(summary.exceptionCode, 0xC0000005u);
    EXPECT_EQ(summary.modules, (std::vector<std::string>{"C:\\Host\\host.exe", "C:\\VST3\\Brontal 6.vst3"}));
    EXPECT_EQ(summary.processId, 77u);
    EXPECT_EQ(summary.processCreateTime, 50u);
    EXPECT_TRUE(listsProductModule(summary));
}

TEST(Minidumps, DamageGivesNoSummary)
{
    auto dump = test::makeMinidump({});
    EXPECT_FALSE(readMinidumpSummary(dump.substr(0, 40)).ok);
    EXPECT_FALSE(readMinidumpSummary("MDM").ok);

    // The module list claims one module more than it may hold.
    auto tooMany = dump;
    const std::uint32_t moduleList = 32 + 12 * 3;
    for (int i = 0; i < 4; ++i)
        tooMany[moduleList + static_cast<std::size_t>(i)] = static_cast<char>((8193 >> (8 * i)) & 0xFF);
    EXPECT_FALSE(readMinidumpSummary(tooMany).ok);

    const auto withoutMisc = readMinidumpSummary(test::makeMinidump({.withException = false}));
    EXPECT_TRUE(withoutMisc.ok);
    EXPECT_EQ(withoutMisc.processId, 0u);
}

TEST(Multipart, TakesTheNamedMinidumpAndTheShortFields)
{
    const auto first = test::makeMinidump({.timeStampSeconds = 1}), second = test::makeMinidump({.timeStampSeconds = 2});
    const auto named = extractMinidump(test::multipartBody(
        {{"ProductName", "Host"}, {"user", "carol's notes"}, {"long", std::string(4097, 'x')}},
        {{"other", first}, {"upload_file_minidump", second}}));
    ASSERT_TRUE(named.ok);
    EXPECT_EQ(named.minidump, second);
    EXPECT_EQ(named.fields,
              (FormFields{{"ProductName", "Host"}, {"user", "carol's notes"}}));
    EXPECT_EQ(maskTextsOf(named.fields), std::vector<std::string>{"carol's notes"});

    const auto kept = extractMinidump(test::multipartBody({}, {{"upload_file_minidump", first}, {"other", second}}));
    EXPECT_EQ(kept.minidump, first);

    EXPECT_FALSE(extractMinidump("--short\n").ok);
    EXPECT_FALSE(extractMinidump("no boundary at all\n").ok);
}

TEST(Multipart, BlameTextsComeFromThePluginFields)
{
    const FormFields fields = {{"plugin.name", "  Brontal 6\n"}, {"plugin.module", "C:\\VST3\\Brontal 6.vst3"},
                               {"plugin.name", "second"}};
    const auto blame = readBlameTexts(fields);
    EXPECT_EQ(blame[0], "Brontal 6.vst3");
    EXPECT_EQ(blame[1], "");
    EXPECT_EQ(blame[2], "Brontal 6");
    EXPECT_EQ(blame[3], "");
}

} // namespace bt6::telem
