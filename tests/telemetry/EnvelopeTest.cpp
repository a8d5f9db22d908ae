#include "telemetry/envelope/Envelope.h"

#include "telemetry/CrashFixtures.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

std::string text(const juce::MemoryBlock& block)
{
    return block.toString().toStdString();
}

juce::var smallEvent()
{
    auto* event = new juce::DynamicObject();
    event->setProperty("event_id", "0123456789abcdef0123456789abcdef");
    event->setProperty("message", juce::String::fromUTF8("line\nbreak \xC3\xA9"));
    return juce::var(event);
}

juce::File tempFile(const char* name)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
}

} // namespace

TEST(Envelope, IsAHeaderTheEventAndEachAttachmentWithItsLength)
{
    Attachments attachments;
    attachments.add({"a.txt", juce::MemoryBlock("ab\ncd", 5), "event.attachment", "text/plain"});
    attachments.add({"empty.txt", {}, "event.attachment", "text/plain"});
    const auto envelope = writeEnvelope("0123456789abcdef0123456789abcdef", "2026-12-17T00:10:19.000Z",
                                        smallEvent(), attachments);
    const std::string expected =
        R"({"event_id": "0123456789abcdef0123456789abcdef", "sent_at": "2026-12-17T00:10:19.000Z"})" "\n"
        R"({"type":"event"})" "\n"
        R"({"event_id": "0123456789abcdef0123456789abcdef", "message": "line\nbreak )" "\xC3\xA9" R"("})" "\n"
        R"({"type": "attachment", "length": 5, "filename": "a.txt", "attachment_type": "event.attachment", "content_type": "text/plain"})" "\n"
        "ab\ncd\n"
        R"({"type": "attachment", "length": 0, "filename": "empty.txt", "attachment_type": "event.attachment", "content_type": "text/plain"})" "\n"
        "\n";
    EXPECT_EQ(std::string(static_cast<const char*>(envelope.getData()), envelope.getSize()), expected);

    const auto bare = text(writeEnvelope("id", "t", smallEvent(), {}));
    EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 3);
    EXPECT_TRUE(bare.ends_with("\"}\n"));
}

TEST(Envelope, CrashAttachmentsFollowTheRecordKind)
{
    const auto log = tempFile("log-1.txt");
    log.replaceWithText("t  started in /home/erin/x\nt  L 0x0101 dump\n");

    FoundRecord wer;
    wer.kind = WindowsErrorReport;
    wer.file = "Report.wer";
    wer.text = "AppPath=C:\\Users\\erin\\Host.exe";
    wer.minidump = test::makeMinidump({.extra = "C:\\Users\\erin\\x and the note: erin's session"});
    wer.maskTexts = {"erin's session"};
    const auto forWer = crashAttachments(wer, log.getFullPathName());
    ASSERT_EQ(forWer.size(), 3);
    EXPECT_EQ(forWer[0].filename, "minidump.dmp");
    EXPECT_EQ(forWer[0].attachmentType, "event.minidump");
    const auto dump = text(forWer[0].data);
    EXPECT_EQ(dump.find("erin"), std::string::npos);
    EXPECT_EQ(forWer[0].data.getSize(), wer.minidump.size());
    EXPECT_EQ(text(forWer[1].data), "AppPath=C:\\Users\\USER\\Host.exe");
    EXPECT_EQ(forWer[2].filename, "brontal6_log.txt");
    EXPECT_EQ(text(forWer[2].data), "t  started in /home/USER/x\n");

    FoundRecord report;
    report.kind = OsCrashReport;
    report.file = "Host.crash";
    report.text = "Process: Host [1]";
    const auto forReport = crashAttachments(report, tempFile("missing.txt").getFullPathName());
    ASSERT_EQ(forReport.size(), 2);
    EXPECT_EQ(forReport[1].attachmentType, "event.applecrashreport");
    EXPECT_EQ(reportAttachments("x", "REPORT.WER").size(), 1);

    FoundRecord host;
    host.kind = HostMinidump;
    host.file = "abc.dmp";
    host.minidump = test::makeMinidump({});
    const auto forHost = crashAttachments(host, log.getParentDirectory().getFullPathName());
    ASSERT_EQ(forHost.size(), 1);
    EXPECT_EQ(forHost[0].filename, "abc.dmp");
}

TEST(Envelope, TheLogLosesItsRecordDumpsAndAccountNames)
{
    const auto log = tempFile("log-2.txt");
    log.replaceWithText("t  W 0x0A00 record\nt  kept /Users/finn/a\n");
    EXPECT_EQ(text(sessionLogAttachment(log.getFullPathName()).data), "t  kept /Users/USER/a\n");
}

} // namespace bt6::telem
