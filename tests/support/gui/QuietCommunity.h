/*
 * Supplies do-nothing bases for the interfaces that the community views call, split by concern so
 * that a test derives just from those it needs. Requests take their callback by value and let it
 * go uncalled, so neither a success nor an error ever reaches the view. Queries return at once
 * with fixed values, and since the structs keep no state, no action changes what a later query
 * says.
 */
#pragma once

#include "ui/community/CommunityHooks.h"

// The community views' interfaces as a test starts them: every request goes unanswered, every action does nothing,
// and nothing is signed in, downloaded or playing. A test overrides what it watches.
namespace bt6::test {

namespace cs = core::store::community;
using ui::community::Answered;
using ui::community::StatusAnswered;

// To test an answer, override the request and keep its callback, then call it when the test is
// ready.
struct QuietCatalog : ui::community::CatalogRequests {
    void fetchCatalog(cs::CatalogQuery, Answered<cs::CatalogPage>) override {}
    void fetchQub(std::string, Answered<cs::QubDetail>) override {}
    void fetchCollection(std::string, Answered<cs::CollectionPage>) override {}
    void fetchMatchSet(std::string, unsigned, Answered<cs::MatchSet>) override {}
    void like(std::string, bool, Answered<cs::LikeAnswer>) override {}
    void rate(std::string, int, Answered<cs::RateAnswer>) override {}
    void report(std::string, std::string, std::string, StatusAnswered) override {}
};

// signIn leaves isSignedIn false, so a test of the signed-in views overrides isSignedIn itself.
struct QuietSignIn : ui::community::CommunitySignIn {
    bool isSignedIn() override { return false; }
    void signIn() override {}
};

struct QuietMyShares : ui::community::MySharesRequests {
    void fetchMine(Answered<cs::MineAnswer>) override {}
    void fetchAccountList(cs::AccountList, unsigned, Answered<cs::AccountListPage>) override {}
    void unshare(std::string, StatusAnswered) override {}
    void unshareCollection(std::string, StatusAnswered) override {}
    void deleteShare(std::string, StatusAnswered) override {}
    void deleteCollection(std::string, StatusAnswered) override {}
    void setHandle(std::string, Answered<std::string>) override {}
};

struct QuietDownloads : ui::community::CommunityDownloads {
    ui::community::logic::GetAnswer getQub(const std::string&) override
    {
        // Unlike getCollection, which leaves its caller waiting, this refuses straight away.
        return ui::community::logic::GetAnswer::notAccepted;
    }
    void getCollection(std::string, Answered<std::vector<std::string>>) override {}
    ui::community::logic::DownloadView downloadView(const std::string&) override { return {}; }
    // The three local queries agree that nothing is on disk. A test that lists an id here needs
    // localPathOf and localVersion to know it too.
    std::set<std::string> localQubIds() override { return {}; }
    std::string localPathOf(const std::string&) override { return {}; }
    std::optional<std::uint64_t> localVersion(const std::string&) override { return std::nullopt; }
};

struct QuietLanes : ui::community::CommunityLanes {
    // Stays 1 whatever loadIntoLane is given.
    int loadLane() override { return 1; }
    void loadIntoLane(int, const std::string&) override {}
    std::optional<ui::community::logic::RecordedDrum> recordedDrum() override { return std::nullopt; }
};

// An empty key and false belong together: a test that shows a playing preview overrides both, as
// playPreview changes neither.
struct QuietPreviews : ui::community::CommunityPreviews {
    std::string playingPreviewKey() override { return {}; }
    bool isPreviewPlaying() override { return false; }
    void playPreview(const std::string&) override {}
    void stopPreview() override {}
};

struct QuietSharing : ui::community::ShareActions {
    void shareQub() override {}
    void shareFolder() override {}
    // The default pill is returned even after shareQub or shareFolder, so a test that follows a
    // share's progress sets the status itself.
    ui::community::logic::ShareStatusPill shareStatus() override { return {}; }
    void showShareProgress() override {}
    void shareNewVersion(std::string, std::string) override {}
    void fixShare(std::string, std::string, std::optional<cs::Refusal>) override {}
    void showShareDetails(std::string, std::string, cs::ShareState, std::optional<cs::Refusal>) override {}
};

} // namespace bt6::test
