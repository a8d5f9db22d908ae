// What the library model does with a click, a key step or a map click: loading and auditioning, the debounce of
// automatic previews, favourites, the store detail modal's purchase state, and the model's own texts.

#include "ui/library/model/LibraryViewModel.h"

#include "core/bytes/Fnv1a.h"
#include "platform/PathText.h"
#include "ui/widgets/sets/RouteChoices.h"

#include <filesystem>
#include <set>

namespace bt6::ui::library {
namespace {

/// A keyboard step this soon after an automatic preview does not start another.
constexpr std::uint32_t stepDebounceMs = 140;
/// Nor does anything on the same entry this soon.
constexpr std::uint32_t sameEntryDebounceMs = 400;

constexpr std::string_view middleDot = "\xC2\xB7";

bool mayStartAutoPreview(std::uint8_t gesture)
{
    using logic::ListPreviewGesture;
    return gesture == static_cast<std::uint8_t>(ListPreviewGesture::Click) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Step) ||
           gesture == static_cast<std::uint8_t>(ListPreviewGesture::Map);
}

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
    return core::Fnv1a64{}.addText(path).value() >> 1;
}

} // namespace

// --- Activation and preview ----------------------------------------------------------------------------------------

void LibraryViewModel::activateRow(int row, std::uint8_t gesture)
{
    ensureRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    if (rowEntries[row].isUninstalledOffer()) {
        openStoreRow(rows[row].lane, rows[row].index);
        return;
    }
    cursor = row;
    rebuild(true, true);
    activationGesture = gesture;
    if (onActivate)
        onActivate();
    else
        afterActivate();
}

void LibraryViewModel::afterActivate()
{
    loadCurrent();
    const std::uint8_t gesture = activationGesture;
    activationGesture = 0;
    if (gesture == 0)
        return;
    if (const QubEntry* entry = currentEntry();
        entry != nullptr && shouldAutoPreview(*entry, gesture, static_cast<std::uint64_t>(cursor)))
        previewRow(cursor, -1);
}

void LibraryViewModel::setCursor(int row)
{
    ensureRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rowEntries[row].isUninstalledOffer())
        return;
    cursor = row;
    rebuild(true, true);
}

void LibraryViewModel::loadCurrent()
{
    const QubEntry* entry = currentEntry();
    if (entry == nullptr || !loadEntry)
        return;
    const QubEntry copy = *entry; // the hook may change the lists
    loadEntry(singleLaneMode ? lane : rows[cursor].lane, copy);
}

void LibraryViewModel::clickMapRow(int row)
{
    ensureRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    if (rowEntries[row].isUninstalledOffer()) {
        openStoreRow(rows[row].lane, rows[row].index);
        return;
    }
    const LibraryRowRef ref = rows[row];
    const QubEntry entry = rowEntries[row];
    cursor = row;
    rebuild(true, true);
    const bool preview = shouldAutoPreview(entry, static_cast<std::uint8_t>(logic::ListPreviewGesture::Map),
                                           static_cast<std::uint64_t>(row));
    if (loadEntry)
        loadEntry(singleLaneMode ? lane : ref.lane, entry);
    if (preview && previewEntry)
        previewEntry(ref.lane, entry, entry.articulationNumber());
}

void LibraryViewModel::pickRandomRow()
{
    ensureRows();
    std::vector<int> candidates;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (!rowEntries[row].isUninstalledOffer())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    const double unit = randomUnit ? randomUnit() : 0.0;
    const auto count = static_cast<double>(candidates.size());
    const int k = std::clamp(static_cast<int>(count * unit), 0, static_cast<int>(candidates.size()) - 1);
    cursor = candidates[k];
    rebuild(true, true);
}

void LibraryViewModel::previewRow(int row, int articulation)
{
    ensureRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || !previewEntry)
        return;
    const QubEntry entry = rowEntries[row];
    if (entry.isPending())
        return;
    previewEntry(rows[row].lane, entry, articulation < 0 ? entry.articulationNumber() : articulation);
}

void LibraryViewModel::previewEntryByPath(const QubEntry& given, std::uint8_t gesture)
{
    if (given.path.empty())
        return;
    const QubEntry* listed = nullptr;
    for (int k = 0; k < laneCount && listed == nullptr; ++k)
        for (const QubEntry& entry : laneLists[k])
            if (entry.path == given.path) {
                listed = &entry;
                break;
            }
    const QubEntry entry = listed != nullptr ? *listed : given;
    if (shouldAutoPreview(entry, gesture, pathKey(given.path)) && previewEntry)
        previewEntry(lane, entry, entry.articulationNumber());
}

bool LibraryViewModel::shouldAutoPreview(const QubEntry& entry, std::uint8_t gesture, std::uint64_t key)
{
    if (!autoPreviewEnabled || !autoPreviewEnabled() || !previewTransport)
        return false;
    if (const auto transport = previewTransport(); !transport.valid || transport.playing())
        return false;
    if (!previewEntry || entry.isUninstalledOffer() || entry.isPending() || !mayStartAutoPreview(gesture))
        return false;
    if (!nowMs)
        return true;

    const std::uint32_t now = nowMs();
    if (lastPreviewValid) {
        const std::uint32_t elapsed = now - lastPreviewAt;
        if (gesture == static_cast<std::uint8_t>(logic::ListPreviewGesture::Step) && elapsed < stepDebounceMs)
            return false;
        if (key == lastPreviewKey && elapsed < sameEntryDebounceMs)
            return false;
    }
    lastPreviewValid = true;
    lastPreviewAt = now;
    lastPreviewKey = key;
    return true;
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
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const LibraryRowRef ref = rows[row];
    QubEntry& entry = laneLists[ref.lane][ref.index];
    entry.favourite = !entry.favourite;
    const QubEntry copy = entry;
    if (onFavouriteToggled)
        onFavouriteToggled(ref.lane, ref.index);
    setFavouriteForPath(copy.path, copy.favourite);
    if (peer != nullptr)
        peer->setFavouriteForPath(copy.path, copy.favourite);
    commit();
}

void LibraryViewModel::setFavouriteForPath(const std::string& path, bool favourite)
{
    if (path.empty())
        return;
    for (auto* lists : {&laneLists, &baseLists})
        for (EntryList& list : *lists)
            for (QubEntry& entry : list)
                if (entry.path == path)
                    entry.favourite = favourite;
    commit();
}

// --- Store row -----------------------------------------------------------------------------------------------------

void LibraryViewModel::openStoreRow(int offerLane, int index)
{
    offerLane = clampLane(offerLane);
    if (index < 0 || index >= static_cast<int>(laneLists[offerLane].size()))
        return;
    const QubEntry& entry = laneLists[offerLane][index];
    if (entry.storeId.empty())
        return;
    storeOpen = true;
    storeLane = offerLane;
    storeIndex = index;
    storeState = entry.installed                        ? storeInstalled
                 : entry.purchasing && entry.percent < 1 ? storePurchasing
                 : entry.purchasing                      ? storeDownloading
                                                         : storeOffer;
    storePercent = entry.purchasing ? entry.percent : 0;
    if (onStoreRowOpened)
        onStoreRowOpened();
    commit();
}

void LibraryViewModel::closeStoreModal()
{
    if (storeState == storePurchasing) {
        if (QubEntry* entry = storeEntry()) {
            entry->purchasing = false;
            entry->percent = 0;
        }
        if (purchaseCancelled)
            purchaseCancelled(storeLane, storeIndex);
    }
    setStoreClosed();
    commit();
}

void LibraryViewModel::setStoreClosed()
{
    storeOpen = false;
    storeLane = Lane::Snare;
    storeIndex = -1;
    storeState = storeOffer;
    storePercent = 0;
}

const QubEntry* LibraryViewModel::storeEntry() const
{
    if (!storeOpen || !isLane(storeLane) || storeIndex < 0 ||
        storeIndex >= static_cast<int>(laneLists[storeLane].size()))
        return nullptr;
    return &laneLists[storeLane][storeIndex];
}

QubEntry* LibraryViewModel::storeEntry()
{
    return const_cast<QubEntry*>(std::as_const(*this).storeEntry());
}

std::string LibraryViewModel::storeButtonText() const
{
    switch (storeState) {
    case storePurchasing:
        return "PURCHASING\xE2\x80\xA6";
    case storeDownloading:
        return "DOWNLOADING " + std::to_string(storePercent) + "%";
    case storeInstalled:
        return "INSTALLED \xE2\x9C\x93";
    default:
        break;
    }
    // An offer whose price is unknown shows no made-up price.
    std::string_view price;
    if (const QubEntry* entry = storeEntry())
        if (const auto dot = entry->detail.find(middleDot); dot != std::string::npos)
            price = trimBlanks(std::string_view(entry->detail).substr(dot + middleDot.size()));
    return price.empty() ? std::string("BUY") : "BUY \xC2\xB7 " + std::string(price);
}

bool LibraryViewModel::buyStoreOffer()
{
    QubEntry* entry = storeEntry();
    if (entry == nullptr || entry->installed || entry->purchasing || storeState != storeOffer || !startPurchase)
        return false;
    if (!startPurchase(storeLane, storeIndex, *entry))
        return false;
    if (QubEntry* offer = storeEntry()) { // the hook may have changed the lists
        offer->purchasing = true;
        offer->percent = 0;
    }
    storeState = storePurchasing;
    commit();
    return true;
}

void LibraryViewModel::purchaseStarted()
{
    if (storeState != storePurchasing)
        return;
    storeState = storeDownloading;
    storePercent = 0;
    if (QubEntry* entry = storeEntry())
        entry->percent = 0;
    commit();
}

void LibraryViewModel::purchaseProgress(int percent)
{
    if (storeState != storeDownloading)
        return;
    storePercent = percent > 100 ? 100 : std::max(percent, storePercent);
    if (QubEntry* entry = storeEntry())
        entry->percent = storePercent;
    commit();
}

void LibraryViewModel::purchaseInstalled()
{
    storePercent = 100;
    if (QubEntry* entry = storeEntry()) {
        entry->purchasing = false;
        entry->installed = true;
        entry->percent = 100;
    }
    storeState = storeInstalled;
    commit();
}

void LibraryViewModel::purchaseFailed(std::string text)
{
    if (QubEntry* entry = storeEntry()) {
        entry->purchasing = false;
        entry->percent = 0;
    }
    if (storeState == storePurchasing || storeState == storeDownloading)
        storeState = storeOffer;
    storePercent = 0;
    storeError = std::move(text);
    commit();
}

// --- Community updates and texts -----------------------------------------------------------------------------------

bool LibraryViewModel::setCommunityUpdates(std::map<std::string, CommunityUpdate>&& updates)
{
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
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error)
        return nullptr;
    const auto found = communityUpdates.find(absolute.lexically_normal().string());
    return found == communityUpdates.end() ? nullptr : &found->second;
}

std::string LibraryViewModel::searchPlaceholder() const
{
    // A ride or crash set sits in both cymbal lanes and an articulation row shares its set's file, so files are
    // counted once; rows without a file (store offers) each count.
    std::set<std::string> files;
    std::size_t withoutFile = 0;
    for (const EntryList& list : laneLists)
        for (const QubEntry& entry : list) {
            if (entry.path.empty())
                ++withoutFile;
            else
                files.insert(entry.path);
        }
    const std::size_t total = files.size() + withoutFile;
    return "Search " + std::to_string(total) + " qubs\xE2\x80\xA6";
}

std::string LibraryViewModel::recordedLabel() const
{
    return "RECORDED " + upperAscii(laneNames[clampLane(recordedLane.value_or(lane))]);
}

std::string LibraryViewModel::rankPrompt()
{
    if (!rankHintDone) {
        const bool hasReference = rankFlag && rankLane == lane;
        rankHint = edit::tomqub::rankHint(listsReceived, lane, hasReference);
        rankHintDone = true;
    }
    return rankHint;
}

std::string LibraryViewModel::outsideLibraryName() const
{
    if (lasso || !mapReady || !loadedSelection || loadedSelection->lane != lane || loadedSelection->path.empty())
        return {};
    const auto& loaded = *loadedSelection;
    if (findLaneOf(lane, loaded.path, std::nullopt, loaded.id))
        return {};
    return fs::fileStem(loaded.path);
}

} // namespace bt6::ui::library
