#pragma once

#include "ara/model/ObjectId.h"
#include "ara/render/AraRenderer.h"

#include <cstdint>

namespace bt6::ara {

/// Keeps an instance's playback of the host's audio fed between blocks: the readers that the playback renderer or
/// the track's insert lacks, the reads ahead of a host that stands still, and the engine's knowledge of where the
/// playback renderer has regions to play.
///
/// Message thread. The audio thread reads what it swaps in only under the reader side of the edit lock.
class PlaybackUpkeep {
public:
    explicit PlaybackUpkeep(AraRenderer& trackRenderer) noexcept : renderer(trackRenderer) {}

    /// Opens the readers of the insert's sources in the track's insert, and those the prepared playback renderer
    /// lacks.
    void refreshReaders(const AraRenderer::Links& links);
    /// While the host stands still, the prepared playback renderer reads ahead of where it will start: two seconds,
    /// or in the track render what the preroll and the engine's latency need.
    void readAheadWhileStopped(const AraRenderer::Links& links);
    /// Tells the engine where the playback renderer has regions of `track` to play, when that changed.
    void publishRegionPlan(const AraRenderer::Links& links, TrackIdentity track);
    /// Ranges of the plan that the engine has, -1 before the first.
    std::int64_t regionPlanRanges() const noexcept { return planRanges; }

private:
    AraRenderer& renderer;
    std::uint64_t planHash = 0;
    std::int64_t planRanges = -1;
};

} // namespace bt6::ara
