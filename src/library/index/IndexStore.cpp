/*
 * Keeps the index records in a map ordered by path and counts what really changes, so comparing
 * two revisions tells whether the contents were touched in between.
 */
#include "library/index/IndexStore.h"

namespace bt6::lib {

const IndexRecord* IndexStore::find(const std::string& path) const
{
    const auto found = byPath.find(path);
    return found == byPath.end() ? nullptr : &found->second;
}

void IndexStore::upsert(IndexRecord record)
{
    // A new path first gets a default record here. Storing an equal record again leaves the count
    // alone.
    IndexRecord& stored = byPath[record.path];
    if (stored != record) {
        stored = std::move(record);
        ++changes;
    }
}

bool IndexStore::erase(const std::string& path)
{
    const std::size_t erased = byPath.erase(path);
    changes += erased;
    return erased > 0;
}

void IndexStore::eraseIf(const Filter& unwanted)
{
    changes += std::erase_if(byPath, [&](const auto& entry) { return unwanted(entry.second); });
}

std::vector<IndexRecord> IndexStore::records(const Filter& wanted) const
{
    std::vector<IndexRecord> list;
    for (const auto& [path, record] : byPath)
        if (!wanted || wanted(record))
            list.push_back(record);
    return list;
}

} // namespace bt6::lib
