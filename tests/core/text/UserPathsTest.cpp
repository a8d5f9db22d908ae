/*
 * Runs a table of texts through the scrubber, covering path styles, shared folders that keep their
 * names, long names and paths without a name.
 */
#include "core/text/UserPaths.h"

#include <gtest/gtest.h>

namespace bt6::core {
namespace {

struct Case {
    std::string text, scrubbed;
};

} // namespace

TEST(UserPaths, ReplaceTheAccountNameOfEveryHomeFolderPath)
{
    // In the JSON case the doubled backslashes must survive. Under /home the name shared is
    // replaced like an account, while /Users/Shared stays. A closing bracket ends a name and is
    // kept.
    const Case cases[] = {
        {"C:\\Users\\alice\\AppData\\x.dll", "C:\\Users\\USER\\AppData\\x.dll"},
        {"C:\\Users\\Public\\Documents", "C:\\Users\\Public\\Documents"},
        {"/Users/Shared/Lib", "/Users/Shared/Lib"},
        {"/users/Bob/x", "/users/USER/x"},
        {R"({"path":"C:\\Users\\carol\\x"})", R"({"path":"C:\\Users\\USER\\x"})"},
        {"/home/shared/x", "/home/USER/x"},
        {"/Users/john smith/x", "/Users/USER/x"},
        {"/home/" + std::string(70, 'n'), "/home/USER" + std::string(6, 'n')},
        {"ends in /home/", "ends in /home/"},
        {"/home//x", "/home//x"},
        {"/Users/a/Users/b", "/Users/USER/Users/USER"},
        {"(/home/dave)", "(/home/USER)"},
        {"", ""},
    };
    for (const auto& [text, scrubbed] : cases)
        EXPECT_EQ(scrubUserPaths(text), scrubbed) << text;
}

} // namespace bt6::core
