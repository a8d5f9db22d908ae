#pragma once

#include "core/Clock.h"
#include "store/community/CommunityBackend.h"
#include "store/community/CommunityHost.h"
#include "store/community/ShareAnswers.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/community/logic/ShareStatusPill.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the community views ask of the world, each as a small interface that the editor's wiring implements. Answer
// callbacks arrive on the message thread; views pass callbacks that hold a safe pointer and drop answers once they
// are gone. Message thread.
namespace bt6::ui::community {

namespace cs = core::store::community;

template <typename Answer>
using Answered = std::function<void(cs::CommunityStatus, Answer)>;
using StatusAnswered = std::function<void(cs::CommunityStatus)>;

/// The public catalog: its pages, one set's page, the match list, and what a user says about a set.
class CatalogRequests {
public:
    virtual ~CatalogRequests() = default;

    virtual void fetchCatalog(cs::CatalogQuery, Answered<cs::CatalogPage>) = 0;
    virtual void fetchQub(std::string id, Answered<cs::QubDetail>) = 0;
    virtual void fetchCollection(std::string id, Answered<cs::CollectionPage>) = 0;
    virtual void fetchMatchSet(std::string drum, unsigned descriptorVersion, Answered<cs::MatchSet>) = 0;
    virtual void like(std::string id, bool on, Answered<cs::LikeAnswer>) = 0;
    virtual void rate(std::string id, int stars, Answered<cs::RateAnswer>) = 0;
    virtual void report(std::string id, std::string reason, std::string note, StatusAnswered) = 0;
};

/// The store account that the community goes by.
class CommunitySignIn {
public:
    virtual ~CommunitySignIn() = default;

    virtual bool isSignedIn() = 0;
    /// Asks the user to sign in; the pane hears of it through `CommunityPane::accountSignedIn`.
    virtual void signIn() = 0;
};

/// The signed-in user's own shares, gets and likes, and their handle.
class MySharesRequests {
public:
    virtual ~MySharesRequests() = default;

    virtual void fetchMine(Answered<cs::MineAnswer>) = 0;
    virtual void fetchAccountList(cs::AccountList, unsigned page, Answered<cs::AccountListPage>) = 0;
    virtual void unshare(std::string id, StatusAnswered) = 0;
    virtual void unshareCollection(std::string id, StatusAnswered) = 0;
    virtual void deleteShare(std::string id, StatusAnswered) = 0;
    virtual void deleteCollection(std::string id, StatusAnswered) = 0;
    virtual void setHandle(std::string handle, Answered<std::string>) = 0;
};

/// The sets that this computer got from the community, and the downloads that bring them.
class CommunityDownloads {
public:
    virtual ~CommunityDownloads() = default;

    virtual logic::GetAnswer getQub(const std::string& id) = 0;
    /// Queues every set of a collection; the answer is the ids that were queued.
    virtual void getCollection(std::string collectionId, Answered<std::vector<std::string>>) = 0;
    virtual logic::DownloadView downloadView(const std::string& id) = 0;
    virtual std::set<std::string> localQubIds() = 0;
    /// Empty when the set is not on this computer.
    virtual std::string localPathOf(const std::string& id) = 0;
    virtual std::optional<std::uint64_t> localVersion(const std::string& id) = 0;
};

/// The editor's lanes: where a got set plays, and the recorded drum that the match list is for.
class CommunityLanes {
public:
    virtual ~CommunityLanes() = default;

    /// The lane that get-and-load targets; callers clamp it to 0..5.
    virtual int loadLane() = 0;
    virtual void loadIntoLane(int lane, const std::string& path) = 0;
    virtual std::optional<logic::RecordedDrum> recordedDrum() = 0;
};

/// The previews of the catalog's sets.
class CommunityPreviews {
public:
    virtual ~CommunityPreviews() = default;

    /// The address of the preview that plays or played last.
    virtual std::string playingPreviewKey() = 0;
    virtual bool isPreviewPlaying() = 0;
    /// Only preview addresses are played.
    virtual void playPreview(const std::string& key) = 0;
    virtual void stopPreview() = 0;
};

/// The user's shares to the community: starting one, its progress, and the cards of shares the service holds.
class ShareActions {
public:
    virtual ~ShareActions() = default;

    virtual void shareQub() = 0;
    virtual void shareFolder() = 0;
    virtual logic::ShareStatusPill shareStatus() = 0;
    virtual void showShareProgress() = 0;
    virtual void shareNewVersion(std::string id, std::string name) = 0;
    virtual void fixShare(std::string id, std::string name, std::optional<cs::Refusal>) = 0;
    virtual void showShareDetails(std::string id, std::string name, cs::ShareState, std::optional<cs::Refusal>) = 0;
};

/// Where the user writes about shares that were taken down.
class SupportContact {
public:
    virtual ~SupportContact() = default;

    /// The support address (a setting); empty when there is none.
    virtual std::string supportAddress() = 0;
    /// Opens only https and mailto addresses.
    virtual void openLink(const std::string& link) = 0;
};

/// The community views' ties to the world, filled by the editor; any may be null, and each use says what a null one
/// means (mostly: its control hides, or its request ends as the service being unavailable). Each outlives the views
/// that hold it.
struct CommunityHooks {
    CatalogRequests* catalog = nullptr;
    CommunitySignIn* account = nullptr;
    MySharesRequests* myShares = nullptr;
    CommunityDownloads* downloads = nullptr;
    CommunityLanes* lanes = nullptr;
    CommunityPreviews* previews = nullptr;
    ShareActions* sharing = nullptr;
    SupportContact* support = nullptr;
    /// The wall clock of the ages that My Shares shows.
    const core::Clock* clock = nullptr;
};

} // namespace bt6::ui::community
