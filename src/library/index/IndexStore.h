#pragma once

#include "library/index/IndexRecord.h"

#include <functional>
#include <map>

namespace bt6::lib {

/// The index while it is being changed: one record for each path. One thread at a time.
class IndexStore {
public:
    using Filter = std::function<bool(const IndexRecord&)>;

    /// Null when the path is not listed. Valid until that record is erased.
    const IndexRecord* find(const std::string& path) const;

    void upsert(IndexRecord record);
    bool erase(const std::string& path);
    void eraseIf(const Filter& unwanted);

    /// Sorted by path; all of them without a filter.
    std::vector<IndexRecord> records(const Filter& wanted = {}) const;

    /// Grows with every change.
    std::uint64_t revision() const noexcept { return changes; }

private:
    std::map<std::string, IndexRecord> byPath;
    std::uint64_t changes = 0;
};

} // namespace bt6::lib
