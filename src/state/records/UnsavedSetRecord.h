#pragma once

#include "core/Lane.h"
#include "state/records/ChunkExtension.h"

#include <string>

namespace bt6::state {

/// Lets a restored session find work that was never saved to the library. Its paths are not checked on reading.
struct UnsavedSetRecord {
    static constexpr int provenanceCount = 5;

    bool present = false;
    std::string tag; ///< Empty, or the instance id: 16 lower-case hex digits.
    std::uint8_t editorLane = 0;
    bool dirty = false;
    std::uint8_t provenance = 0; ///< Where the edited set came from.
    std::uint64_t editorStamp = 0;
    std::string editorSource;
    std::string editorSnapshot;
    core::PerLane<std::vector<std::string>> dropSources; ///< The audio files that were dropped on each lane.
    ChunkExtension extension;

    /// Forgets the edited set; the tag and the dropped files stay.
    void clearEditor()
    {
        editorLane = 0;
        dirty = false;
        provenance = 0;
        editorStamp = 0;
        editorSource.clear();
        editorSnapshot.clear();
    }

    bool operator==(const UnsavedSetRecord&) const = default;
};

} // namespace bt6::state
