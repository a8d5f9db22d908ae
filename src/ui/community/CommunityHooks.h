#pragma once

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

namespace bt6::ui::community {

namespace cs = core::store::community;

/// Everything the community views reach outside themselves. The editor fills it; a view calls a member only when
/// it is set, and an unset member hides its control or skips its action. Answer callbacks arrive on the message
/// thread; views pass callbacks that hold a safe pointer and drop answers once they are gone. Message thread.
struct CommunityHooks {
    template <typename Answer>
    using Answered = std::function<void(cs::CommunityStatus, Answer)>;
    using StatusAnswered = std::function<void(cs::CommunityStatus)>;

    std::function<bool()> isSignedIn;
    std::function<std::optional<logic::RecordedDrum>()> recordedDrum;
    std::function<std::set<std::string>()> localQubIds;
    std::function<std::string(const std::string& id)> localPathOf;
    std::function<logic::DownloadView(const std::string& id)> downloadView;
    std::function<std::string()> playingPreviewKey;
    std::function<bool()> isPreviewPlaying;
    /// The lane that get-and-load targets; callers clamp it to 0..5 and take 1 when it is unset.
    std::function<int()> loadLane;
    std::function<void(cs::CatalogQuery, Answered<cs::CatalogPage>)> fetchCatalog;
    std::function<void(std::string id, Answered<cs::QubDetail>)> fetchQub;
    std::function<void(std::string id, Answered<cs::CollectionPage>)> fetchCollection;
    std::function<void(std::string drum, unsigned descriptorVersion, Answered<cs::MatchSet>)> fetchMatchSet;
    std::function<void(std::string id, bool on, Answered<cs::LikeAnswer>)> like;
    std::function<void(std::string id, int stars, Answered<cs::RateAnswer>)> rate;
    std::function<void(std::string id, std::string reason, std::string note, StatusAnswered)> report;
    std::function<logic::GetAnswer(const std::string& id)> getQub;
    std::function<void(std::string collectionId, Answered<std::vector<std::string>>)> getCollection;
    std::function<void()> signIn;
    /// Only preview addresses are played.
    std::function<void(const std::string& key)> playPreview;
    std::function<void()> stopPreview;
    std::function<void(int lane, const std::string& path)> loadIntoLane;
    std::function<void()> shareQub;
    std::function<void()> shareFolder;
    std::function<logic::ShareStatusPill()> shareStatus;
    std::function<void()> showShareProgress;
    std::function<void(Answered<cs::MineAnswer>)> fetchMine;
    std::function<void(cs::AccountList, unsigned page, Answered<cs::AccountListPage>)> fetchAccountList;
    std::function<void(std::string id, StatusAnswered)> unshare;
    std::function<void(std::string id, StatusAnswered)> unshareCollection;
    std::function<void(std::string id, StatusAnswered)> deleteShare;
    std::function<void(std::string id, StatusAnswered)> deleteCollection;
    std::function<void(std::string handle, Answered<std::string>)> setHandle;
    std::function<std::optional<std::uint64_t>(const std::string& id)> localVersion;
    std::function<std::uint64_t()> nowSeconds;
    std::function<void(std::string id, std::string name)> shareNewVersion;
    std::function<void(std::string id, std::string name, std::optional<cs::Refusal>)> fixShare;
    std::function<void(std::string id, std::string name, cs::ShareState, std::optional<cs::Refusal>)> showShareDetails;
    /// The support address of mails about shares that were taken down (a setting).
    std::function<std::string()> supportAddress;
    /// Opens only https and mailto addresses.
    std::function<void(const std::string& link)> openLink;
};

} // namespace bt6::ui::community
