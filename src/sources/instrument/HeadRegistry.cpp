#include "sources/instrument/HeadRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace bt6::sources {
namespace {

bool haveSameBits(const stream::Channels& a, const stream::Channels& b)
{
    return std::ranges::equal(a, b, [](std::span<const float> x, std::span<const float> y) {
        return std::ranges::equal(std::as_bytes(x), std::as_bytes(y));
    });
}

} // namespace

SharedHeads shareHeadAudio(const std::string& key, SharedHeads candidate)
{
    static std::mutex mutex;
    static std::multimap<std::string, SharedHeads::weak_type> tables;

    const std::scoped_lock lock(mutex);
    std::erase_if(tables, [](const auto& entry) { return entry.second.expired(); });
    for (auto [entry, end] = tables.equal_range(key); entry != end; ++entry) {
        SharedHeads known = entry->second.lock();
        if (known && (known == candidate || std::ranges::equal(*known, *candidate, haveSameBits)))
            return known;
    }
    tables.emplace(key, candidate);
    return candidate;
}

} // namespace bt6::sources
