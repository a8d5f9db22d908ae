#pragma once

#include "ui/edit/backend/EditBackend.h"

#include <list>
#include <map>

namespace bt6::ui::editor {

/// Sample outlines within a budget of bytes. The one used least lately goes first, but the newest always stays.
class PeakCache {
public:
    using Peaks = std::shared_ptr<const edit::ReplacementPeaks>;

    struct Key {
        std::uint64_t instrumentId = 0;
        int sample = 0;

        auto operator<=>(const Key&) const = default;
    };

    explicit PeakCache(std::size_t budgetBytes = 64 << 20) noexcept : budget(budgetBytes) {}

    /// Null when it is not there.
    Peaks find(Key key);
    void insert(Key key, Peaks peaks);
    void purge(std::uint64_t instrumentId);

private:
    struct Entry {
        Key key;
        Peaks peaks;
    };

    void erase(Key key);

    const std::size_t budget;
    std::size_t used = 0;
    std::list<Entry> byRecency; ///< the latest last
    std::map<Key, std::list<Entry>::iterator> index;
};

} // namespace bt6::ui::editor
