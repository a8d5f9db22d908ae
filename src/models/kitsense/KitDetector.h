#pragma once

#include "models/kitsense/KitBlock.h"
#include "models/kitsense/LanePath.h"

namespace bt6::kitsense {

/// One model at work at one rate: blocks in, events on the owner's timeline out. A "run" is the unbroken audio since
/// the last reset. One thread at a time; only construction allocates.
class KitDetector {
public:
    /// Throws a model error when the model cannot run as a stream.
    KitDetector(std::shared_ptr<const KitModel> kitModel, const DetectorSetUp& setUp, KitSenseCounters& totals);

    /// Whether anything listens to the side channel.
    bool usesSide() const noexcept { return lanePath != nullptr; }

    /// A block with stems is searched for hits; a block of the side channel alone is only kept.
    void runBlock(const KitBlock& block, EventSink& sink) noexcept;

    void resetRunState() noexcept;

private:
    void pushOnsetHits(EventSink& sink) noexcept;

    std::shared_ptr<const KitModel> model;
    KitSenseCounters& counters;
    ToRate44k resampler;
    const OnsetNetRunner primed;
    OnsetNetRunner live;
    std::unique_ptr<LanePath> lanePath;
    std::optional<std::int64_t> runPosition;
};

} // namespace bt6::kitsense
