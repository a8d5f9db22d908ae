#pragma once

#include "store/community/ShareAnswers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bt6::ui::community::logic {

namespace mcs = core::store::community;

/// The status pill of a shared set or collection.
enum class RowStatus : std::uint8_t { live = 0, processing = 1, notShared = 2, takenDown = 3, unshared = 4 };

/// The main action of a shared set; its label is `shareActionLabel`.
enum class RowAction : std::uint8_t {
    none = 0,
    shareNewVersion = 1,
    shareAgain = 2,
    fixIt = 3,
    details = 4,
    contactSupport = 5
};

/// Refusal codes that the user can mend in the set editor: "store_samples", "too_large", "empty", "removed".
bool isFixableCode(std::string_view code) noexcept;

/// What the page shows above the list for a refused or taken-down share, with the buttons it offers.
struct ShareNotice {
    std::string id, title, text;
    bool showFixIt = false, showShareTheFix = false, showDetails = false, showContactSupport = false;
};

/// Whether a row may be shown in the Community and whether it may be unshared.
struct RowPermissions {
    bool canView = false, canUnshare = false;
};

/// What the my-shares page shows and offers for the user's shared sets and collections, judged from the service's
/// answer alone: status pills, actions, permissions and the notice of a refused or taken-down share. A view over an
/// answer that outlives it. Message thread by use.
class ShareRowRules {
public:
    explicit ShareRowRules(const mcs::MineAnswer& answer) : mine(answer) {}

    /// The indexes of the collection's sets among the answer's rows.
    std::vector<std::size_t> membersOf(const mcs::CollectionSummary& collection) const;

    RowStatus rowStatusKind(const mcs::MineRow& row) const;
    RowStatus collectionStatusKind(const mcs::CollectionSummary& collection) const;
    RowAction rowAction(const mcs::MineRow& row) const;
    RowPermissions rowCanUnshare(const mcs::MineRow& row) const;
    RowPermissions rowIsOpen(const mcs::CollectionSummary& collection) const;
    /// No member is still being shared; an empty collection can be deleted.
    bool collectionCanDelete(const mcs::CollectionSummary& collection) const;
    bool rowCanDelete(const mcs::MineRow& row) const;
    bool hasStoreSamplesRemoval(const mcs::MineRow& row) const;
    /// A new version may be shared: the set is not taken down, or only for store samples.
    bool canFix(const mcs::MineRow& row) const;
    std::optional<mcs::Refusal> refusalForDetails(const mcs::MineRow& row) const;
    std::optional<ShareNotice> shareNotice(const mcs::MineRow& row) const;
    /// The notice of the first row that has one.
    std::optional<ShareNotice> firstNotice() const;
    /// Still shared in the Community, so deleting it takes it out of there too.
    static bool stillInCommunity(const mcs::MineRow& row);
    /// A mail to support about a share that was taken down.
    static std::string supportMailLink(const std::string& supportAddress, const std::string& name,
                                       const mcs::MineRow& row);

private:
    const mcs::MineAnswer& mine;
};

} // namespace bt6::ui::community::logic
