/*
 * Works out which samples a chip's context menu acts on and builds that menu. `targetsOf` runs
 * first and its result goes to `build`, which takes names, ticks and wording from the first
 * target. Nothing is changed here: the caller gets back an item id and has to decode it with the
 * bases in `Item`.
 */
#include "ui/qubedit/flows/ChipMenu.h"

#include "core/Utf8.h"
#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/logic/QubEditModel.h"

namespace bt6::ui::qubedit::chipmenu {

std::vector<std::uint64_t> targetsOf(const logic::QubEditModel& model, std::uint64_t uid)
{
    if (!model.isLive(uid))
        return {};
    // A selection of one needs no special case, as it equals the clicked sample. A click outside
    // the selection acts on that sample alone and leaves the selection as it is.
    if (model.selection.contains(uid) && model.selection.size() > 1)
        return {model.selection.begin(), model.selection.end()};
    return {uid};
}

juce::PopupMenu build(const logic::QubEditModel& model, const std::vector<std::uint64_t>& targets,
                      const std::vector<std::int32_t>& roomOrder, const std::vector<std::int32_t>& articulationOrder)
{
    juce::PopupMenu menu;
    // No targets, or a first target that the model no longer finds, gives an empty menu.
    const auto* clicked = targets.empty() ? nullptr : model.findSample(targets.front());
    if (clicked == nullptr)
        return menu;
    menu.addItem(editSample, core::utf8("Edit sample\xE2\x80\xA6"), targets.size() == 1);
    menu.addSeparator();
    menu.addItem(deleteSamples, targets.size() > 1 ? "Delete " + juce::String(targets.size()) + " samples"
                                                   : juce::String("Delete sample"));
    menu.addSeparator();
    menu.addItem(mute, clicked->muted ? "Unmute" : "Mute", true, clicked->muted);
    menu.addItem(solo, clicked->soloed ? "Unsolo" : "Solo", true, clicked->soloed);
    menu.addSeparator();

    const int ownColumn = model.bandIndexOf(clicked->bandId);
    juce::PopupMenu groups;
    // The id carries the zero-based column and the label counts from one: column 2 has id 102 and
    // reads "Dynamic group 3". The sample's own column is ticked and disabled, as moving there
    // would do nothing.
    for (int i = 0; i < static_cast<int>(model.bands.size()); ++i)
        groups.addItem(firstGroup + i, "Dynamic group " + juce::String(i + 1), i != ownColumn, i == ownColumn);
    menu.addSubMenu("Move to group", groups);
    menu.addItem(sortLock, clicked->sortLock ? "Include in Auto Sort" : "Keep in this dynamic group");

    juce::PopupMenu articulations;
    // Entries follow the strip's order, but ids carry the model index, so index 2 listed first
    // still has id 65538. Each index in the order must exist in `model.articulations`, as it is
    // used unchecked; the room channels below work the same way with `model.layers`.
    for (const auto index : articulationOrder)
        articulations.addItem(firstArticulation + index,
                              core::utf8(model.articulations[static_cast<std::size_t>(index)].name), true,
                              index == clicked->articulation);
    menu.addSubMenu("Articulation", articulations);
    juce::PopupMenu rooms;
    for (const auto index : roomOrder)
        rooms.addItem(firstRoomChannel + index,
                      core::utf8(roomChannelLabel(model.layers[static_cast<std::size_t>(index)].name)), true,
                      index == clicked->layer);
    menu.addSubMenu("Room channel", rooms);
    return menu;
}

} // namespace bt6::ui::qubedit::chipmenu
