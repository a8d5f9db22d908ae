/*
 * Builds popup menus for samples, definitions and dynamic groups and turns the chosen item into
 * edits of the view model. A show method returns at once; its choice arrives in a callback that
 * either edits or leads to a confirm method, whose answer comes later still. Each callback
 * therefore first checks its weak pointer to `self`. Captured indexes count only while the edit
 * counter is unchanged, whereas captured uids are looked up again.
 */
#include "ui/qubedit/flows/SetMenus.h"

#include "core/Utf8.h"
#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/flows/ChipMenu.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::qubedit {

namespace {

// Delete items use the index plus 1 as their id, rename items the index plus this base.
// Articulation 3 is deleted by id 4 and renamed by id 1048579, so indexes must stay below 1048575.
constexpr int renameItemBase = 1048576;

} // namespace

// The two order lists are held by reference: they must outlive this object, and later reads see
// their current content. `afterEdit` and `renameArticulation` are called untested and must be set;
// only `openSampleEditor` may be empty.
SetMenus::SetMenus(logic::QubEditViewModel& viewModel, JuceQubHistorySink& sink, OverlayPrompts& asker,
                   juce::Component& menuOwner, const std::vector<std::int32_t>& rooms,
                   const std::vector<std::int32_t>& articulations, Hooks given)
    : view(viewModel), history(sink), prompts(asker), owner(menuOwner), roomOrder(rooms),
      articulationOrder(articulations), hooks(std::move(given)), self(std::make_shared<SetMenus*>(this))
{}

SetMenus::~SetMenus() = default;
// The callback keeps a copy of the target uids and no sample pointers, since the set can change
// while the menu is open.
void SetMenus::showChipMenu(std::uint64_t uid, juce::Point<int> screen)
{
    auto targets = chipmenu::targetsOf(view.model, uid);
    if (targets.empty())
        return;
    auto menu = chipmenu::build(view.model, targets, roomOrder, articulationOrder);
    auto& root = edit::findEditorRoot(owner);
    // If the editor root is the owner itself, the menu gets no parent component and opens as its
    // own window.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetScreenArea({screen.x, screen.y, 1, 1})
                           .withParentComponent(&root == &owner ? nullptr : &root),
                       [alive = std::weak_ptr<SetMenus*>(self), this, targets](int choice) {
                           if (alive.lock() != nullptr)
                               applyChipMenuChoice(targets, choice);
                       });
}

// The first target decides: mute, solo and sort lock all become the opposite of its state. Choice
// 0, which JUCE sends for a dismissed menu, does nothing, and neither does a first target that is
// no longer live.
void SetMenus::applyChipMenuChoice(const std::vector<std::uint64_t>& targets, int choice)
{
    auto& model = view.model;
    const auto* clicked = targets.empty() ? nullptr : model.findSample(targets.front());
    if (choice == 0 || clicked == nullptr || !model.isLive(clicked->uid))
        return;
    const auto live = [&](std::uint64_t uid) { return model.isLive(uid) ? model.findSample(uid) : nullptr; };
    if (choice == chipmenu::deleteSamples)
        return confirmDelete(targets);
    if (choice == chipmenu::editSample) {
        if (hooks.openSampleEditor)
            hooks.openSampleEditor(clicked->uid);
        return;
    }
    if (choice == chipmenu::mute || choice == chipmenu::solo) {
        const bool isMute = choice == chipmenu::mute;
        // If the first target is unmuted, `value` is true and the unmuted targets are muted. Those
        // already muted get no command, which is why `oldValue` can be `!value`.
        const bool value = !(isMute ? clicked->muted : clicked->soloed);
        for (const auto uid : targets)
            if (const auto* sample = live(uid);
                sample != nullptr && (isMute ? sample->muted : sample->soloed) != value) {
                auto command = std::make_unique<logic::SetFlagCmd>();
                command->uid = uid;
                command->isMute = isMute;
                command->oldValue = !value;
                command->newValue = value;
                model.execute(std::move(command));
            }
    } else if (choice == chipmenu::sortLock) {
        const bool value = !clicked->sortLock;
        // All the locks undo as one step. `afterEdit` runs before the group ends, so commands it
        // sends through this sink join that step, and the early return keeps it from running
        // twice.
        history.beginGroup("Set dynamic placement");
        for (const auto uid : targets)
            if (const auto* sample = live(uid); sample != nullptr && sample->sortLock != value) {
                auto command = std::make_unique<logic::SetSortLockCmd>();
                command->uid = uid;
                command->oldValue = sample->sortLock;
                command->newValue = value;
                model.execute(std::move(command));
            }
        hooks.afterEdit();
        history.endGroup();
        return;
    } else if (choice >= chipmenu::firstRoomChannel) {
        // Ids are tested from the highest range down: articulations, room channels, then groups.
        // Testing groups first would swallow the other two.
        const bool isArticulation = choice >= chipmenu::firstArticulation;
        const int index = choice - (isArticulation ? chipmenu::firstArticulation : chipmenu::firstRoomChannel);
        const auto count = static_cast<int>(isArticulation ? model.articulations.size() : model.layers.size());
        // The bounds test drops an index that the list no longer reaches. Samples already assigned
        // to it are skipped, so they keep their order key.
        for (const auto uid : targets)
            if (const auto* sample = live(uid); sample != nullptr && index >= 0 && index < count &&
                                                index != (isArticulation ? sample->articulation : sample->layer)) {
                auto command = std::make_unique<logic::AssignFieldCmd>();
                command->uid = uid;
                command->field = isArticulation ? 'a' : 'l';
                command->oldValue = isArticulation ? sample->articulation : sample->layer;
                command->newValue = index;
                command->oldOrderKey = sample->orderKey;
                // Each reassigned sample takes its own fresh key from the model's counter; the old
                // key is recorded beside it.
                command->newOrderKey = model.nextOrderKey++;
                model.execute(std::move(command));
            }
    } else if (choice >= chipmenu::firstGroup) {
        model.moveSamplesToBand(targets, choice - chipmenu::firstGroup);
    } else {
        return;
    }
    hooks.afterEdit();
}

// Keeps at least one definition of each kind. Without a data source the room channel at index 0
// must also stay; with one, a direct channel must.
bool SetMenus::canDeleteDef(bool isRoom, int index) const
{
    const auto& list = isRoom ? view.model.layers : view.model.articulations;
    if (list.size() < 2 || index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    if (!isRoom)
        return true;
    if (view.dataSource() == nullptr)
        return index != 0;
    const auto& channel = list[static_cast<std::size_t>(index)];
    // A file position of 2 with no role, or with role 0, makes a channel direct. Role 1 or
    // position -1 does not.
    const bool direct = channel.filePosition >= 0 && (!channel.role || *channel.role == 0);
    return !direct;
}

// Tabs count from 1, so tab 2 is `order[1]`. Tab 0, or one past the end, stands for no definition,
// and the menu then lists them all for deletion by name.
void SetMenus::showDefMenu(bool isRoom, int tab, juce::Point<int> screen)
{
    if (tab < 0)
        return;
    const auto& model = view.model;
    const auto& order = isRoom ? roomOrder : articulationOrder;
    const auto& list = isRoom ? model.layers : model.articulations;
    const auto nameOf = [&](std::int32_t index) {
        const auto& name = list[static_cast<std::size_t>(index)].name;
        return core::utf8(isRoom ? roomChannelLabel(name) : name);
    };
    juce::PopupMenu menu;
    if (tab < 1 || tab > static_cast<int>(order.size())) {
        for (const auto index : model.definitionOrder(isRoom))
            menu.addItem(index + 1, "Delete " + nameOf(index) + "...", canDeleteDef(isRoom, index));
    } else {
        const auto index = order[static_cast<std::size_t>(tab - 1)];
        if (!isRoom)
            menu.addItem(index + renameItemBase, core::utf8("Rename articulation\xE2\x80\xA6"));
        const bool deletable = canDeleteDef(isRoom, index);
        menu.addItem(index + 1, isRoom ? "Delete room channel..." : "Delete articulation...", deletable);
        if (!deletable)
            menu.addSectionHeader(isRoom ? "Keep the Direct channel and at least one channel"
                                         : "Keep at least one articulation");
    }
    auto& root = edit::findEditorRoot(owner);
    menu.showMenuAsync(
        juce::PopupMenu::Options()
            .withTargetScreenArea({screen.x, screen.y, 1, 1})
            .withParentComponent(&root == &owner ? nullptr : &root),
        [alive = std::weak_ptr<SetMenus*>(self), this, isRoom, edits = model.editCounter](int choice) {
            // The ids stand for indexes, which another edit may shift, so a changed edit counter
            // cancels the choice.
            if (alive.lock() == nullptr || choice <= 0 || view.model.editCounter != edits)
                return;
            if (!isRoom && choice >= renameItemBase) {
                const auto index = choice - renameItemBase;
                // The hook expects a tab, not an index: articulation 5 at position 2 of the strip
                // is tab 3.
                const auto at = std::find(articulationOrder.begin(), articulationOrder.end(), index);
                if (at != articulationOrder.end())
                    hooks.renameArticulation(static_cast<int>(at - articulationOrder.begin()) + 1);
                return;
            }
            confirmDeleteDef(isRoom, choice - 1);
        });
}

void SetMenus::confirmDeleteDef(bool isRoom, int index)
{
    if (!canDeleteDef(isRoom, index))
        return;
    const auto& model = view.model;
    std::size_t count = 0;
    // Counts across the whole set and not just the visible page, as the question speaks of every
    // page.
    for (const auto& [uid, slot] : model.uidIndex) {
        const auto& sample = model.samples[static_cast<std::size_t>(slot)];
        count += (isRoom ? sample.layer : sample.articulation) == index ? 1 : 0;
    }
    const std::string kind = isRoom ? "room channel" : "articulation";
    const std::string other = isRoom ? "articulation" : "room channel";
    const auto& stored = (isRoom ? model.layers : model.articulations)[static_cast<std::size_t>(index)].name;
    const std::string name = isRoom ? roomChannelLabel(stored) : stored;
    prompts.ask(OverlayPrompts::Look::Warning, "Delete " + kind,
                "Delete \"" + name + "\" and its " + std::to_string(count) + (count == 1 ? " sample" : " samples") +
                    " from this QUB? This includes samples on every " + other + " page. You can undo this.",
                {"Delete", "Cancel"},
                [alive = std::weak_ptr<SetMenus*>(self), this, isRoom, index,
                 edits = model.editCounter](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr || answer != OverlayPrompts::Answer::First ||
                        view.model.editCounter != edits)
                        return;
                    // Asked again at the moment of deletion, because the answer arrives long after
                    // the first check.
                    if (canDeleteDef(isRoom, index))
                        view.model.deleteDefinition(isRoom, static_cast<std::uint32_t>(index));
                    hooks.afterEdit();
                });
}

void SetMenus::showBandMenu(std::int32_t band, juce::Point<int> screen)
{
    if (band < 0 || static_cast<std::size_t>(band) >= view.model.bands.size())
        return;
    juce::PopupMenu menu;
    // With a single group the item is shown disabled, as its samples would have no group to move
    // to.
    menu.addItem(1, "Delete dynamic group...", view.model.bands.size() >= 2);
    auto& root = edit::findEditorRoot(owner);
    menu.showMenuAsync(
        juce::PopupMenu::Options()
            .withTargetScreenArea({screen.x, screen.y, 1, 1})
            .withParentComponent(&root == &owner ? nullptr : &root),
        [alive = std::weak_ptr<SetMenus*>(self), this, band, edits = view.model.editCounter](int choice) {
            if (alive.lock() != nullptr && choice == 1 && view.model.editCounter == edits)
                confirmDeleteBand(band);
        });
}

void SetMenus::confirmDeleteBand(std::int32_t band)
{
    const auto count = static_cast<std::int32_t>(view.model.bands.size());
    if (count < 2 || band < 0 || band >= count)
        return;
    // This is a displayed number, counted from 1. Deleting band 3, shown as group 4, names group
    // 3; band 0 has no lower neighbour and names group 2. It only words the question: `deleteBand`
    // does the moving and must pick the same group.
    const std::int32_t receiving = band > 0 ? band : 2;
    prompts.ask(OverlayPrompts::Look::Warning, "Delete dynamic group",
                "Delete dynamic group " + std::to_string(band + 1) +
                    "? Its samples on every room channel and articulation page will move to dynamic group " +
                    std::to_string(receiving) + ". You can undo this.",
                {"Delete", "Cancel"},
                [alive = std::weak_ptr<SetMenus*>(self), this, band,
                 edits = view.model.editCounter](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr || answer != OverlayPrompts::Answer::First ||
                        view.model.editCounter != edits)
                        return;
                    view.model.deleteBand(band);
                    hooks.afterEdit();
                });
}

// Takes the list by value so that it can move into the callback. The subject text is built before
// that move, while the uids are still here.
void SetMenus::confirmDelete(std::vector<std::uint64_t> uids)
{
    if (uids.empty())
        return;
    const auto& model = view.model;
    const bool one = uids.size() == 1;
    const auto* sample = one ? model.findSample(uids.front()) : nullptr;
    const std::string subject = !one ? std::to_string(uids.size()) + " samples"
                                : sample != nullptr && model.isLive(sample->uid) && !sample->name.empty()
                                    ? "\"" + sample->name + "\""
                                    : std::string{"this sample"};
    prompts.ask(OverlayPrompts::Look::Warning, one ? "Delete sample" : "Delete samples",
                "Delete " + subject + " from this qub? You can undo this.", {"Delete", "Cancel"},
                [alive = std::weak_ptr<SetMenus*>(self), this, uids = std::move(uids)](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr || answer != OverlayPrompts::Answer::First)
                        return;
                    // Samples deleted in the meantime are left out, and if none remain no command
                    // runs, so the history gets no empty step. Group and order key are read now,
                    // so edits made since the question are respected.
                    auto command = std::make_unique<logic::RemoveSamplesCmd>();
                    for (const auto uid : uids)
                        if (const auto* live = view.model.isLive(uid) ? view.model.findSample(uid) : nullptr)
                            command->entries.push_back({uid, live->bandId, live->orderKey});
                    if (!command->entries.empty())
                        view.model.execute(std::move(command));
                    hooks.afterEdit();
                });
}

} // namespace bt6::ui::qubedit
