/*
 * Builds the model's short texts from the lists, the shared state and the feed's report, and looks
 * up update badges by file. Most texts are made anew on each call; the rank hint is kept until
 * `forgetRankHint`, which the model calls in every commit.
 */
#include "ui/library/model/LibraryTexts.h"

#include "platform/PathText.h"
#include "ui/widgets/sets/RouteChoices.h"

#include <filesystem>

namespace bt6::ui::library {
namespace {

// Bytes outside a to z pass through, so UTF-8 sequences stay whole.
std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace

bool LibraryTexts::setCommunityUpdates(std::map<std::string, CommunityUpdate>&& updates)
{
    if (updates == communityUpdates)
        return false;
    communityUpdates = std::move(updates);
    return true;
}

const CommunityUpdate* LibraryTexts::communityUpdateFor(const std::string& path) const
{
    if (communityUpdates.empty() || path.empty())
        return nullptr;
    if (const auto found = communityUpdates.find(path); found != communityUpdates.end())
        return &found->second;
    // With the error code a failure gives no badge instead of an exception. Normalising works on
    // the text alone: in the directory /lib, "x/../a" is looked up as "/lib/a", and symbolic links
    // are not followed.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error)
        return nullptr;
    const auto found = communityUpdates.find(absolute.lexically_normal().string());
    return found == communityUpdates.end() ? nullptr : &found->second;
}

std::string LibraryTexts::searchPlaceholder() const
{
    return "Search " + std::to_string(parts.lanes.setCount()) + " qubs\xE2\x80\xA6";
}

std::string LibraryTexts::recordedLabel() const
{
    return "RECORDED " + upperAscii(core::laneNames[clampLane(parts.feed.recordedLane.value_or(parts.shared.lane))]);
}

std::string LibraryTexts::rankPrompt()
{
    if (!rankHintDone) {
        // A valid reference ranks every lane's list against the one recorded sound, whichever lane it was made on.
        // The hint names the drum of the list shown: a category chosen away from the lane's group shows that group's.
        const auto& feed = parts.feed;
        rankHint = edit::tomqub::rankHint(feed.listsReceived, parts.shared.primaryLane(), feed.rankFlag);
        rankHintDone = true;
    }
    return rankHint;
}

std::string LibraryTexts::outsideLibraryName() const
{
    const auto& shared = parts.shared;
    // The name is given only for a set that the current lane holds and that the search finds in no
    // list; a lasso or a map without data suppresses it.
    if (parts.current.lasso || !shared.mapReady || !shared.loadedSelection ||
        shared.loadedSelection->lane != shared.lane || shared.loadedSelection->path.empty())
        return {};
    const auto& loaded = *shared.loadedSelection;
    if (parts.walk.findLaneOf(shared.lane, loaded.path, std::nullopt, loaded.id))
        return {};
    return fs::fileStem(loaded.path);
}

} // namespace bt6::ui::library
