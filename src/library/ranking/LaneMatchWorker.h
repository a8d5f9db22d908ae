#pragma once

#include "core/threads/Worker.h"
#include "library/ranking/Ranking.h"

#include <mutex>

namespace bt6::core {

/// Ranks each lane's class against that lane's own sound, on a thread of its own. Lanes that do not exist are
/// ignored. Not the audio thread.
class LaneMatchWorker {
public:
    struct Match {
        std::uint64_t key = 0;                    ///< Of the request that it answers.
        std::shared_ptr<const lib::Psr6> ranking; ///< Null until there is an answer.
    };

    LaneMatchWorker();

    /// The key stands for the other arguments: the same key again causes no work, and another abandons the lane's
    /// last. A lane with neither hits nor a loaded set gets an empty ranking at once.
    void request(int lane, std::uint64_t key, lib::IndexSnapshot index, lib::RecordedHits hits, lib::SoundId loaded);

    /// Forgets all requests and results.
    void reset();

    Match result(int lane) const;

    /// Grows with each new result and each reset.
    std::uint64_t generation() const;

private:
    struct Request {
        std::uint64_t key = 0;
        lib::IndexSnapshot index;
        lib::RecordedHits hits;
        lib::SoundId loaded;
    };

    struct LaneRecord {
        std::shared_ptr<const Request> wanted, pending;
        Match match;
    };

    /// False when no lane was waiting.
    bool serveFirstWaitingLane();

    const std::shared_ptr<const lib::Psr6> emptyRanking = std::make_shared<const lib::Psr6>();

    mutable std::mutex mutex;
    PerLane<LaneRecord> lanes;
    std::uint64_t changes = 0;

    Worker thread;
};

} // namespace bt6::core
