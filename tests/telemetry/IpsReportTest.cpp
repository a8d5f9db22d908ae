/*
 * Checks the handling of macOS crash reports, from parsing the text to deciding whether a record
 * file belongs to a session. The fixture hostCrash holds a header object on its first line and the
 * body object after it; tests that need another faulting thread replace that one number in a copy.
 * The parsed report feeds the own-frame count, the blamed module, the thread class, the exception,
 * the image list and the reduced text. The last test works on files and checks them against a
 * session's process id and a list of records already sent.
 */
#include "telemetry/records/IpsJson.h"
#include "telemetry/records/IpsReport.h"

#include "telemetry/CrashFixtures.h"
#include "telemetry/FileStamp.h"
#include "telemetry/sweep/SentRecords.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

/// A host crashed on a system library called from a plug-in; the product's image is listed but not on the stack.
const std::string hostCrash = R"({"app_name":"Host","timestamp":"2024-01-15 10:23:45.00 +0100"}
{"procName":"Host","procPath":"/Applications/Host.app/Contents/MacOS/Host","pid":4321,
 "procLaunch":"2024-01-15 10:20:00.0000 +0100","faultingThread":1,"cpuType":"ARM-64","noise":"dropped",
 "exception":{"type":"EXC_BAD_ACCESS","signal":"SIGSEGV","subtype":"KERN_INVALID_ADDRESS"},
 "usedImages":[
  {"name":"libsystem_kernel.dylib","path":"/usr/lib/system/libsystem_kernel.dylib","uuid":"u0","base":4096,"size":100,"arch":"arm64"},
  {"name":"Synth","path":"/Users/dana/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/MacOS/Synth","uuid":"u1","base":8192,"size":0},
  {"name":"Brontal 6","path":"/Library/Audio/Plug-Ins/VST3/Brontal 6.vst3/Contents/MacOS/Brontal 6","uuid":"u2","base":65536},
  {"name":"Host","path":"/Applications/Host.app/Contents/MacOS/Host","uuid":""}],
 "threads":[
  {"id":11,"name":"","queue":"com.apple.main-thread","frames":[{"imageIndex":3,"imageOffset":1}]},
  {"id":12,"name":"AudioCalc","frames":[{"imageIndex":0,"imageOffset":16,"symbol":"__pthread_kill"},
                                        {"imageIndex":-1,"imageOffset":5},
                                        {"imageIndex":1,"imageOffset":32}]},
  {"id":13,"name":"bt6-streamer","frames":[{"imageIndex":2,"imageOffset":2}]}]}
)";

} // namespace

TEST(IpsReports, ParseTheHeaderAndTheBody)
{
    const auto report = parseIpsReport(hostCrash);
    ASSERT_TRUE(report.valid);
    EXPECT_EQ(report.pid, 4321);
    EXPECT_EQ(report.launchMs, parseReportTime("2024-01-15 10:20:00.0000 +0100"));
    EXPECT_EQ(report.faultingThread, 1);
    // Only the faulting thread's frames are kept. faultingThread is an index into the thread list,
    // so 1 picks the second thread, the one with three frames.
    ASSERT_EQ(report.frames.size(), 3u);
    EXPECT_EQ(report.frames[1].imageIndex, -1);
    EXPECT_EQ(report.images.size(), 4u);

    // A header without a body is refused, and so is a header that is an array, even when an object
    // follows it.
    EXPECT_FALSE(parseIpsReport(R"({"app_name":"Host"})").valid);
    EXPECT_FALSE(parseIpsReport("[1]\n{}").valid);
}

TEST(IpsReports, FindTheBlamedModuleOutsideTheSystem)
{
    const auto report = parseIpsReport(hostCrash);
    EXPECT_EQ(countOwnFrames(report), 0);
    // The first frame lies in a system library and the second has no image, so the blame passes to
    // the third frame, in image 1. The result is the name of the bundle, not of the binary inside
    // it.
    EXPECT_EQ(findBlamedModule(report), "Synth.vst3");
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(report), {}, {}), "other");
    // The crashed thread has id 12. A hit in the first id list makes it an audio thread, and a hit
    // in the second list wins when both lists hold the id.
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(report), {12}, {}), "brontal-audio");
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(report), {12}, {12}), "brontal-thread");

    auto ownThread = hostCrash;
    // The searched text is 18 characters long, 16 for the quoted key plus the colon and the digit,
    // so the replacement swaps exactly that member and leaves the comma after it.
    ownThread.replace(ownThread.find("\"faultingThread\":1"), 18, "\"faultingThread\":2");
    const auto own = parseIpsReport(ownThread);
    EXPECT_EQ(countOwnFrames(own), 1);
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(own), {}, {}), "brontal-thread");

    auto mainThread = hostCrash;
    mainThread.replace(mainThread.find("\"faultingThread\":1"), 18, "\"faultingThread\":0");
    const auto onMain = parseIpsReport(mainThread);
    // Thread 0 carries the main-thread queue and has an empty name. Its single frame lies in image
    // 3, which can be blamed although its uuid is empty.
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(onMain), {}, {}), "main-thread");
    EXPECT_EQ(findBlamedModule(onMain), "Host.app");

    auto pastTheEnd = hostCrash;
    pastTheEnd.replace(pastTheEnd.find("\"faultingThread\":1"), 18, "\"faultingThread\":9");
    // Index 9 is past the three threads. The parser leaves the frames empty instead of failing,
    // and the thread class falls back to unknown.
    const auto none = parseIpsReport(pastTheEnd);
    EXPECT_TRUE(none.frames.empty());
    EXPECT_EQ(classifyThreadName(crashedThreadInfo(none), {}, {}), "unknown");
}

TEST(IpsReports, ExceptionListsTheFramesOutermostFirst)
{
    // The report lists the innermost frame first, so the order is reversed here. An address is the
    // image base plus the offset: 8192 + 32 = 0x2020 and 4096 + 16 = 0x1010. The frame with image
    // index -1 keeps its bare offset, 0x5, and gets no package.
    const auto exception = buildIpsException(parseIpsReport(hostCrash)).toJson();
    EXPECT_EQ(exception,
              R"({"values":[{"type":"EXC_BAD_ACCESS","value":"SIGSEGV / KERN_INVALID_ADDRESS","mechanism":{"type":"ips","handled":false},)"
              R"("stacktrace":{"frames":[{"instruction_addr":"0x2020","package":"/Users/USER/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/MacOS/Synth","in_app":false},)"
              R"({"instruction_addr":"0x5"},)"
              R"({"instruction_addr":"0x1010","package":"/usr/lib/system/libsystem_kernel.dylib","in_app":false,"function":"__pthread_kill"}]}}]})");
}

TEST(IpsReports, DebugMetaListsUsedAndOwnImagesWithAUuid)
{
    // Image 2 is listed although the crashed thread has no frame in it, because it is the
    // product's own. The host's image has an empty uuid and is left out. A missing size is written
    // as 0, while a missing arch leaves the member out.
    EXPECT_EQ(buildIpsDebugMeta(parseIpsReport(hostCrash)).toJson(),
              R"({"images":[{"type":"macho","debug_id":"u0","code_file":"/usr/lib/system/libsystem_kernel.dylib","image_addr":"0x1000","image_size":100,"arch":"arm64"},)"
              R"({"type":"macho","debug_id":"u1","code_file":"/Users/USER/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/MacOS/Synth","image_addr":"0x2000","image_size":0},)"
              R"({"type":"macho","debug_id":"u2","code_file":"/Library/Audio/Plug-Ins/VST3/Brontal 6.vst3/Contents/MacOS/Brontal 6","image_addr":"0x10000","image_size":0}]})");
}

TEST(IpsReports, ReducedTextKeepsKnownMembersAndTheThreadsThatMatter)
{
    const auto reduced = reducedIpsText(parseIpsReport(hostCrash));
    ASSERT_TRUE(reduced.ends_with("\n"));
    EXPECT_TRUE(reduced.starts_with(R"({"app_name":"Host","timestamp":"2024-01-15 10:23:45.00 +0100"})" "\n"));
    EXPECT_EQ(reduced.find("noise"), std::string::npos);
    EXPECT_EQ(reduced.find("dana"), std::string::npos);
    // Thread 11 neither crashed nor runs the product's code, so it is dropped.
    EXPECT_EQ(reduced.find("\"id\":11"), std::string::npos);
    EXPECT_NE(reduced.find(R"("name":"AudioCalc")"), std::string::npos);
    // Dropping a thread shifts the ones after it, so a kept thread carries its original index: the
    // streamer thread is now second in the list but still says 2.
    EXPECT_NE(reduced.find(R"("index":2}]})"), std::string::npos);
}

TEST(IpsReports, RecordFilesAreTakenOnlyForTheirSession)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("records");
    const std::int64_t folderTime = 1'705'310'700'000;
    // The report file gets the time 5 while its folder gets folderTime below, so a key built from
    // the wrong one of the two would not match the sent list.
    const auto report = test::writeFile(folder.getChildFile("AppCrash_Host_1").getChildFile("Report.wer"),
                                        "AppSessionGuid=000010e1-0000-0000-0000-000000000000\nbrontal6 loaded", 5);
    // The folder is stamped after the file is written, since creating an entry in a folder can
    // change the folder's own modification time.
    touchFile(report.getParentDirectory(), folderTime);
    const RecordIdentity session{4321, 0, folderTime - 60000};

    std::string sent;
    // The filter sees later changes to sent, as the last check on this report shows, so the string
    // must outlive the filter.
    const RecordFilter filter(sent, session);
    EXPECT_TRUE(filter.acceptRecordFile(report, report.loadFileAsString()));
    // The first group of the session GUID holds the process id in hex: 4321 is 10e1, so 10e2
    // belongs to another process. The next check has the right id but is refused for the capital
    // letter in the module name.
    EXPECT_FALSE(filter.acceptRecordFile(report, "AppSessionGuid=000010e2-0000-0000-0000-000000000000 brontal6"));
    EXPECT_FALSE(filter.acceptRecordFile(report, "AppSessionGuid=000010e1-0000-0000-0000-000000000000 Brontal6"));

    // The list holds the key as the sweep writes it: the name with the time of the report's folder.
    sent = sentListAppend({}, recordKey("Report.wer", folderTime));
    EXPECT_FALSE(filter.acceptRecordFile(report, report.loadFileAsString()));

    // The upper-case extension is still recognised, and the process id comes from the report's
    // body.
    const auto ips = test::writeFile(folder.getChildFile("Host.IPS"), hostCrash, folderTime);
    std::string none;
    EXPECT_TRUE(RecordFilter(none, session).acceptRecordFile(ips, hostCrash));
}

} // namespace bt6::telem
