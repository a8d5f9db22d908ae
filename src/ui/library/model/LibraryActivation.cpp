/*
 * Carries out what a chosen row, map dot or browsed file leads to: it moves the cursor, loads the
 * set and may preview it. An activation runs in two halves, activateRow() and afterActivate(),
 * joined by the stored gesture so that a hook can come between them. Map clicks do everything in
 * one call. Automatic previews pass through shouldAutoPreview(), which also applies the debounce.
 * The cursor and the rows are shared through `parts`, so row numbers are checked after
 * ensureRows().
 */
#include "ui/library/model/LibraryActivation.h"

#include "core/bytes/Fnv1a.h"

#include <algorithm>
#include <vector>

namespace bt6::ui::library {
namespace {

bool mayStartAutoPreview(std::uint8_t gesture)
{
    using logic::ListPreviewGesture;
    return gesture == static_cast<std::uint8_t>(ListPreviewGesture::Click) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Step) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Map);
}

/// The key under which the file browser's previews are debounced.
std::uint64_t pathKey(const std::string& path)
{
    // Halving the hash keeps the top bit clear, so the value is never negative when read as
    // signed.
    return core::Fnv1a64{}.addText(path).value() >> 1;
}

} // namespace

// Not a plain test: for an uninstalled offer it opens the store and returns false. Call it only
// when the user really picks a row; setCursor() makes its own check without this effect.
bool LibraryActivation::loadableRow(int row)
{
    auto& current = parts.current;
    parts.walk.ensureRows();
    if (!current.contains(row))
        return false;
    if (current.entries[row].isUninstalledOffer()) {
        parts.owner.openStoreRow(current.rows[row].lane, current.rows[row].index);
        return false;
    }
    return true;
}

void LibraryActivation::activateRow(int row, std::uint8_t gesture)
{
    if (!loadableRow(row))
        return;
    parts.current.cursor = row;
    parts.owner.rebuild(true, true);
    // Must be set before the hook, which may run afterActivate() at once.
    activationGesture = gesture;
    if (parts.hooks.onActivate)
        parts.hooks.onActivate();
    else
        afterActivate();
}

void LibraryActivation::afterActivate()
{
    loadCurrent();
    const std::uint8_t gesture = activationGesture;
    // Taken out of the member first, so a later afterActivate() without a new gesture loads but
    // stays silent.
    activationGesture = 0;
    if (gesture == 0)
        return;
    // Read after the load, which may have changed the lists; the same number then serves as
    // debounce key and as the row to preview.
    const int cursor = parts.current.cursor;
    if (const QubEntry* entry = parts.walk.currentEntry();
        entry != nullptr && shouldAutoPreview(*entry, gesture, static_cast<std::uint64_t>(cursor)))
        previewRow(cursor, -1);
}

void LibraryActivation::setCursor(int row)
{
    auto& current = parts.current;
    parts.walk.ensureRows();
    if (!current.contains(row) || current.entries[row].isUninstalledOffer())
        return;
    current.cursor = row;
    parts.owner.rebuild(true, true);
}

void LibraryActivation::loadCurrent()
{
    const QubEntry* entry = parts.walk.currentEntry();
    auto* const sets = parts.hooks.world.sets;
    if (entry == nullptr || sets == nullptr)
        return;
    const QubEntry copy = *entry; // the load may change the lists
    // The row's lane is used unless single-lane mode directs every load to the selected lane.
    // Indexing with the cursor is valid here because currentEntry() returned an entry.
    sets->loadEntry(parts.singleLaneMode ? parts.shared.lane : parts.current.rows[parts.current.cursor].lane, copy);
}

void LibraryActivation::clickMapRow(int row)
{
    if (!loadableRow(row))
        return;
    auto& current = parts.current;
    // Copies, because the rebuild and the load below may replace the rows.
    const LibraryRowRef ref = current.rows[row];
    const QubEntry entry = current.entries[row];
    current.cursor = row;
    parts.owner.rebuild(true, true);
    // Asked before loading, so a change the load makes to the transport cannot alter the answer.
    const bool preview = shouldAutoPreview(entry, static_cast<std::uint8_t>(logic::ListPreviewGesture::Map),
                                           static_cast<std::uint64_t>(row));
    if (parts.hooks.world.sets != nullptr)
        parts.hooks.world.sets->loadEntry(parts.singleLaneMode ? parts.shared.lane : ref.lane, entry);
    // Needs no null check: shouldAutoPreview() returns true only if `previews` is set. The preview
    // uses the row's lane even where the load went to the selected one.
    if (preview)
        parts.hooks.world.previews->previewEntry(ref.lane, entry, entry.articulationNumber());
}

void LibraryActivation::pickRandomRow()
{
    auto& current = parts.current;
    parts.walk.ensureRows();
    std::vector<int> candidates;
    for (int row = 0; row < static_cast<int>(current.rows.size()); ++row)
        if (!current.entries[row].isUninstalledOffer())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    // With candidates 0, 2 and 5, a value of 0.7 gives 2.1, so index 2 and row 5. The clamp covers
    // a value of 1.0, which would point past the end.
    const double unit = parts.hooks.randomUnit ? parts.hooks.randomUnit() : 0.0;
    const auto count = static_cast<double>(candidates.size());
    const int k = std::clamp(static_cast<int>(count * unit), 0, static_cast<int>(candidates.size()) - 1);
    current.cursor = candidates[k];
    parts.owner.rebuild(true, true);
}

// A negative `articulation` stands for the entry's own. Transport and debounce are not consulted,
// so an explicit request sounds even during playback.
void LibraryActivation::previewRow(int row, int articulation)
{
    auto& current = parts.current;
    parts.walk.ensureRows();
    auto* const previews = parts.hooks.world.previews;
    if (!current.contains(row) || previews == nullptr)
        return;
    const QubEntry entry = current.entries[row];
    if (entry.isPending())
        return;
    previews->previewEntry(current.rows[row].lane, entry, articulation < 0 ? entry.articulationNumber() : articulation);
}

void LibraryActivation::previewEntryByPath(const QubEntry& given, std::uint8_t gesture)
{
    if (given.path.empty())
        return;
    // The listed entry is preferred for its current state; a file that no list knows is previewed
    // as given, on the selected lane.
    const QubEntry* listed = parts.lanes.findByPath(given.path);
    const QubEntry entry = listed != nullptr ? *listed : given;
    if (shouldAutoPreview(entry, gesture, pathKey(given.path)))
        parts.hooks.world.previews->previewEntry(parts.shared.lane, entry, entry.articulationNumber());
}

bool LibraryActivation::shouldAutoPreview(const QubEntry& entry, std::uint8_t gesture, std::uint64_t key)
{
    auto* const previews = parts.hooks.world.previews;
    if (previews == nullptr || !previews->autoPreviewEnabled())
        return false;
    // A running transport keeps automatic previews silent, and so does one that reports no valid
    // state.
    if (const auto transport = previews->previewTransport(); !transport.valid || transport.playing())
        return false;
    if (entry.isUninstalledOffer() || entry.isPending() || !mayStartAutoPreview(gesture))
        return false;
    // Placed last so that refused requests never reach the debounce. The key is a row number for
    // lists and the map, and a path hash for browsed files.
    return previewDebounce.admit(gesture, key, previews->nowMs());
}

// The same conditions previewRow() applies to a listed row, so a control enabled by this answer
// does not lead to a silent call.
bool LibraryActivation::canPreview(const QubEntry& entry) const
{
    return parts.hooks.world.previews != nullptr && !entry.isPending();
}

} // namespace bt6::ui::library
