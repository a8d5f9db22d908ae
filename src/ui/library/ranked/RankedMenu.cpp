/*
 * Builds the context menu's lines from an entry and a few facts about the pane. The enabled check
 * builds the same lines again, so a menu answer is judged by the rule that drew the menu.
 */
#include "ui/library/ranked/RankedMenu.h"

#include "core/Utf8.h"

namespace bt6::ui::library {
namespace {

bool isSampleSetPath(const std::string& path)
{
    return !path.empty() && juce::File::createFileWithoutCheckingPath(core::utf8(path)).hasFileExtension("qub");
}

} // namespace

std::vector<RankedMenuLine> rankedMenuLines(const QubEntry& entry, const RankedMenuFacts& facts)
{
    const bool hasFile = !entry.path.empty() && !entry.isUninstalledOffer();
    const bool isSet = hasFile && isSampleSetPath(entry.path);

    std::vector<RankedMenuLine> lines{
        {RankedMenuItem::Preview, "Preview", facts.canPreview},
        {RankedMenuItem::Delete, "Delete...", hasFile},
    };
    // The facts decide whether the line is there at all, the entry whether it is enabled: a file
    // that is no set shows it greyed out.
    if (facts.editAllowed && facts.canEdit)
        lines.push_back({RankedMenuItem::EditQub, "Edit QUB", isSet});
    lines.push_back(
        {RankedMenuItem::Favourite, entry.favourite ? "Remove from favorites" : "Add to favorites", hasFile});
    // A set whose preview count the index still has to settle is not shared yet, whatever that count reads now.
    if (facts.canShare && isSet && !entry.previewCountKnown)
        lines.push_back({RankedMenuItem::Share, core::utf8("Share to Community…"), true});
    return lines;
}

bool isRankedMenuItemEnabled(RankedMenuItem item, const QubEntry& entry, const RankedMenuFacts& facts)
{
    for (const auto& line : rankedMenuLines(entry, facts))
        if (line.item == item)
            return line.enabled;
    // An item left out of the menu counts as disabled.
    return false;
}

} // namespace bt6::ui::library
