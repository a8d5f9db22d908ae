#pragma once

#include "store/download/DownloadCoordinator.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace bt6::core::store {

/// A store pack that comes with the product and is installed on its own.
struct KitItem {
    std::string id;
    std::string name;
    std::uint64_t bytes = 0;

    bool operator==(const KitItem&) const = default;
};

/// The catalog's packs of the product that can be installed and are not, once per id, in catalog order. None
/// until the catalog has loaded.
std::vector<KitItem> includedKitsFromCatalog(const std::vector<StorePack>& catalog, bool catalogLoaded,
    const std::set<std::string>& installedIds);

/// Where the kits that were asked for stand, together.
struct KitProgress {
    bool active = false; ///< One is queued, fetching, downloading or installing.
    bool failed = false; ///< None is active and one failed.
    std::string statusText; ///< Of the first active entry, else of the first failed one.
    int retrySeconds = 0;   ///< Of that entry, while it waits to try again.
    std::uint64_t totalBytes = 0;
    std::uint64_t installedBytes = 0; ///< Installed kits whole, running ones as far as they came.
    int percent = 0;                  ///< Of the total, at most 100.
};

/// Entries and sizes go pairwise; a missing size counts as the entry's own total.
KitProgress kitProgress(const std::vector<DownloadEntry>& pending, const std::vector<std::uint64_t>& sizes);

/// Whether the entry waits, fetches, downloads or installs.
bool isUnderWay(DownloadEntry::State state) noexcept;

} // namespace bt6::core::store
