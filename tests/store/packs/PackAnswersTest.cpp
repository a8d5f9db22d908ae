/*
 * Feeds hand-written JSON answers to the functions that read the store's replies and checks what
 * they accept. Lists are read leniently, dropping a bad row and keeping the rest, while a manifest
 * is refused whole for one bad file. Addresses are checked against the configured hosts and
 * against the folder they point into.
 */
#include "store/json/JsonParser.h"
#include "store/packs/HttpPackBackend.h"

#include <gtest/gtest.h>

namespace bt6::core::store {
namespace {

using Code = StoreStatus::Code;

const community::ObjectHosts hosts{"https://objects.example/", "https://cdn.example/"};

json::Value answerOf(const std::string& text)
{
    // EXPECT is used because the function returns a value, which GoogleTest's ASSERT macros do not
    // allow; a text that fails to parse is reported and the test goes on.
    json::Value answer;
    EXPECT_TRUE(json::parseDocument(text, answer)) << text;
    return answer;
}

std::string manifestWith(const std::string& file)
{
    return R"({"status":"success","folder":"Studio","version":"3","files":[)" + file + "]}";
}

// The digest repeats a valid hex digit, so only its length varies: 64 digits make a SHA-256, and
// any other length must be turned down.
std::string fileRow(const std::string& url, std::size_t digestLength = 64)
{
    return R"({"name":"kick.qub","size":10,"sha256":")" + std::string(digestLength, 'c') + R"(","url":")" + url +
           R"("})";
}

TEST(PackAnswers, TheCatalogKeepsTheRowsThatReadWithTheirDefaults)
{
    // The id "../up" could lead out of a folder and "many" is no number, so both rows drop out.
    // pack-3 has no size at all and is kept, so a missing size is accepted where a wrong one is
    // not. pack-1 shows the defaults: not included, but installable.
    std::vector<StorePack> packs;
    const auto status = readPackCatalog(answerOf(R"({"packs":[{"id":"pack-1","name":"Studio","bytes":10},
        {"id":"../up","name":"Bad","bytes":1},{"id":"pack-2","name":"Live","bytes":"many"},
        {"id":"pack-3","name":"Free","included":true,"installable":false}]})"),
                                        packs);
    ASSERT_TRUE(status.ok());
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].id, "pack-1");
    EXPECT_EQ(packs[0].bytes, 10u);
    EXPECT_FALSE(packs[0].included);
    EXPECT_TRUE(packs[0].installable);
    EXPECT_EQ(packs[1].id, "pack-3");
    EXPECT_TRUE(packs[1].included);
    EXPECT_FALSE(packs[1].installable);

    // packs still holds two rows from the first call; a malformed answer must leave it empty.
    EXPECT_EQ(readPackCatalog(answerOf(R"({"packs":{}})"), packs).code, Code::Malformed);
    EXPECT_TRUE(packs.empty());
}

TEST(PackAnswers, ALibraryMustBeTheOneAskedForAndKeepsOnlyItsSafeAddresses)
{
    // Each bad part is dropped on its own: the page for its plain http address, "a/b" for its
    // slash, one clip for its foreign host and one for lying under store instead of store-preview.
    const std::string library = R"({"library":{"id":"kit-1","name":"Kit","bytes":30,"description":"Dry",
        "page":"http://shop.example/kit-1","packs":["pack-1","a/b"],
        "clips":[{"name":"Groove","url":"https://objects.example/store-preview/kit-1/groove.flac"},
                 {"name":"Elsewhere","url":"https://evil.example/store-preview/kit-1/x.flac"},
                 {"name":"Files","url":"https://objects.example/store/kit-1/x.flac"}]}})";
    LibraryDetail detail;
    ASSERT_TRUE(readLibraryDetail(hosts, answerOf(library), "kit-1", detail).ok());
    EXPECT_EQ(detail.description, "Dry");
    EXPECT_TRUE(detail.library.pageUrl.empty());
    EXPECT_EQ(detail.library.packIds, std::vector<std::string>{"pack-1"});
    ASSERT_EQ(detail.clips.size(), 1u);
    EXPECT_EQ(detail.clips[0].name, "Groove");

    // The same answer is malformed when another library was asked for, even though it reads well.
    EXPECT_EQ(readLibraryDetail(hosts, answerOf(library), "kit-2", detail).code, Code::Malformed);
    std::vector<StoreLibrary> libraries;
    ASSERT_TRUE(
        readLibraryList(answerOf(R"({"libraries":[{"id":"kit-1","name":"Kit","bytes":30},{"id":""}]})"), libraries)
            .ok());
    EXPECT_EQ(libraries.size(), 1u);
}

TEST(PackAnswers, AManifestWithOneFileItCannotTrustIsRefusedWhole)
{
    struct Case {
        std::string files;
        Code code;
    };
    const std::string good = fileRow("https://objects.example/store/pack-1/kick.qub");
    // Every bad row follows a good one, so keeping just the good file would show up as Ok. A wrong
    // host or folder gives Refused; a short digest or missing fields give Malformed.
    const Case cases[] = {
        {good, Code::Ok},
        {good + "," + fileRow("https://evil.example/store/pack-1/kick.qub"), Code::Refused},
        {good + "," + fileRow("https://objects.example/community/pack-1/kick.qub"), Code::Refused},
        {good + "," + fileRow("https://objects.example/store/pack-1/kick.qub", 63), Code::Malformed},
        {good + R"(,{"name":"kick.qub"})", Code::Malformed},
    };
    for (const auto& c : cases) {
        PackManifest manifest;
        const auto status = readPackManifest(hosts, answerOf(manifestWith(c.files)), "pack-1", manifest);
        EXPECT_EQ(status.code, c.code) << c.files;
        if (c.code == Code::Ok) {
            EXPECT_EQ(manifest.packId, "pack-1");
            EXPECT_EQ(manifest.folder, "Studio");
            EXPECT_EQ(manifest.version, "3");
            ASSERT_EQ(manifest.files.size(), 1u);
            EXPECT_EQ(manifest.files[0].bytes, 10u);
        }
    }
    std::string version;
    // An empty version is treated like a broken answer and not as a version.
    EXPECT_EQ(readStoreVersion(answerOf(R"({"version":""})"), version).code, Code::Malformed);
    ASSERT_TRUE(readStoreVersion(answerOf(R"({"version":"6.0.14"})"), version).ok());
    EXPECT_EQ(version, "6.0.14");
}

} // namespace
} // namespace bt6::core::store
