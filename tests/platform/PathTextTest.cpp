/*
 * Checks the path helpers on fixed strings: taking a path apart, joining, making it absolute and
 * judging UTF-8. Most cases are table rows that pair an input with its expected text, so a new
 * edge case is a new row. The inputs need not exist on disk; only the relative path depends on the
 * process, through its working directory.
 */
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bt6::fs {

TEST(PathText, TakesPathsApart)
{
    // `dotted` and `bare` are both lower case, but differ for a leading dot: ".hidden" has no
    // dotted extension, yet its bare one is "hidden". "name." gives "." and an empty string.
    const struct {
        const char *path, *parent, *name, *stem, *dotted, *bare;
    } cases[] = {
        {"a/b.c.QUB", "a", "b.c.QUB", "b.c", ".qub", "qub"},
        {"C:\\x\\kick.wav", "C:\\x", "kick.wav", "kick", ".wav", "wav"},
        {"/kick.wav", "", "kick.wav", "kick", ".wav", "wav"},
        {"a/.hidden", "a", ".hidden", ".hidden", "", "hidden"},
        {"a/name.", "a", "name.", "name", ".", ""},
        {"x.y/z", "x.y", "z", "z", "", ""},
        {"x/", "x", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(parentPath(c.path), c.parent);
        EXPECT_EQ(fileName(c.path), c.name);
        EXPECT_EQ(fileStem(c.path), c.stem);
        EXPECT_EQ(extension(c.path), c.dotted);
        EXPECT_EQ(lowerExtension(c.path), c.bare);
    }
    EXPECT_TRUE(isAudioFileExtension("a.AIFC"));
    EXPECT_FALSE(isAudioFileExtension("c.mp4"));
    EXPECT_FALSE(isAudioFileExtension("wav"));
}

TEST(PathText, JoinsWithOneSeparator)
{
    EXPECT_EQ(joinPath("", "a"), "a");
    EXPECT_EQ(joinPath("/x", ""), "/x");
    EXPECT_EQ(joinPath("/x/", "a"), "/x/a");
    EXPECT_EQ(joinPath("/x", "a"), "/x/a");
}

TEST(PathText, AbsolutePathsNeverClimbAboveTheirRoot)
{
    // A backslash separates only in drive and double-backslash paths; after a leading slash it
    // stays part of the name. Surplus ".." steps stop at the root, which for a share includes the
    // share name.
    const std::pair<const char*, std::string> cases[] = {
        {"/a/./b//../c/", "/a/c"},
        {"/../..", "/"},
        {"/a/b\\c.wav", "/a/b\\c.wav"},
        {"C:\\a\\..\\..\\b", "C:/b"},
        {"\\\\server\\share\\..\\x", "//server/share/x"},
        {"a/../b", joinPath(std::filesystem::current_path().string(), "b")},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(absolutePath(path), expected);
}

TEST(PathText, KnowsUtf8)
{
    EXPECT_TRUE(isValidUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\x81"));
    // In order: a stray continuation byte, a cut-off lead byte, an overlong slash, a broken
    // three-byte sequence, a surrogate, and a value above U+10FFFF.
    for (const char* broken : {"\x80", "\xC3", "\xC0\xAF", "\xE2\x82z", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(isValidUtf8(broken)) << testing::PrintToString(broken);
    // One unit each for the first two characters and a surrogate pair for the last: 1 + 1 + 2.
    EXPECT_EQ(utf16Length("a\xC3\xA9\xF0\x9F\xA5\x81"), 4u);
}

} // namespace bt6::fs
