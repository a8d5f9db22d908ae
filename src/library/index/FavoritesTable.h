#pragma once

#include "core/bytes/Bytes.h"
#include "library/index/Fingerprint.h"

#include <map>
#include <memory>
#include <mutex>

namespace bt6::lib {

struct FavEntry {
    bool favorite = false;
    std::int64_t markedAt = 0; ///< Seconds since 1970.
    fmt::Bytes data = {};      ///< How the lane was set up that played it; the editor's to read.

    bool operator==(const FavEntry&) const = default;
};

/// The user's favourites, by fingerprint, so that they follow a file that is moved. Not the audio thread.
class FavoritesTable {
public:
    /// Reads the file. One that is damaged is set aside under another name, since nothing can rebuild it.
    explicit FavoritesTable(std::string file);

    /// The default entry for a file that is no favourite.
    FavEntry find(const Fingerprint& id) const;

    /// An entry that is no favourite removes the file from the table.
    void put(const Fingerprint& id, const FavEntry& entry);

    /// Sorted. The pointer changes with every `put`.
    std::shared_ptr<const std::vector<Fingerprint>> ids() const;

    /// Fails, too, while a damaged file is in the way.
    bool save();

private:
    bool load();
    bool setDamagedFileAside() const;
    void listIds();

    const std::string path;
    mutable std::mutex mutex;
    std::map<Fingerprint, FavEntry> entries;
    std::shared_ptr<const std::vector<Fingerprint>> sortedIds;
    bool isBlocked = false;
};

} // namespace bt6::lib
