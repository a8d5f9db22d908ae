#pragma once

#include "ara/analysis/RunnerJob.h"
#include "ara/controller/AraDocumentController6.h"

#include <deque>
#include <functional>

namespace bt6::ara {

/// The background thread of a bound instance, which runs its reader jobs one at a time and hands each result back to
/// the message thread. While a job reads, the document controller may be told its source, so that playback reads
/// something else. Jobs queued at the front run first, the latest first, and survive `clearPending`.
///
/// Message thread. The jobs run on its own thread.
class AraJobRunner final : private juce::Thread {
public:
    using OnDone = std::function<void(AraAnalysisJob6::Result)>;

    /// Starts the thread. `controller` must outlive the runner.
    explicit AraJobRunner(AraDocumentController6& controller);
    /// Asks the running job to stop and waits for it; neither its callback nor a pending one is called.
    ~AraJobRunner() override;

    /// A null job drops `onDone` uncalled. `onDone` runs on the message thread unless the result went stale.
    void enqueue(std::unique_ptr<RunnerJob> job, OnDone onDone, bool front, bool publishSource);

    /// Drops the pending work that was not queued at the front, uncalled, and asks the running job to stop. The
    /// running job's result then goes stale unless it was queued at the front.
    void clearPending();

    /// Any thread. Grows with every `clearPending`.
    std::uint64_t generation() const noexcept { return generationCount.load(); }

    struct Item {
        std::unique_ptr<RunnerJob> job;
        OnDone onDone;
        bool front = false;
        bool publishSource = false;
    };

private:
    void run() override;
    bool takeNext(Item& item);

    AraDocumentController6& controller;
    juce::CriticalSection lock;
    std::deque<Item> items;
    std::atomic<bool> cancelRequested{false};
    std::atomic<std::uint64_t> generationCount{0};
    /// Cleared when the runner goes, so that a result posted just before is not handed to a gone owner.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace bt6::ara
