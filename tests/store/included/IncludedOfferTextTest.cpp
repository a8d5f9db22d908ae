/*
 * Checks the plain functions behind the offer banners, with no store, thread or clock. Id lists
 * are parsed and joined, catalog rows are narrowed down to the kits still to be offered, download
 * entries are summed up into one progress, and banner contents are built from these. Inputs are
 * written out by hand, so each expected text and number can be worked out from the test itself.
 */
#include "store/included/BannerContent.h"
#include "store/included/IdList.h"

#include <gtest/gtest.h>

namespace bt6::core::store {
namespace {

using State = DownloadEntry::State;

DownloadEntry entry(State state, std::uint64_t done = 0, std::uint64_t total = 0, std::string text = {})
{
    DownloadEntry e;
    e.state = state;
    e.progress = {done, total};
    e.statusText = std::move(text);
    return e;
}

TEST(IdList, KeepsIdsOfOneTo64BytesAndAtMost256)
{
    const std::string longest(64, 'a'), tooLong(65, 'b');
    // One carriage return before the line feed is dropped, so "kit-2\r\n" gives kit-2. The empty
    // line and the id of 65 bytes are skipped, while 64 bytes still pass.
    EXPECT_EQ(parseIdList("kit-2\r\n\n" + longest + "\n" + tooLong + "\nkit-1"),
              (std::set<std::string>{"kit-1", "kit-2", longest}));
    std::string many;
    // The ids run from id1000 to id1299; the first 256 end at id1255, and the rest is dropped
    // without an error.
    for (int i = 0; i < 300; ++i)
        many += "id" + std::to_string(1000 + i) + "\n";
    const auto kept = parseIdList(many);
    EXPECT_EQ(kept.size(), 256u);
    EXPECT_TRUE(kept.contains("id1255"));
    EXPECT_FALSE(kept.contains("id1256"));
    // The ids are held in a std::set, so they are written in sorted order, whatever order they
    // came in.
    EXPECT_EQ(joinIdList({"b", "a"}), "a\nb");
    EXPECT_EQ(parseIdList(joinIdList(kept)), kept);

    // An id that ends in a carriage return of its own would read back without it once the list is written.
    EXPECT_EQ(parseIdList("kit-3\r\r\nki\rt-4\nkit-5"), (std::set<std::string>{"kit-5"}));
}

TEST(IncludedKits, AreTheProductsInstallablePacksNotYetInstalledOncePerId)
{
    // k2 is not installable, other is not included and k3 is already installed, so these drop out.
    // k1 appears twice and the first row wins, which keeps the name Kit One.
    const std::vector<StorePack> catalog{{"k1", "Kit One", 10, true, true},   {"k2", "Kit Two", 20, true, false},
                                         {"k3", "Kit Three", 30, true, true}, {"other", "Other", 40, false, true},
                                         {"k1", "Again", 10, true, true},     {"k4", "Kit Four", 50, true, true}};
    EXPECT_EQ(includedKitsFromCatalog(catalog, true, {"k3"}),
              (std::vector<KitItem>{{"k1", "Kit One", 10}, {"k4", "Kit Four", 50}}));
    // With the second argument false nothing is offered, whatever the catalog holds.
    EXPECT_TRUE(includedKitsFromCatalog(catalog, false, {}).empty());
}

TEST(IncludedKits, ProgressCountsWholeKitsAndRunningOnesAsFarAsTheyCame)
{
    // The installed kit counts in full with 100 and the running one with 50 of its 100; the failed
    // one adds nothing but its 200 still belong to the total. 150 of 400 is 37.5, cut down to 37.
    // The text comes from the running entry, not from the failed one.
    const auto running = kitProgress({entry(State::Installed), entry(State::Downloading, 50, 100, "Downloading"),
                                      entry(State::Failed, 0, 0, "Broken")},
                                     {100, 100, 200});
    EXPECT_TRUE(running.active);
    EXPECT_EQ(running.statusText, "Downloading");
    EXPECT_EQ(running.totalBytes, 400u);
    EXPECT_EQ(running.installedBytes, 150u);
    EXPECT_EQ(running.percent, 37);

    auto waiting = entry(State::Failed, 0, 0, "store unreachable");
    waiting.retryInMs = 4000;
    // There are two entries but only one size, so a missing size must be tolerated. The 4000 ms
    // until the next try become 4 seconds.
    const auto failed = kitProgress({entry(State::Installed), waiting}, {100});
    EXPECT_FALSE(failed.active);
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.retrySeconds, 4);
    // An installed entry counts as complete even though its own progress still says 0 of 300.
    EXPECT_EQ(kitProgress({entry(State::Installed, 0, 300)}, {}).percent, 100);
}

TEST(IncludedKits, TheBannerListsThreeKitsAndOffersToDownloadPauseOrResume)
{
    // Five kits give three named lines and one that sums up the other two. A size of 1048576 bytes
    // reads as 1.0 MB.
    const std::vector<KitItem> kits{
        {"a", "Alpha", 1048576}, {"b", "Beta", 0}, {"c", "Gamma", 0}, {"d", "", 0}, {"e", "Epsilon", 0}};
    const auto offer = includedKitsBannerContent(kits, {}, {}, false, false);
    EXPECT_TRUE(offer.visible);
    EXPECT_EQ(offer.title, "Update available to your sample library");
    ASSERT_EQ(offer.lines.size(), 4u);
    EXPECT_EQ(offer.lines[0], (std::pair<std::string, std::string>{"Alpha", "  1.0 MB"}));
    EXPECT_EQ(offer.lines[3].first, "and 2 more");
    EXPECT_EQ(offer.primaryText, "DOWNLOAD");
    EXPECT_TRUE(offer.closable);

    // The last argument hides a mere offer, but not a running download: further down the banner
    // stays visible with the same value.
    EXPECT_FALSE(includedKitsBannerContent(kits, {}, {}, false, true).visible);
    EXPECT_FALSE(includedKitsBannerContent({}, {}, {}, false, false).visible);

    const auto paused = includedKitsBannerContent(kits, {}, {}, true, false);
    EXPECT_EQ(paused.primaryText, "RESUME");
    EXPECT_EQ(paused.note, "Download paused. Your progress is saved.");

    KitProgress under{
        .active = true, .statusText = "Downloading", .totalBytes = 2048, .installedBytes = 1024, .percent = 50};
    const auto running = includedKitsBannerContent(kits, {kits[0]}, under, false, true);
    EXPECT_TRUE(running.visible);
    EXPECT_TRUE(running.showPause);
    EXPECT_TRUE(running.primaryText.empty());
    // The two escaped bytes form one UTF-8 character. The space after them also ends the second
    // escape, which would otherwise take in any hex digit that followed.
    EXPECT_EQ(running.note, "Downloading \xc2\xb7 1 KB of 2 KB (50%)");
    EXPECT_FLOAT_EQ(running.progress, 0.5f);
}

TEST(IncludedLibrary, TheBannerFollowsTheInstallerAndGoesOnceItIsComplete)
{
    using Library = IncludedLibraryStatus::State;
    // The text decides here: a default status without one stays hidden, and the same state with a
    // text shows it, but offers no button.
    EXPECT_FALSE(includedLibraryBannerContent({}, {}).visible) << "no word of an included library yet";
    const auto waiting = includedLibraryBannerContent({.statusText = "Asking the store"}, {});
    EXPECT_TRUE(waiting.visible);
    EXPECT_EQ(waiting.note, "Asking the store");
    EXPECT_TRUE(waiting.primaryText.empty());
    EXPECT_FALSE(waiting.showPause);

    IncludedLibraryStatus status{.state = Library::Offered, .statusText = "Included with the product"};
    const auto offered = includedLibraryBannerContent(status, {});
    EXPECT_TRUE(offered.visible);
    EXPECT_EQ(offered.title, "Included QUB library");
    EXPECT_EQ(offered.primaryText, "DOWNLOAD");
    EXPECT_EQ(offered.note, "Included with the product");

    status.state = Library::Running;
    // 512 of 2048 bytes is a quarter, shown as 25% and as 0.25 for the bar.
    auto downloading = entry(State::Downloading, 512, 2048, "Downloading");
    downloading.retryInMs = 0;
    const auto running = includedLibraryBannerContent(status, downloading);
    EXPECT_TRUE(running.showPause);
    EXPECT_EQ(running.note, "Downloading \xc2\xb7 512 B of 2 KB (25%)");
    EXPECT_FLOAT_EQ(running.progress, 0.25f);

    // The paused flag overrules the Running state that is still set, so RESUME takes the place of
    // the pause button.
    status.paused = true;
    const auto paused = includedLibraryBannerContent(status, entry(State::Idle, 512, 2048));
    EXPECT_EQ(paused.primaryText, "RESUME");
    EXPECT_EQ(paused.note, "Download paused. Your progress is saved.");
    EXPECT_FALSE(paused.showPause);

    // paused is still true at this point, yet a complete library hides the banner.
    status.state = Library::Complete;
    EXPECT_FALSE(includedLibraryBannerContent(status, entry(State::Installed)).visible);
}

} // namespace
} // namespace bt6::core::store
