#pragma once

#include "map/finish/WindowResult.h"

#include <map>
#include <memory>
#include <mutex>

namespace bt6::map {

/// Fkp6, the analysis cache: the finished windows of all sessions in the process, within one budget, so that going back
/// to earlier detection settings costs nothing. The least recently used go first. Any thread.
class Fkp6 {
public:
    using Result = std::shared_ptr<const finish::Fst6>;

    struct Key {
        std::uint64_t owner = 0;
        int lane = 0;
        std::uint64_t fingerprint = 0; ///< of the settings; with 0 nothing is cached
        std::uint64_t sourceKey = 0;
        finish::FinishWindow window;

        bool operator==(const Key&) const = default;
    };

    static std::shared_ptr<Fkp6> shared();

    explicit Fkp6(std::size_t budgetBytes = 64 << 20) noexcept : budget(budgetBytes) {}

    std::uint64_t registerOwner();
    void removeOwner(std::uint64_t owner);

    /// Drops the owner's entries, and refuses the results of work that began before.
    void invalidateOwner(std::uint64_t owner);

    std::uint64_t generationOf(std::uint64_t owner) const;
    std::size_t bytesOf(std::uint64_t owner) const;

    Result lookup(const Key& key);

    /// `ownerGeneration` is the one in which the work began.
    void insert(const Key& key, std::uint64_t ownerGeneration, Result result);

private:
    struct Entry {
        Key key;
        Result result;
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };

    void eraseEntriesOf(std::uint64_t owner);
    std::size_t totalBytes() const noexcept;

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::map<std::uint64_t, std::uint64_t> generations;
    const std::size_t budget;
    std::uint64_t useClock = 0;
    std::uint64_t lastOwnerId = 0;
};

} // namespace bt6::map
