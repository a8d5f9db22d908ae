/*
 * Keeps favourites in a map keyed by fingerprint and writes the whole file anew on each save.
 * After a change to the map a fresh sorted list is built, which readers get as a shared pointer
 * and can go on using without the lock. A damaged file is renamed before anything takes its place,
 * and until that works saving is blocked.
 */
#include "library/index/FavoritesTable.h"

#include "library/index/SealedList.h"
#include "platform/FileReplace.h"

namespace bt6::lib {

namespace {

constexpr SealedList favoritesFile{"BTFV\r\n\x1A\n", 2, "favourites file"};
/// Without the data.
constexpr SealedList firstFavoritesFile{"BTFV\r\n\x1A\n", 1, "favourites file"};

/// More than the editor ever stores.
constexpr std::uint32_t maxDataBytes = 4096;

} // namespace

FavoritesTable::FavoritesTable(std::string file) : path(std::move(file))
{
    if (fs::stat(path).exists && !load()) {
        entries.clear();
        // The rename can fail, and the flag then keeps `save` from writing over the damaged file.
        isBlocked = !setDamagedFileAside();
    }
    listIds();
}

FavEntry FavoritesTable::find(const Fingerprint& id) const
{
    const std::scoped_lock lock(mutex);
    const auto found = entries.find(id);
    return found == entries.end() ? FavEntry{} : found->second;
}

void FavoritesTable::put(const Fingerprint& id, const FavEntry& entry)
{
    const std::scoped_lock lock(mutex);
    if (entry.favorite)
        entries[id] = entry;
    else
        entries.erase(id);
    listIds();
}

std::shared_ptr<const std::vector<Fingerprint>> FavoritesTable::ids() const
{
    const std::scoped_lock lock(mutex);
    return sortedIds;
}

bool FavoritesTable::save()
{
    const std::scoped_lock lock(mutex);
    // Tries the rename again, so the block lifts once it succeeds or the file is gone.
    isBlocked = isBlocked && fs::stat(path).exists && !setDamagedFileAside();

    fmt::Bytes bytes = favoritesFile.begin(entries.size());
    for (const auto& [id, entry] : entries) {
        fmt::putBytes(bytes, id);
        fmt::putI64LE(bytes, entry.markedAt);
        fmt::putU32LE(bytes, static_cast<std::uint32_t>(entry.data.size()));
        fmt::putBytes(bytes, entry.data);
    }
    SealedList::seal(bytes);
    return !isBlocked && fs::replaceContent(path, bytes);
}

bool FavoritesTable::load()
{
    const auto readFirst = [this](fmt::ByteCursor& in) {
        const Fingerprint id = in.array<sizeof(Fingerprint)>();
        return entries.emplace(id, FavEntry{true, in.i64()}).second;
    };
    const auto readEntry = [this](fmt::ByteCursor& in) {
        const Fingerprint id = in.array<sizeof(Fingerprint)>();
        FavEntry entry{true, in.i64()};
        const auto length = in.u32();
        // Checked before the bytes are taken, so a length of 5000 refuses the entry.
        if (length > maxDataBytes)
            return false;
        const auto data = in.bytes(length);
        entry.data.assign(data.begin(), data.end());
        return in.ok() && entries.emplace(id, std::move(entry)).second;
    };
    fmt::Bytes bytes;
    if (!fs::readWholeFile(path, bytes))
        return false;
    if (favoritesFile.read(bytes, readEntry))
        return true;
    // The failed attempt may have left entries behind, which the second one would refuse as
    // duplicates.
    entries.clear();
    return static_cast<bool>(firstFavoritesFile.read(bytes, readFirst));
}

bool FavoritesTable::setDamagedFileAside() const
{
    std::string aside = path + ".damaged";
    // Looks for a free name to keep earlier damaged copies: `.damaged`, then `.damaged-2`, then
    // `.damaged-3`.
    for (int number = 2; fs::stat(aside).exists; ++number)
        aside = path + ".damaged-" + std::to_string(number);
    return fs::renameDurable(path, aside);
}

void FavoritesTable::listIds()
{
    // A new vector, since callers of `ids` may still be reading the old one. The map's order makes
    // it sorted.
    auto list = std::make_shared<std::vector<Fingerprint>>();
    for (const auto& [id, entry] : entries)
        list->push_back(id);
    sortedIds = std::move(list);
}

} // namespace bt6::lib
