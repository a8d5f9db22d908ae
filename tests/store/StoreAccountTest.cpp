/*
 * This test follows the stored sign-in through its life: kept, read back by new objects, refused
 * when the file is open to others or is a link, and kept anew. Each check builds a fresh account
 * on the same folder, so it judges the file and not memory. The steps build on each other's file
 * and can't be reordered.
 */
#include "store/account/StoreAccount.h"

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::core::store {
namespace {

namespace files = std::filesystem;

TEST(StoreAccount, KeepsItsFileForTheUserAlone)
{
    const auto folder = files::path(test::scratchPath("data/x")).parent_path().string();
    {
        StoreAccount account(folder);
        EXPECT_FALSE(account.isSignedIn());
        // Without a sign-in there is no body at all, rather than one that lacks the account.
        EXPECT_TRUE(account.bodyWith("\"id\":\"a\"").empty());
        ASSERT_TRUE(account.keep("acct-7", "t0k3n"));
        EXPECT_EQ(account.queryFragment(), "account=acct-7&token=t0k3n");
        EXPECT_EQ(account.bodyWith("\"id\":\"a\""), "{\"account\":\"acct-7\",\"token\":\"t0k3n\",\"id\":\"a\"}");
    }
    const auto file = folder + "/account.json";
    // The comparison is exact: any further permission bit, even for the owner, fails it.
    EXPECT_EQ(files::status(file).permissions() & files::perms::all,
        files::perms::owner_read | files::perms::owner_write);
    EXPECT_FALSE(files::exists(file + ".part"));
    EXPECT_TRUE(StoreAccount(folder).isSignedIn());

    files::permissions(file, files::perms::group_read, files::perm_options::add);
    EXPECT_FALSE(StoreAccount(folder).isSignedIn());
    files::permissions(file, files::perms::group_read, files::perm_options::remove);
    // Taking the group bit away brings the sign-in back, so the mode decided and not the content.
    EXPECT_TRUE(StoreAccount(folder).isSignedIn());

    const auto elsewhere = test::scratchPath("elsewhere.json");
    files::rename(file, elsewhere);
    // The link leads to a file that was accepted a moment ago, so the link itself is the reason
    // for the refusal.
    files::create_symlink(elsewhere, file);
    EXPECT_FALSE(StoreAccount(folder).isSignedIn());
    // This removes the link and not its target, which leaves the folder without an account file.
    files::remove(file);

    StoreAccount fresh(folder);
    EXPECT_FALSE(fresh.keep("acct 7", "t"));
    EXPECT_FALSE(fresh.isSignedIn());
    ASSERT_TRUE(fresh.keep("a", "t"));
    EXPECT_TRUE(fresh.isSignedIn());
}

} // namespace
} // namespace bt6::core::store
