/*
 * Turns the rows and collections of `mine` into what the page shows and offers, and carries the
 * unshare and delete confirmations from question to answer. The status, action, permission and
 * notice methods only read, building on the small predicates at the top. An ask checks the
 * permission and stores a prompt with the name and figures its texts need. The answer comes back
 * with the prompt it was sent for, changes `mine` when the service agreed, or leaves the prompt
 * open with an error text. The in-flight flags hold off new asks until the answer clears them.
 */
#include "core/text/MessageText.h"
#include "ui/community/logic/MySharesModel.h"
#include "ui/community/logic/ShareSheetTexts.h"

#include <algorithm>
#include <array>

// The my-shares model's explanations of the user's own shares: status pills, actions, notices, the support mail
// and the unshare and delete prompts with their answers.
namespace bt6::ui::community::logic {

namespace {

using mcs::ShareState;
using Code = mcs::CommunityStatus::Code;

constexpr std::string_view storeSamplesCode = "store_samples";

// A removal can stand beside any state: with Processing or Refused the row is a fix that is being
// checked or was turned down. That is why callers test for it before they trust the state.
bool hasRemoval(const mcs::MineRow& row)
{
    return row.removal.has_value();
}

// Refused counts because a turned-down new version can leave an earlier one shared. The state
// alone therefore doesn't prove that anything is out there, and callers also test that the version
// isn't 0.
bool isSharedState(ShareState state)
{
    return state == ShareState::Processing || state == ShareState::Live || state == ShareState::Refused;
}

// Unknown counts as unsettled, so a row whose state can't be told is not offered for deletion.
bool isSettledState(ShareState state)
{
    return state != ShareState::Processing && state != ShareState::Unknown;
}

// Without a refusal the empty code matches none of the known ones, so a refused row with no reason
// ends up with the details action.
std::string refusalCode(const mcs::MineRow& row)
{
    return row.refusal ? row.refusal->code : std::string();
}

/// Still shared in the Community, so deleting takes it out of there too.
bool stillInCommunity(const mcs::MineRow& row)
{
    // The version test drops first shares that never got in: Refused with version 0 gives false,
    // Refused with version 3 gives true.
    return !hasRemoval(row) && row.version != 0 && isSharedState(row.state);
}

std::string refusedText(const mcs::Refusal* refusal)
{
    // A null refusal becomes an empty code and falls through to the last text. The branches that
    // read `refusal` need a matching code, so the pointer is set there.
    const std::string code = refusal != nullptr ? refusal->code : std::string();
    if (code == storeSamplesCode) {
        // The service's count wins and the listed samples stand in when it is 0: count 0 with
        // three samples gives 3.
        const auto count = refusal->count != 0 ? refusal->count : static_cast<std::uint32_t>(refusal->samples.size());
        return samplesMatchText(count) + " a Brontal Store library. Replace them in the QUB editor and share it again.";
    }
    if (code == "duplicate")
        return refusal->original_handle.empty()
                   ? "It's the same as a QUB already in the Community."
                   : "It's the same as a QUB " + refusal->original_handle + " already shared.";
    if (code == "encrypted")
        return "It's from an encrypted Store library, and Store libraries can't be shared.";
    if (code == "too_large")
        return "It's larger than the 2 GB limit. Make it smaller in the QUB editor and share it again.";
    if (code == "empty")
        return "None of its samples play. Fix it in the QUB editor and share it again.";
    if (code == "removed")
        return "It's the same as a QUB that was taken down. Change it in the QUB editor and share it again.";
    if (code == "invalid")
        return "It didn't arrive complete. Share it again.";
    return "The Community didn't take it. Try again later, or write to support.";
}

} // namespace

bool isFixableCode(std::string_view code) noexcept
{
    // These are refusals the user can mend by changing the set. A duplicate or an incomplete
    // upload isn't among them, since `rowAction` answers those in other ways. The first entry must
    // stay equal to `storeSamplesCode`.
    constexpr std::array<std::string_view, 4> fixable{"store_samples", "too_large", "empty", "removed"};
    return std::find(fixable.begin(), fixable.end(), code) != fixable.end();
}

RowStatus MySharesModel::rowStatusKind(const mcs::MineRow& row) const
{
    // The removal outranks the state, so even a Live row with one shows as taken down. Only a fix
    // that is still processing shows as such.
    if (hasRemoval(row))
        return row.state == ShareState::Processing ? RowStatus::processing : RowStatus::takenDown;
    switch (row.state) {
    case ShareState::Live: return RowStatus::live;
    // A refused version 2 leaves the earlier one up, so the row still reads live; with version 0
    // nothing was ever accepted.
    case ShareState::Refused: return row.version != 0 ? RowStatus::live : RowStatus::notShared;
    case ShareState::Unshared: return RowStatus::unshared;
    case ShareState::Removed: return RowStatus::takenDown;
    case ShareState::Processing:
    case ShareState::Unknown: break;
    }
    return RowStatus::processing;
}

RowStatus MySharesModel::collectionStatusKind(const mcs::CollectionSummary& collection) const
{
    // The collection's own status decides before its members do, so a live member can't make an
    // unshared collection look live.
    if (collection.status == "removed")
        return RowStatus::takenDown;
    if (collection.status == "unshared")
        return RowStatus::unshared;
    bool anyProcessing = false;
    for (std::size_t m : membersOf(collection)) {
        const auto kind = rowStatusKind(mine.rows[m]);
        if (kind == RowStatus::live)
            return RowStatus::live;
        anyProcessing = anyProcessing || kind == RowStatus::processing;
    }
    // The service's count can say live when no member row does, for example two refused rows of
    // version 0 with a live count of 2.
    if (collection.live_count != 0)
        return RowStatus::live;
    // A collection without members, or with only refused, unshared or taken-down ones, ends as not
    // shared.
    return anyProcessing ? RowStatus::processing : RowStatus::notShared;
}

RowAction MySharesModel::rowAction(const mcs::MineRow& row) const
{
    if (hasRemoval(row)) {
        // Only a store-samples removal can be mended by the user; any other goes to support.
        if (row.removal->code != storeSamplesCode)
            return RowAction::contactSupport;
        // While a fix is being checked there is nothing to do, so no second one is offered.
        return row.state == ShareState::Processing ? RowAction::none : RowAction::fixIt;
    }
    switch (row.state) {
    case ShareState::Removed: return RowAction::contactSupport;
    case ShareState::Live: return RowAction::shareNewVersion;
    case ShareState::Unshared: return RowAction::shareAgain;
    case ShareState::Refused: {
        const auto code = refusalCode(row);
        if (isFixableCode(code))
            return RowAction::fixIt;
        // An incomplete upload needs only sending again, with no edit first. Other codes, such as
        // a duplicate, just get their explanation.
        return code == "invalid" ? RowAction::shareNewVersion : RowAction::details;
    }
    case ShareState::Processing:
    case ShareState::Unknown: break;
    }
    return RowAction::none;
}

RowPermissions MySharesModel::rowCanUnshare(const mcs::MineRow& row) const
{
    if (row.state == ShareState::Removed || hasRemoval(row))
        return {};
    // The two values differ for a first share in progress: Processing with version 0 gives false
    // and true, as nothing is out yet to withdraw but the row isn't unshared either.
    return {isSharedState(row.state) && row.version != 0, row.state != ShareState::Unshared};
}

RowPermissions MySharesModel::rowIsOpen(const mcs::CollectionSummary& collection) const
{
    const bool open = collection.status == "open";
    return {open && collection.live_count != 0, open};
}

bool MySharesModel::collectionCanDelete(const mcs::CollectionSummary& collection) const
{
    const auto members = membersOf(collection);
    // One member that is processing or unknown blocks the whole collection. With no members the
    // test holds, so an empty collection can be deleted.
    return std::all_of(members.begin(), members.end(),
                       [this](std::size_t m) { return isSettledState(mine.rows[m].state); });
}

bool MySharesModel::rowCanDelete(const mcs::MineRow& row) const
{
    return isSettledState(row.state);
}

bool MySharesModel::hasStoreSamplesRemoval(const mcs::MineRow& row) const
{
    return hasRemoval(row) && row.removal->code == storeSamplesCode;
}

bool MySharesModel::canFix(const mcs::MineRow& row) const
{
    // A removal normally rules out a fix, but one for store samples allows it, even when the state
    // is Removed.
    return (row.state != ShareState::Removed && !hasRemoval(row)) || hasStoreSamplesRemoval(row);
}

std::optional<mcs::Refusal> MySharesModel::refusalForDetails(const mcs::MineRow& row) const
{
    // A store-samples refusal comes first because it names what is wrong with the last upload.
    // Next comes the store-samples removal, ahead of other refusals: a fix refused as too large
    // still shows the samples to replace.
    if (row.refusal && row.refusal->code == storeSamplesCode)
        return row.refusal;
    if (hasStoreSamplesRemoval(row))
        return mcs::refusalFromRemoval(*row.removal);
    return row.refusal;
}

std::optional<ShareNotice> MySharesModel::shareNotice(const mcs::MineRow& row) const
{
    // This comes before the removal test, so a taken-down row gives no notice while its fix is
    // being checked.
    if (row.state == ShareState::Processing)
        return std::nullopt;
    if (row.state != ShareState::Refused && row.state != ShareState::Removed && !hasRemoval(row))
        return std::nullopt;
    ShareNotice notice;
    notice.id = row.id;
    if (row.state == ShareState::Refused) {
        // A removal makes the refused upload a fix, whatever its version. Otherwise version 3
        // means a refused update and adds that version 3 is still live, while version 0 means a
        // first share.
        const bool newVersion = !hasRemoval(row) && row.version != 0;
        notice.title = hasRemoval(row) ? "The fix for " + row.name + " wasn't shared"
                       : newVersion    ? "The new version of " + row.name + " wasn't shared"
                                       : row.name + " wasn't shared";
        notice.text = refusedText(row.refusal ? &*row.refusal : nullptr);
        if (newVersion)
            notice.text += " Version " + std::to_string(row.version) + " is still live.";
        notice.showFixIt = isFixableCode(refusalCode(row));
        notice.showShareTheFix = hasStoreSamplesRemoval(row);
        notice.showDetails = true;
        return notice;
    }
    notice.title = row.name + " was taken down";
    // A Removed state without removal details also lands here, so the removal is known to be
    // present below.
    if (!hasStoreSamplesRemoval(row)) {
        notice.text = "Taken down by Brontal support. Copies people already got keep working.";
        notice.showContactSupport = true;
        return notice;
    }
    const auto& removal = *row.removal;
    const auto count = removal.count != 0 ? removal.count : static_cast<std::uint32_t>(removal.affected.size());
    notice.text = storeSamplesText(count) +
                  " Once you replace them in the QUB editor and share the fix, its gets and likes come back with it.";
    notice.showFixIt = notice.showShareTheFix = notice.showDetails = true;
    return notice;
}

std::optional<ShareNotice> MySharesModel::firstNotice() const
{
    // The first row in the answer's order wins, not the gravest case.
    for (const auto& row : mine.rows)
        if (auto notice = shareNotice(row))
            return notice;
    return std::nullopt;
}

std::string MySharesModel::supportMailLink(const std::string& supportAddress, const std::string& name,
                                           const mcs::MineRow& row)
{
    const std::string body = "My shared QUB \"" + name + "\" (" + row.id +
                             ") was taken down from the Community, and I'd like to know more.\n\n";
    // The name and the line breaks must be encoded: a raw "&" in a name would end the field and
    // cut the text short.
    return "mailto:" + supportAddress + "?subject=" + percentEncode("Community QUB taken down: " + name) +
           "&body=" + percentEncode(body);
}

void MySharesModel::askUnshare(const std::string& id, bool isCollection)
{
    // The unshare and delete confirmations exclude each other, so an ask is dropped while the
    // other prompt is open.
    if (unshareInFlight || deletePrompt)
        return;
    UnsharePrompt prompt{isCollection, id, {}, 0};
    if (isCollection) {
        const auto k = collectionIndex(id);
        if (k < 0)
            return;
        const auto& collection = mine.collections[static_cast<std::size_t>(k)];
        if (!rowIsOpen(collection).canUnshare)
            return;
        prompt.name = collection.name;
        // Processing and Refused members count whatever their version. Of five members with one
        // unshared and one removed, the prompt says three.
        for (std::size_t m : membersOf(collection))
            if (mine.rows[m].state != ShareState::Unshared && mine.rows[m].state != ShareState::Removed)
                ++prompt.count;
    } else {
        const auto* row = findRow(id);
        if (row == nullptr || !rowCanUnshare(*row).canUnshare)
            return;
        prompt.name = row->name;
    }
    // The prompt is stored only after every check has passed, so a refused ask leaves an earlier
    // prompt and its error as they were.
    unsharePrompt = std::move(prompt);
    unshareError.clear();
}

void MySharesModel::askDelete(const std::string& id, bool isCollection)
{
    if (deleteInFlight || unshareInFlight || unsharePrompt)
        return;
    DeletePrompt prompt{isCollection, id, {}, 0, false};
    if (isCollection) {
        const auto k = collectionIndex(id);
        if (k < 0)
            return;
        const auto& collection = mine.collections[static_cast<std::size_t>(k)];
        if (!collectionCanDelete(collection))
            return;
        const auto members = membersOf(collection);
        prompt.name = collection.name;
        prompt.count = members.size();
        // Only an open collection can still be in the Community. The members are checked too,
        // because a live count of 0 may stand beside a refused update whose earlier version is
        // shared.
        prompt.alsoCommunity =
            collection.status == "open" &&
            (collection.live_count != 0 || std::any_of(members.begin(), members.end(), [this](std::size_t m) {
                 return stillInCommunity(mine.rows[m]);
             }));
    } else {
        const auto* row = findRow(id);
        if (row == nullptr || !rowCanDelete(*row))
            return;
        prompt.name = row->name;
        prompt.alsoCommunity = stillInCommunity(*row);
    }
    deletePrompt = std::move(prompt);
    deleteError.clear();
}

std::string MySharesModel::unshareTitle() const
{
    if (!unsharePrompt)
        return {};
    return (unsharePrompt->isCollection ? "Unshare the collection “" : "Unshare “") + unsharePrompt->name + "”?";
}

std::string MySharesModel::unshareText() const
{
    if (!unsharePrompt)
        return {};
    if (!unsharePrompt->isCollection)
        return "Nobody can find or get it in the Community after this. Copies people already got keep working, and "
               "sharing a new version shares it again.";
    const auto count = unsharePrompt->count;
    return "Its " + formatCount(count) + (count == 1 ? " QUB leaves" : " QUBs leave") +
           " the Community. Copies people already got keep working.";
}

std::string MySharesModel::deleteTitle() const
{
    if (!deletePrompt)
        return {};
    return (deletePrompt->isCollection ? "Delete the collection “" : "Delete “") + deletePrompt->name + "”?";
}

std::string MySharesModel::deleteText() const
{
    if (!deletePrompt)
        return {};
    const std::string where = deletePrompt->alsoCommunity ? "the Community and your shares" : "your shares";
    if (!deletePrompt->isCollection)
        return "It leaves " + where + " for good. The QUB file on your computer isn’t touched.";
    const auto count = deletePrompt->count;
    // With no members there are no sets or files to speak of, so both the count and the file
    // sentence are left out.
    if (count == 0)
        return "It leaves your shares for good.";
    return "Its " + formatCount(count) + (count == 1 ? " QUB leaves " : " QUBs leave ") + where + " for good. " +
           (count == 1 ? "The file on your computer isn’t touched." : "The files on your computer aren’t touched.");
}

void MySharesModel::onUnshareAnswer(const UnsharePrompt& request, const mcs::CommunityStatus& status)
{
    // Cleared before the status is looked at, so the user can try again after a failure too.
    unshareInFlight = false;
    switch (status.code) {
    case Code::Ok: applyUnshared(request, ShareState::Unshared); break;
    case Code::Removed: applyUnshared(request, ShareState::Removed); break;
    // Nothing is changed locally, but the prompt closes and the refresh brings the service's own
    // view. The failures below return instead, keeping the prompt open with its error.
    case Code::NotFound: break;
    case Code::Offline:
    case Code::Canceled:
        unshareError = "You’re offline. Nothing was unshared. Try again when you’re connected.";
        return;
    case Code::Unavailable: unshareError = "The Community isn’t available right now. Nothing was unshared."; return;
    case Code::SignIn: unshareError = "Sign in to the Brontal store to unshare."; return;
    default:
        unshareError = withErrorNumber("The Community didn’t unshare it. Try again later, or write to support.", 451);
        return;
    }
    // All fields are compared, so an answer to an earlier request doesn't close a prompt that has
    // since changed.
    if (unsharePrompt && *unsharePrompt == request)
        unsharePrompt.reset();
    refreshWanted = true;
}

void MySharesModel::onDeleteAnswer(const DeletePrompt& request, const mcs::CommunityStatus& status)
{
    deleteInFlight = false;
    // Something already gone counts as deleted, but only with one of these exact messages. Any
    // other not-found answer is treated as a failure.
    const bool gone =
        status.code == Code::NotFound && (status.message == "unknown qub" || status.message == "unknown collection");
    if (status.ok() || gone) {
        applyDeleted(request);
        if (deletePrompt && *deletePrompt == request)
            deletePrompt.reset();
        refreshWanted = true;
        return;
    }
    switch (status.code) {
    case Code::Processing:
        deleteError = request.isCollection ? "A QUB in it is still being shared. Try again when it’s done."
                                           : "It’s still being shared. Try again when it’s done.";
        // The list is out of step with the service here, so it is fetched again to show the row as
        // processing.
        refreshWanted = true;
        return;
    case Code::Offline:
    case Code::Canceled: deleteError = "You’re offline. Nothing was deleted. Try again when you’re connected."; return;
    case Code::Unavailable: deleteError = "The Community isn’t available right now. Nothing was deleted."; return;
    case Code::SignIn: deleteError = "Sign in to the Brontal store to delete it."; return;
    default:
        deleteError = withErrorNumber("The Community didn’t delete it. Try again later, or write to support.", 452);
        return;
    }
}

void MySharesModel::applyUnshared(const UnsharePrompt& request, mcs::ShareState state)
{
    // The old refusal goes with the state, or the details would still explain an upload that no
    // longer matters. The version and any removal stay.
    const auto take = [state](mcs::MineRow& row) {
        row.state = state;
        row.refusal.reset();
    };
    if (!request.isCollection) {
        for (auto& row : mine.rows)
            if (row.id == request.id)
                take(row);
        return;
    }
    for (auto& collection : mine.collections)
        if (collection.id == request.id)
            collection.status = state == ShareState::Removed ? "removed" : "unshared";
    // Members already taken down keep that state, as unsharing the collection doesn't undo a
    // removal.
    for (auto& row : mine.rows)
        if (row.collection_id == request.id && row.state != ShareState::Removed)
            take(row);
}

void MySharesModel::applyDeleted(const DeletePrompt& request)
{
    // The collection's id must be read before the rows are erased, since afterwards the deleted
    // share can't be found.
    std::string collectionId;
    if (request.isCollection)
        collectionId = request.id;
    else if (const auto* row = findRow(request.id))
        collectionId = row->collection_id;
    std::erase_if(mine.rows, [&](const mcs::MineRow& row) {
        return request.isCollection ? row.collection_id == request.id : row.id == request.id;
    });
    // Deleting the last member takes its collection along: of two members the first deletion keeps
    // it, the second removes it. The empty-id test keeps a share outside any collection from
    // counting as one.
    const bool collectionEmptied =
        !collectionId.empty() && std::none_of(mine.rows.begin(), mine.rows.end(), [&](const mcs::MineRow& row) {
            return row.collection_id == collectionId;
        });
    if (request.isCollection || collectionEmptied) {
        std::erase_if(mine.collections, [&](const auto& collection) { return collection.id == collectionId; });
        expandedCollections.erase(collectionId);
    }
    // The erased rows may include the one an open unshare prompt is about, so that prompt is
    // checked against what is left.
    if (unsharePrompt && !promptStillValid(*unsharePrompt))
        unsharePrompt.reset();
}

// Applies the same tests as `askUnshare`, and an id that is no longer in the list fails them. The
// prompt's name and count aren't compared.
bool MySharesModel::promptStillValid(const UnsharePrompt& prompt) const
{
    if (prompt.isCollection) {
        const auto k = collectionIndex(prompt.id);
        return k >= 0 && rowIsOpen(mine.collections[static_cast<std::size_t>(k)]).canUnshare;
    }
    const auto* row = findRow(prompt.id);
    return row != nullptr && rowCanUnshare(*row).canUnshare;
}

} // namespace bt6::ui::community::logic
