#pragma once

#include "map/session/EnginePort.h"

#include <utility>

namespace bt6::map {

/// Gives the engine its look-ahead, which can change only while the host stands still, and notices when that changes
/// the latency that the plan allows for. Message thread.
class EngineWindow {
public:
    explicit EngineWindow(EnginePort& enginePort) noexcept : port(enginePort) {}

    /// After the engine has been prepared.
    void takeStageDelay() noexcept { lastMaxStageDelay = port.stageDelay(); }

    /// True when the latency has changed. While the host plays, from the start of the block that begins its play, it
    /// does nothing, and `isPending` says so.
    bool apply(bool liveInput)
    {
        pending = port.hostPlays() || !port.setLiveWindow(liveInput);
        return !pending && std::exchange(lastMaxStageDelay, port.stageDelay()) != port.stageDelay();
    }

    bool isPending() const noexcept { return pending; }

private:
    EnginePort& port;
    bool pending = false;
    std::int64_t lastMaxStageDelay = 0;
};

} // namespace bt6::map
