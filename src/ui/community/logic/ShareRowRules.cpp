/*
 * Judges shared sets and collections from one answer and derives their pill, action, permissions
 * and notice. Two facts run through the rules: a removal outranks most states, and a version other
 * than 0 means that an earlier version is still up even if the newest was refused. The helpers at
 * the top name these tests so that the public methods agree with each other. Collections are
 * judged through their member rows, found by membersOf, and firstNotice picks from what
 * shareNotice builds. Nothing is stored besides the reference to the answer, so results follow its
 * current content.
 */
#include "ui/community/logic/ShareRowRules.h"

#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/logic/ShareSheetTexts.h"

#include <algorithm>

namespace bt6::ui::community::logic {

namespace {

using mcs::ShareState;

constexpr std::string_view storeSamplesCode = "store_samples";

bool hasRemoval(const mcs::MineRow& row)
{
    return row.removal.has_value();
}

// Refused belongs here because the refusal may concern a new version while an older one stays up;
// callers pair this with a version test to tell the two apart.
bool isSharedState(ShareState state)
{
    return state == ShareState::Processing || state == ShareState::Live || state == ShareState::Refused;
}

// Processing and Unknown are the states that block deletion, as the outcome is still open.
bool isSettledState(ShareState state)
{
    return state != ShareState::Processing && state != ShareState::Unknown;
}

std::string refusalCode(const mcs::MineRow& row)
{
    return row.refusal ? row.refusal->code : std::string();
}

std::string refusedText(const mcs::Refusal* refusal)
{
    const std::string code = refusal != nullptr ? refusal->code : std::string();
    if (code == storeSamplesCode) {
        // A count of 0 is taken as not given, and the number of listed samples stands in: count 0
        // with three samples reads as 3.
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
    // Reached for unlisted codes and also when there is no refusal at all, since a null pointer
    // gives an empty code above.
    return "The Community didn't take it. Try again later, or write to support.";
}

} // namespace

// Steers both rowAction and the notice's fix button, so a code added here changes both.
bool isFixableCode(std::string_view code) noexcept
{
    constexpr std::array<std::string_view, 4> fixable{"store_samples", "too_large", "empty", "removed"};
    return std::find(fixable.begin(), fixable.end(), code) != fixable.end();
}

std::vector<std::size_t> ShareRowRules::membersOf(const mcs::CollectionSummary& collection) const
{
    std::vector<std::size_t> out;
    // Returns positions rather than copies, in row order; they hold as long as the answer's rows
    // don't change.
    for (std::size_t i = 0; i < mine.rows.size(); ++i)
        if (mine.rows[i].collection_id == collection.id)
            out.push_back(i);
    return out;
}

bool ShareRowRules::stillInCommunity(const mcs::MineRow& row)
{
    return !hasRemoval(row) && row.version != 0 && isSharedState(row.state);
}

RowStatus ShareRowRules::rowStatusKind(const mcs::MineRow& row) const
{
    // The removal is tested before the state, so a taken-down row shows as processing while a fix
    // is being handled and as taken down otherwise, even when its state is Refused.
    if (hasRemoval(row))
        return row.state == ShareState::Processing ? RowStatus::processing : RowStatus::takenDown;
    switch (row.state) {
    case ShareState::Live: return RowStatus::live;
    // A refused row with version 2 still has that version live, while version 0 means nothing was
    // ever accepted.
    case ShareState::Refused: return row.version != 0 ? RowStatus::live : RowStatus::notShared;
    case ShareState::Unshared: return RowStatus::unshared;
    case ShareState::Removed: return RowStatus::takenDown;
    case ShareState::Processing:
    case ShareState::Unknown: break;
    }
    return RowStatus::processing;
}

RowStatus ShareRowRules::collectionStatusKind(const mcs::CollectionSummary& collection) const
{
    if (collection.status == "removed")
        return RowStatus::takenDown;
    if (collection.status == "unshared")
        return RowStatus::unshared;
    bool anyProcessing = false;
    // One live member decides for the whole collection, so the loop returns at once; processing is
    // just remembered, since a live member may follow.
    for (std::size_t m : membersOf(collection)) {
        const auto kind = rowStatusKind(mine.rows[m]);
        if (kind == RowStatus::live)
            return RowStatus::live;
        anyProcessing = anyProcessing || kind == RowStatus::processing;
    }
    // The service's own count can still make the collection live when no member row does. With a
    // count of 0 and no members, the result is notShared.
    if (collection.live_count != 0)
        return RowStatus::live;
    return anyProcessing ? RowStatus::processing : RowStatus::notShared;
}

RowAction ShareRowRules::rowAction(const mcs::MineRow& row) const
{
    if (hasRemoval(row)) {
        // Store samples are the one removal the user can mend. Other removals lead to support,
        // even while the row is processing.
        if (row.removal->code != storeSamplesCode)
            return RowAction::contactSupport;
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
        // An incomplete arrival needs no edit, just another send. Codes such as "duplicate" have
        // no quick remedy, so the details are offered.
        return code == "invalid" ? RowAction::shareNewVersion : RowAction::details;
    }
    case ShareState::Processing:
    case ShareState::Unknown: break;
    }
    return RowAction::none;
}

RowPermissions ShareRowRules::rowCanUnshare(const mcs::MineRow& row) const
{
    if (row.state == ShareState::Removed || hasRemoval(row))
        return {};
    // Viewing needs an accepted version, unsharing does not: a first share still processing at
    // version 0 can be unshared but not viewed.
    return {isSharedState(row.state) && row.version != 0, row.state != ShareState::Unshared};
}

RowPermissions ShareRowRules::rowIsOpen(const mcs::CollectionSummary& collection) const
{
    const bool open = collection.status == "open";
    // An open collection without live members can't be viewed, yet can still be unshared.
    return {open && collection.live_count != 0, open};
}

bool ShareRowRules::collectionCanDelete(const mcs::CollectionSummary& collection) const
{
    const auto members = membersOf(collection);
    return std::all_of(members.begin(), members.end(),
                       [this](std::size_t m) { return isSettledState(mine.rows[m].state); });
}

bool ShareRowRules::rowCanDelete(const mcs::MineRow& row) const
{
    return isSettledState(row.state);
}

bool ShareRowRules::hasStoreSamplesRemoval(const mcs::MineRow& row) const
{
    return hasRemoval(row) && row.removal->code == storeSamplesCode;
}

bool ShareRowRules::canFix(const mcs::MineRow& row) const
{
    return (row.state != ShareState::Removed && !hasRemoval(row)) || hasStoreSamplesRemoval(row);
}

std::optional<mcs::Refusal> ShareRowRules::refusalForDetails(const mcs::MineRow& row) const
{
    // Order matters when a row has both a refusal and a removal: a store-samples refusal describes
    // the latest attempt and wins, then a store-samples removal, and last a refusal with another
    // code.
    if (row.refusal && row.refusal->code == storeSamplesCode)
        return row.refusal;
    if (hasStoreSamplesRemoval(row))
        return mcs::refusalFromRemoval(*row.removal);
    return row.refusal;
}

std::optional<ShareNotice> ShareRowRules::shareNotice(const mcs::MineRow& row) const
{
    // Comes before the removal test, so the notice of a taken-down set disappears while its fix is
    // processing.
    if (row.state == ShareState::Processing)
        return std::nullopt;
    if (row.state != ShareState::Refused && row.state != ShareState::Removed && !hasRemoval(row))
        return std::nullopt;
    ShareNotice notice;
    notice.id = row.id;
    if (row.state == ShareState::Refused) {
        // A removal rules out the "still live" sentence, whatever the version. Without one,
        // version 3 gives "The new version of … wasn't shared" and "Version 3 is still live."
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
    // Also covers a row in the Removed state that carries no removal record, so the dereference
    // further down is reached with a record present.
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

std::optional<ShareNotice> ShareRowRules::firstNotice() const
{
    for (const auto& row : mine.rows)
        if (auto notice = shareNotice(row))
            return notice;
    return std::nullopt;
}

std::string ShareRowRules::supportMailLink(const std::string& supportAddress, const std::string& name,
                                           const mcs::MineRow& row)
{
    // Name and body are percent-encoded when the link is built, because an "&" in a set's name
    // would otherwise end the subject and start a new field.
    const std::string body = "My shared QUB \"" + name + "\" (" + row.id +
                             ") was taken down from the Community, and I'd like to know more.\n\n";
    return "mailto:" + supportAddress + "?subject=" + percentEncode("Community QUB taken down: " + name) +
           "&body=" + percentEncode(body);
}

} // namespace bt6::ui::community::logic
