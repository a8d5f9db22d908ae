#pragma once

#include "map/edits/SourceBinding.h"
#include "map/session/MapStore.h"

namespace bt6::map {

/// What a new layout did to the edits of both maps.
struct RelocationStats {
    std::uint64_t bound = 0;
    std::uint64_t moved = 0;
    std::uint64_t lost = 0;
    std::uint64_t reattached = 0;
    std::uint64_t kitChanges = 0; ///< the kit map's share of the last three

    std::uint64_t changes() const noexcept { return moved + lost + reattached; }

    bool operator==(const RelocationStats&) const = default;
};

/// Which source plays where on the track, as of the last analysis. Segments are sorted by start. Message thread.
class DocumentLayout {
public:
    explicit DocumentLayout(MapStore& mapStore) noexcept : store(mapStore) {}

    /// The stretches that no audio covers, in which detecting again finds no hits.
    void setDocumentSpans(RangeSet spans) { uncovered = std::move(spans); }
    const RangeSet& documentSpans() const noexcept { return uncovered; }

    /// Whether the segments are the known ones and more, as when the host is still opening its document. Without
    /// `force`, only inside the track's length.
    bool needsDocumentPass(std::span<const SourceSegment> segments, bool force) const;

    /// Takes the edits of both maps along to the new layout.
    RelocationStats applyDocumentPass(std::vector<SourceSegment> segments, bool keepPlayback);

    std::span<const SourceSegment> lastSegments() const noexcept { return known; }

    void forgetSegments() noexcept;

private:
    RelocationStats relocateEdits(MapKind kind, std::span<const SourceSegment> segments);

    MapStore& store;
    RangeSet uncovered;
    std::vector<SourceSegment> known;
    RangeSet settledSpans; ///< all that any layout has covered
};

} // namespace bt6::map
