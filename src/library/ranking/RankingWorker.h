#pragma once

#include "core/threads/Worker.h"
#include "library/ranking/Ranking.h"

#include <mutex>

namespace bt6::core {

/// Ranks the whole library against one lane's hits, on a thread of its own. Not the audio thread.
class RankingWorker {
public:
    RankingWorker();

    /// The key stands for the other arguments: the same key again causes no work, and another abandons the last.
    void request(std::uint64_t key, lib::IndexSnapshot index, lib::RecordedHits hits, int lane);

    /// Forgets the request and the result.
    void reset();

    /// The last ranking that was finished while it was wanted; null before that.
    std::shared_ptr<const lib::Bpsr6> result() const;

    /// Grows with each result and each reset.
    std::uint64_t changeCount() const;

private:
    struct Request {
        std::uint64_t key = 0;
        lib::IndexSnapshot index;
        lib::RecordedHits hits;
        int lane = 0;
    };

    void serve();

    mutable std::mutex mutex;
    std::shared_ptr<const Request> wanted, pending;
    std::shared_ptr<const lib::Bpsr6> latest;
    std::uint64_t changes = 0;

    Worker thread;
};

} // namespace bt6::core
