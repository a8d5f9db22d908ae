#pragma once

#include <string>
#include <vector>

namespace bt6::reverb {

/// The impulse responses that a lane can choose from, sorted by name.
struct IrCatalog {
    struct Entry {
        int id = 0; ///< its position
        std::string name;
        std::string path;
    };

    /// The "*.wav" files of a folder; empty when there is no such folder.
    static IrCatalog ofFolder(const std::string& folder);
    static IrCatalog sortAndNumber(std::vector<Entry> found);

    /// Null for an id that is not in the catalogue.
    const Entry* find(int id) const;

    std::vector<Entry> entries;
};

/// The entry that suits the lane, else the first; -1 for an empty catalogue.
int defaultIrForLane(int lane, const IrCatalog& catalog);

} // namespace bt6::reverb
