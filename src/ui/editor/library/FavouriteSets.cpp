/*
 * Marks sets as favourites by fingerprint and keeps each favourite's stored lane settings in step
 * with the lane that plays it. The shared state is `remembered`, one record per lane, filled when
 * a playing set is marked or when a user load brings a favourite. The tick compares each record
 * with its lane, puts differences into the favourites table and delays the file write until the
 * changes pause. Loading takes the other direction: `lookUp` supplies the stored settings, and
 * `userLoadFinished` then starts the lane's record afresh.
 */
#include "ui/editor/library/FavouriteSets.h"

#include "processor/Loadout.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LaneSettingsBytes.h"
#include "ui/editor/library/LibraryLink.h"

namespace bt6::ui::editor {
namespace {

/// The favourites file is written this long after the last change of a remembered lane.
constexpr double saveDelayMs = 1000.0;

std::string absolutePath(const std::string& path)
{
    return path.empty() ? path : juce::File(juce::String::fromUTF8(path.c_str())).getFullPathName().toStdString();
}

} // namespace

FavouriteSets::FavouriteSets(EditorContext& shared, LibraryLink& libraryLink) : editor(shared), link(libraryLink) {}

// The binary search needs the client's ids in ascending order.
bool FavouriteSets::isFavourite(const lib::Fingerprint& id) const
{
    const auto ids = link.client().favorites().ids();
    return std::ranges::binary_search(*ids, id);
}

// The result points into `snapshot`, so the caller has to keep that snapshot in a local for as
// long as it uses the record.
const lib::IndexRecord* FavouriteSets::browsed(const std::string& path, const lib::IndexSnapshot& snapshot) const
{
    return snapshot.find(absolutePath(path));
}

void FavouriteSets::setFavourites(const juce::Array<juce::File>& files, bool on)
{
    const auto snapshot = link.client().browseSnapshot();
    for (const auto& file : files) {
        const auto path = file.getFullPathName().toStdString();
        const auto fingerprint = lib::fileFingerprint(path);
        std::vector<lib::Fingerprint> ids;
        if (fingerprint)
            ids.push_back(*fingerprint);
        // On removal the index may still hold the fingerprint of the file's earlier content, so
        // that one is cleared as well. It also lets a file that can no longer be read lose its
        // mark; adding such a file does nothing.
        if (const auto* record = browsed(path, snapshot);
            !on && record != nullptr && (!fingerprint || record->fingerprint != *fingerprint))
            ids.push_back(record->fingerprint);

        // A set that is already a favourite is passed over when adding, which leaves its stored
        // settings as they are.
        for (const auto& id : ids)
            if (!on || !isFavourite(id))
                rememberLaneSettings(id, path, on);
        if (on && fingerprint)
            link.client().requestRescan(path);
    }
    link.client().saveFavorites();
    juce::NullCheckedInvocation::invoke(onChanged);
}

// The lane selected in the editor wins. Failing that, all-lanes input takes the lowest lane that
// plays the file, while otherwise only the processor's current lane is considered.
std::optional<int> FavouriteSets::laneThatPlays(const std::string& path) const
{
    const auto wanted = absolutePath(path);
    const auto& sets = editor.processor.loadout().sets;
    const auto plays = [&](int lane) { return !sets.path(lane).empty() && absolutePath(sets.path(lane)) == wanted; };
    if (const int current = editor.shell.laneSelection.current(); plays(current))
        return current;
    if (editor.processor.loadout().modes.inputModeIsAllLanes()) {
        for (int lane = 0; lane < core::laneCount; ++lane)
            if (plays(lane))
                return lane;
        return std::nullopt;
    }
    const int current = editor.processor.context().currentLane;
    return plays(current) ? std::optional(current) : std::nullopt;
}

fmt::Bytes FavouriteSets::laneSettingsBytes(int lane) const
{
    return encodeLaneSettings(editor.processor.loadout().strips.snapshotLaneParams(lane));
}

void FavouriteSets::rememberLaneSettings(const lib::Fingerprint& id, const std::string& path, bool on)
{
    auto& favourites = link.client().favorites();
    auto entry = favourites.find(id);
    entry.favorite = on;
    // Milliseconds become whole seconds, so 5999 gives 5. A time that is already set is kept.
    if (on && entry.markedAt == 0)
        entry.markedAt = juce::Time::currentTimeMillis() / 1000;
    // Every lane that followed this favourite lets go first; otherwise the next tick could write
    // its settings over the entry stored here.
    for (auto& record : remembered)
        if (record.present && record.id == id)
            record = {};
    if (!on)
        entry.data.clear();
    else if (const auto lane = path.empty() ? std::nullopt : laneThatPlays(path)) {
        entry.data = laneSettingsBytes(*lane);
        // The path is kept exactly as the lane spells it, not as the absolute form, because the
        // tick compares the two strings directly.
        remembered[static_cast<std::size_t>(*lane)] = {id, editor.processor.loadout().sets.path(*lane), entry.data,
                                                       true};
    }
    favourites.put(id, entry);
}

juce::Array<juce::File> FavouriteSets::favouritePaths() const
{
    juce::Array<juce::File> files;
    for (const auto& record : link.client().browseSnapshot().records())
        if (isFavourite(record.fingerprint))
            files.add(juce::File(juce::String::fromUTF8(record.path.c_str())));
    return files;
}

std::uint64_t FavouriteSets::countFavourites(const juce::Array<juce::File>& files) const
{
    const auto snapshot = link.client().browseSnapshot();
    std::uint64_t count = 0;
    for (const auto& file : files)
        if (const auto* record = browsed(file.getFullPathName().toStdString(), snapshot))
            count += isFavourite(record->fingerprint) ? 1 : 0;
    return count;
}

// The table is updated at once; only the file write waits. Each change moves the deadline, so
// changes at 0 ms and 600 ms lead to one write at the first tick from 1600 ms on.
void FavouriteSets::syncFavouriteLaneSettings()
{
    auto& favourites = link.client().favorites();
    const double now = editor.processor.context().clock.nowMillis();
    const auto& sets = editor.processor.loadout().sets;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& record = remembered[static_cast<std::size_t>(lane)];
        if (!record.present)
            continue;
        // Another set in the lane ends the following before its settings are read, so they cannot
        // end up in the old favourite.
        if (sets.path(lane).empty() || sets.path(lane) != record.path) {
            record = {};
            continue;
        }
        auto data = laneSettingsBytes(lane);
        if (data == record.data)
            continue;
        auto entry = favourites.find(record.id);
        // The mark may have been removed since the record was made; putting the entry back would
        // store settings for a set that is no favourite.
        if (!entry.favorite) {
            record = {};
            continue;
        }
        entry.data = data;
        favourites.put(record.id, entry);
        record.data = std::move(data);
        dirty = true;
        saveDueMs = now + saveDelayMs;
    }
    if (dirty && now >= saveDueMs) {
        dirty = false;
        link.client().saveFavorites();
    }
}

// Writes a change whose delay has not run out yet. Clearing the flag in the same step keeps a
// second call from writing again.
void FavouriteSets::saveIfChanged()
{
    if (std::exchange(dirty, false))
        link.client().saveFavorites();
}

std::optional<FavouriteLoad> FavouriteSets::lookUp(const std::string& path) const
{
    const auto fingerprint = lib::fileFingerprint(path);
    if (!fingerprint)
        return std::nullopt;
    const auto favourite = link.client().favorites().find(*fingerprint);
    if (!favourite.favorite)
        return std::nullopt;
    FavouriteLoad found{*fingerprint};
    // Settings that cannot be decoded do not cost the file its favourite status: the result then
    // has no `laneSettings`.
    if (auto settings = decodeLaneSettings(favourite.data))
        found.laneSettings = std::make_shared<const params::LaneSnapshot>(std::move(*settings));
    return found;
}

void FavouriteSets::userLoadFinished(const UserLoad& load)
{
    if (load.lane < 0 || load.lane >= core::laneCount)
        return;
    auto& record = remembered[static_cast<std::size_t>(load.lane)];
    // The lane's bytes at this moment become the baseline, so only later edits count as changes. A
    // load without a favourite clears the record.
    if (load.favouriteId)
        record = {*load.favouriteId, load.path, laneSettingsBytes(load.lane), true};
    else
        record = {};
}

} // namespace bt6::ui::editor
