/*
 * Checks that user names and paths are taken out of texts and raw bytes before they go into a
 * report. Text scrubbing may change the length, while masking in a buffer overwrites in place and
 * keeps every offset. The remaining tests cover the shortening and conversion of names, tag values
 * and UTF-16 ranges.
 */
#include "telemetry/Scrub.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

std::string utf16(std::string_view ascii)
{
    std::string wide;
    for (const char c : ascii) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return wide;
}

} // namespace

TEST(Scrub, ScrubTextLeavesTextsWithoutAUserFolderAlone)
{
    EXPECT_EQ(scrubText("C:\\USERS\\eve\\x"), "C:\\USERS\\USER\\x");
    // The Windows folder matches in capitals, but the Unix one must be in lower case.
    EXPECT_EQ(scrubText("/HOME/eve/x"), "/HOME/eve/x");
    EXPECT_EQ(scrubText("/home/eve/x"), "/home/USER/x");
}

TEST(Scrub, MasksNamesInPlaceInBothWidths)
{
    auto buffer = "x/home/ann\1" + utf16("C:\\Users\\ann\\") + "/Users/Shared/";
    const auto length = buffer.size();
    // One name is masked in each width. The shared folder belongs to no user and does not count.
    EXPECT_EQ(maskUserPathsInBytes(buffer), 2);
    EXPECT_EQ(buffer.size(), length);
    EXPECT_EQ(buffer.substr(0, 11), "x/home/___\1");
    EXPECT_NE(buffer.find(utf16("\\Users\\") + std::string("_\0_\0_\0\\", 7)), std::string::npos);
    EXPECT_NE(buffer.find("/Users/Shared/"), std::string::npos);
}

TEST(Scrub, MasksTextsOfEightBytesOrMore)
{
    std::string buffer = "1234567 12345678 " + utf16("12345678");
    // The text of seven characters is skipped. The longer one is found once as plain bytes and
    // once as UTF-16.
    EXPECT_EQ(maskTextsInBytes(buffer, {"1234567", "12345678"}), 2);
    EXPECT_EQ(buffer.substr(0, 17), "1234567 ________ ");
    EXPECT_EQ(buffer.substr(17), utf16("________"));
}

TEST(Scrub, ModuleNamesAreBundlesOrFileNames)
{
    EXPECT_EQ(moduleNameFromPath("/Library/Audio/Plug-Ins/VST3/Synth.vst3"), "Synth.vst3");
    EXPECT_EQ(moduleNameFromPath("/x/Drum.component/Contents/MacOS/Drum"), "Drum.component");
    EXPECT_EQ(moduleNameFromPath(".vst3"), ".vst3");
    // Empty parts from doubled or trailing slashes are skipped.
    EXPECT_EQ(moduleNameFromPath("a//b/"), "b");
    EXPECT_EQ(moduleNameFromPath("///"), "");
    EXPECT_EQ(moduleNameFromPath(""), "");
}

TEST(Scrub, TagValuesAreOneShortLineWithoutPaths)
{
    EXPECT_EQ(cleanTagValue("  host.exe\n"), "host.exe");
    EXPECT_EQ(cleanTagValue("D:\\Audio\\Host 12\\host.exe"), "host.exe");
    EXPECT_EQ(cleanTagValue("   "), "");

    const std::string threeBytes = "\xE2\x82\xAC";
    const auto value = std::string(199, 'a') + threeBytes + std::string(98, 'b');
    // The length limit falls inside the three-byte character, which is dropped whole so that the
    // value stays valid UTF-8.
    EXPECT_EQ(cleanTagValue(value), std::string(199, 'a'));
}

TEST(Scrub, Utf16RangesOutsideTheBufferGiveNothing)
{
    const std::string pair("\x3D\xD8\x00\xDE", 4);
    EXPECT_EQ(utf16leToUtf8(pair, 0, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16leToUtf8(pair, 0, 1), "");
    // The last argument is a length, so four bytes from offset 2 run past the four-byte buffer.
    EXPECT_EQ(utf16leToUtf8(pair, 2, 4), "");
    EXPECT_EQ(utf16leToUtf8(pair, 0, 2), "\xED\xA0\xBD");
    EXPECT_EQ(utf16leToUtf8(std::string("a\0\0\0", 4), 0, 4), std::string("a\0", 2));
}

TEST(Scrub, CappedBytesCutInsideACharacter)
{
    const auto text = juce::String::fromUTF8((std::string(163839, 'x') + "\xC3\xA9").c_str());
    const auto capped = cappedUtf8Bytes(text, 163840);
    ASSERT_EQ(capped.getSize(), 163840u);
    // Unlike a tag value, this cut is by bytes alone: 163839 letters leave room for only the first
    // byte of the last character.
    EXPECT_EQ(static_cast<unsigned char>(capped[163839]), 0xC3);
}

} // namespace bt6::telem
