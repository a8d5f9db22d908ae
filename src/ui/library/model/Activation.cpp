// What the library model does with a click, a key step or a map click: loading and auditioning, the debounce of
// automatic previews, favourites, the store detail modal's purchase state, and the model's own texts.

#include "ui/library/model/LibraryViewModel.h"

#include "core/bytes/Fnv1a.h"
#include "platform/PathText.h"
#include "ui/widgets/sets/RouteChoices.h"

#include <filesystem>

namespace bt6::ui::library {
namespace {

// Lets the click, step and map gestures of a list through and refuses any other value, so a newly
// added gesture starts no automatic preview until it is listed here.
bool mayStartAutoPreview(std::uint8_t gesture)
{
    using logic::ListPreviewGesture;
    return gesture == static_cast<std::uint8_t>(ListPreviewGesture::Click) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Step) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Map);
}

// Changes only a to z and ignores the locale, so the bytes of multi-byte UTF-8 characters pass
// through whole.
std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

/// The key under which the file browser's previews are debounced.
std::uint64_t pathKey(const std::string& path)
{
    // The shift clears the top bit, so the key also fits a signed 64-bit value without turning
    // negative.
    return core::Fnv1a64{}.addText(path).value() >> 1;
}

} // namespace

// --- Activation and preview ----------------------------------------------------------------------------------------

void LibraryViewModel::activateRow(int row, std::uint8_t gesture)
{
    ensureRows();
    if (!current.contains(row))
        return;
    // An offer that is not installed has nothing to load: it opens in the store, and the cursor
    // stays where it was.
    if (current.entries[row].isUninstalledOffer()) {
        openStoreRow(current.rows[row].lane, current.rows[row].index);
        return;
    }
    current.cursor = row;
    rebuild(true, true);
    // Stored before the hook runs, because the hook may itself call afterActivate(). With a hook
    // set, this method loads nothing; the load waits for that call.
    activationGesture = gesture;
    if (onActivate)
        onActivate();
    else
        afterActivate();
}

// Second half of an activation: loads the row under the cursor, then previews it if a gesture is
// waiting. A gesture of 0 means load only.
void LibraryViewModel::afterActivate()
{
    loadCurrent();
    const std::uint8_t gesture = activationGesture;
    // Cleared before anything is previewed, so one activation gives at most one automatic preview;
    // a repeated call just loads again.
    activationGesture = 0;
    if (gesture == 0)
        return;
    // The entry is fetched anew because the load may have changed the lists. The row number serves
    // as the debounce key, and -1 asks for the entry's own articulation.
    if (const QubEntry* entry = currentEntry();
        entry != nullptr && shouldAutoPreview(*entry, gesture, static_cast<std::uint64_t>(current.cursor)))
        previewRow(current.cursor, -1);
}

// Moves the cursor without loading or previewing. Rows out of range and offers not yet installed
// leave it alone.
void LibraryViewModel::setCursor(int row)
{
    ensureRows();
    if (!current.contains(row) || current.entries[row].isUninstalledOffer())
        return;
    current.cursor = row;
    rebuild(true, true);
}

void LibraryViewModel::loadCurrent()
{
    const QubEntry* entry = currentEntry();
    if (entry == nullptr || !loadEntry)
        return;
    const QubEntry copy = *entry; // the hook may change the lists
    // In single-lane mode the set goes to the selected lane, whichever lane lists it. With lane 2
    // selected and a row from lane 3, that mode loads into lane 2, otherwise into lane 3.
    loadEntry(singleLaneMode ? shared.lane : current.rows[current.cursor].lane, copy);
}

// Unlike activateRow(), loads directly and does not go through `onActivate`, so no gesture is left
// waiting for afterActivate().
void LibraryViewModel::clickMapRow(int row)
{
    ensureRows();
    if (!current.contains(row))
        return;
    if (current.entries[row].isUninstalledOffer()) {
        openStoreRow(current.rows[row].lane, current.rows[row].index);
        return;
    }
    // Both are copied before the rebuild and the load, either of which may replace the rows they
    // come from.
    const LibraryRowRef ref = current.rows[row];
    const QubEntry entry = current.entries[row];
    current.cursor = row;
    rebuild(true, true);
    // Decided before the load, so the transport state and the time that count are those of the
    // click itself.
    const bool preview = shouldAutoPreview(entry, static_cast<std::uint8_t>(logic::ListPreviewGesture::Map),
                                           static_cast<std::uint64_t>(row));
    if (loadEntry)
        loadEntry(singleLaneMode ? shared.lane : ref.lane, entry);
    if (preview && previewEntry)
        previewEntry(ref.lane, entry, entry.articulationNumber());
}

// Only moves the cursor, choosing among the rows that are not uninstalled offers; loading is left
// to the caller.
void LibraryViewModel::pickRandomRow()
{
    ensureRows();
    std::vector<int> candidates;
    for (int row = 0; row < static_cast<int>(current.rows.size()); ++row)
        if (!current.entries[row].isUninstalledOffer())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    // Without a generator the first candidate is taken. With 5 candidates, 0.5 gives 2.5 and so
    // index 2, while 1.0 gives 5, which the clamp brings back to 4.
    const double unit = randomUnit ? randomUnit() : 0.0;
    const auto count = static_cast<double>(candidates.size());
    const int k = std::clamp(static_cast<int>(count * unit), 0, static_cast<int>(candidates.size()) - 1);
    current.cursor = candidates[k];
    rebuild(true, true);
}

// Previews on request: neither the transport nor the debounce is asked here, so automatic callers
// must go through shouldAutoPreview() first. The sound goes to the row's own lane, even in
// single-lane mode.
void LibraryViewModel::previewRow(int row, int articulation)
{
    ensureRows();
    if (!current.contains(row) || !previewEntry)
        return;
    const QubEntry entry = current.entries[row];
    if (entry.isPending())
        return;
    previewEntry(current.rows[row].lane, entry, articulation < 0 ? entry.articulationNumber() : articulation);
}

void LibraryViewModel::previewEntryByPath(const QubEntry& given, std::uint8_t gesture)
{
    if (given.path.empty())
        return;
    // An entry already in the lists takes precedence over the one given, so its articulation and
    // pending state are the ones used.
    const QubEntry* listed = lanes.findByPath(given.path);
    const QubEntry entry = listed != nullptr ? *listed : given;
    if (shouldAutoPreview(entry, gesture, pathKey(given.path)) && previewEntry)
        previewEntry(shared.lane, entry, entry.articulationNumber());
}

// Decides whether a gesture may sound a preview by itself. A missing hook, a transport that is
// invalid or already playing, a pending entry or an uninstalled offer each rule it out.
bool LibraryViewModel::shouldAutoPreview(const QubEntry& entry, std::uint8_t gesture, std::uint64_t key)
{
    if (!autoPreviewEnabled || !autoPreviewEnabled() || !previewTransport)
        return false;
    if (const auto transport = previewTransport(); !transport.valid || transport.playing())
        return false;
    if (!previewEntry || entry.isUninstalledOffer() || entry.isPending() || !mayStartAutoPreview(gesture))
        return false;
    // The debounce comes last, so it sees only requests that passed every other check. Without a
    // clock there is no debounce and the request is admitted.
    return !nowMs || previewDebounce.admit(gesture, key, nowMs());
}

bool LibraryViewModel::canPreview(const QubEntry& entry) const
{
    return previewEntry && !entry.isPending();
}

// --- Favourites ----------------------------------------------------------------------------------------------------

void LibraryViewModel::toggleFavourite(int row)
{
    // A row outside the current list names no entry: taken as an index into the lane, it would mark another set.
    ensureRows();
    if (!current.contains(row))
        return;
    const LibraryRowRef ref = current.rows[row];
    // A reference into the lane's own list, so the flag changes there and not just in a copy held
    // by the current list.
    QubEntry& entry = lanes.shown[ref.lane][ref.index];
    entry.favourite = !entry.favourite;
    // Taken before the callback, so that the path and the new state survive if the callback
    // changes the lists and `entry` no longer refers to anything.
    const QubEntry copy = entry;
    if (onFavouriteToggled)
        onFavouriteToggled(ref.lane, ref.index);
    // Passes on the resulting state, not a second flip, so both models end with the same value
    // even if they differed before. An entry without a path keeps its change to itself.
    setFavouriteForPath(copy.path, copy.favourite);
    if (peer != nullptr)
        peer->setFavouriteForPath(copy.path, copy.favourite);
    commit();
}

// Does not forward to `peer`; two models that are each other's peer would otherwise call back and
// forth without end.
void LibraryViewModel::setFavouriteForPath(const std::string& path, bool favourite)
{
    if (path.empty())
        return;
    lanes.setFavourite(path, favourite);
    commit();
}

// --- Store row -----------------------------------------------------------------------------------------------------

void LibraryViewModel::openStoreRow(int offerLane, int index)
{
    if (!store.openOn(offerLane, index))
        return;
    if (onStoreRowOpened)
        onStoreRowOpened();
    commit();
}

void LibraryViewModel::closeStoreModal()
{
    // The cancellation comes before reset() and yields the lane and index of the offer, which the
    // hook needs to know what was dropped.
    if (const auto cancelled = store.cancelUnconfirmed(); cancelled && purchaseCancelled)
        purchaseCancelled(cancelled->lane, cancelled->index);
    store.reset();
    commit();
}

const QubEntry* LibraryViewModel::storeEntry() const
{
    return store.entry();
}

QubEntry* LibraryViewModel::storeEntry()
{
    return store.entry();
}

std::string LibraryViewModel::storeButtonText() const
{
    return store.buttonText();
}

bool LibraryViewModel::buyStoreOffer()
{
    // The order matters: the entry is dereferenced only after canBuy() has agreed, and a refusal
    // by the hook leaves the purchase state unmarked.
    if (!store.canBuy() || !startPurchase || !startPurchase(store.lane, store.index, *store.entry()))
        return false;
    store.markPurchasing(); // on the entry found again: the hook may have changed the lists
    commit();
    return true;
}

void LibraryViewModel::purchaseStarted()
{
    // This and the progress report commit only if the store accepts the mark; purchaseInstalled()
    // and purchaseFailed() commit in every case.
    if (store.markDownloading())
        commit();
}

void LibraryViewModel::purchaseProgress(int percent)
{
    if (store.markProgress(percent))
        commit();
}

void LibraryViewModel::purchaseInstalled()
{
    store.markInstalled();
    commit();
}

void LibraryViewModel::purchaseFailed(std::string text)
{
    store.markFailed(std::move(text));
    commit();
}

// --- Community updates and texts -----------------------------------------------------------------------------------

bool LibraryViewModel::setCommunityUpdates(std::map<std::string, CommunityUpdate>&& updates)
{
    // Equal updates return false, which tells the caller that nothing needs refreshing. This
    // method does not commit by itself.
    if (updates == communityUpdates)
        return false;
    communityUpdates = std::move(updates);
    return true;
}

const CommunityUpdate* LibraryViewModel::communityUpdateFor(const std::string& path) const
{
    if (communityUpdates.empty() || path.empty())
        return nullptr;
    if (const auto found = communityUpdates.find(path); found != communityUpdates.end())
        return &found->second;
    // Second try with the absolute, normalised path: with /home as working directory,
    // "kits/../a.qub" is looked up as "/home/a.qub". The error code keeps a file system failure
    // from throwing; it counts as no update.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error)
        return nullptr;
    const auto found = communityUpdates.find(absolute.lexically_normal().string());
    return found == communityUpdates.end() ? nullptr : &found->second;
}

std::string LibraryViewModel::searchPlaceholder() const
{
    return "Search " + std::to_string(lanes.setCount()) + " qubs\xE2\x80\xA6";
}

std::string LibraryViewModel::recordedLabel() const
{
    // Without a recorded lane the selected one is named; the clamp keeps the index inside
    // `laneNames`.
    return "RECORDED " + upperAscii(laneNames[clampLane(feed.recordedLane.value_or(shared.lane))]);
}

std::string LibraryViewModel::rankPrompt()
{
    // The text is built once and kept until `rankHintDone` is cleared, so whoever changes the lane
    // or the feed must clear that flag for the text to follow. A reference counts only if it
    // belongs to the selected lane.
    if (!rankHintDone) {
        const bool hasReference = feed.rankFlag && feed.rankLane == shared.lane;
        rankHint = edit::tomqub::rankHint(feed.listsReceived, shared.lane, hasReference);
        rankHintDone = true;
    }
    return rankHint;
}

// Names the loaded set when the lists do not hold it. The text stays empty during a lasso, before
// the map is ready, and for a selection that has no path or belongs to another lane.
std::string LibraryViewModel::outsideLibraryName() const
{
    if (current.lasso || !shared.mapReady || !shared.loadedSelection || shared.loadedSelection->lane != shared.lane ||
        shared.loadedSelection->path.empty())
        return {};
    const auto& loaded = *shared.loadedSelection;
    if (findLaneOf(shared.lane, loaded.path, std::nullopt, loaded.id))
        return {};
    return fs::fileStem(loaded.path);
}

} // namespace bt6::ui::library
