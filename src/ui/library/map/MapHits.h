#pragma once

#include "ui/library/map/MapGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

namespace bt6::ui::library {

class LibraryViewModel;
struct QubEntry;

/// What lies under a point of the similarity map: a library entry, or a community dot by its place in the model's
/// community list.
struct MapHit {
    int lane = -1, index = -1;
    int community = -1, communityLane = -1;
};

/// The model's entries as the map walks them: an entry by lane and index, how many there are, which is nearest a
/// point, and the bounds of the dots that pass the filters. Holds no state of its own. Message thread.
class MapHits {
public:
    MapHits(LibraryViewModel& model, const bool& compact) : model(model), compact(compact) {}

    /// Null for a lane or index that is not listed.
    const QubEntry* libraryEntry(int lane, int index) const;
    /// Library and community entries together.
    std::size_t entryCount() const;
    /// The library entry under the point, ignoring community dots.
    MapHit libraryAt(const MapView&, juce::Point<float>);
    /// The nearer of the library entry and the community dot under the point; the library entry on a tie.
    MapHit at(const MapView&, juce::Point<float>);
    /// The dots that pass the filters, with the recorded point; none when no dot does.
    std::optional<MapRect> dataBounds();

private:
    LibraryViewModel& model;
    const bool& compact;
};

} // namespace bt6::ui::library
