/*
 * Checks that the scrubber puts USER in place of the account name after a home folder, in several
 * spellings and in text that is not valid UTF-8.
 */
#include "core/text/UserPaths.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

TEST(ScrubUserPaths, ReplacesTheAccountNameOfEveryHomeFolderForm)
{
    // At most 64 characters of a name are replaced, so six of these 70 stay behind USER.
    const std::string seventy(70, 'n');
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\Users\\alice\\AppData\\x.dll", "C:\\Users\\USER\\AppData\\x.dll"},
        {"C:\\Users\\Public\\Documents", "C:\\Users\\Public\\Documents"},
        {"/Users/Shared/Lib", "/Users/Shared/Lib"},
        {"/users/Bob/x", "/users/USER/x"},
        {"{\"p\":\"C:\\\\Users\\\\carol\\\\x\"}", "{\"p\":\"C:\\\\Users\\\\USER\\\\x\"}"},
        {"/home/shared/x", "/home/USER/x"},
        {"/Users/john smith/x", "/Users/USER/x"},
        {"/home/" + seventy, "/home/USER" + std::string(6, 'n')},
        {"log /home/", "log /home/"},
        {"/home//x", "/home//x"},
        {"/Users/a/Users/b", "/Users/USER/Users/USER"},
        {"/HOME/dave,/home/eve", "/HOME/USER,/home/USER"},
        {"/home/All Users/x", "/home/All Users/x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrubUserPaths(c.in), c.out) << c.in;
}

TEST(ScrubUserPaths, PassesInvalidUtf8AndNulBytesThrough)
{
    // The length is given because the NUL would end the text early: 2 + 6 + 5 + 1 + 4 = 18 bytes.
    // The five-byte name becomes four letters, which leaves 17.
    const std::string in("\xff\xfe/home/\xc3\xa9t\xc3\xa9\0rest", 18);
    EXPECT_EQ(scrubUserPaths(in), std::string("\xff\xfe/home/USER\0rest", 17));
}

} // namespace
} // namespace bt6::telem
