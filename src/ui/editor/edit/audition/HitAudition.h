#pragma once

#include "sources/preview/PreviewPlayer.h"
#include "ui/edit/backend/EditBackend.h"

namespace bt6::ui::editor {

/// Plays one hit as its lane would: the chosen sample, blended with the recording around it. Message thread.
class HitAudition {
public:
    HitAudition(lib::PreviewPlayer& previewPlayer, const edit::EditBackend& source) noexcept
        : player(previewPlayer), backend(source)
    {}

    /// Silent when the sample cannot be decoded.
    void auditionHit(const edit::HitAuditionFacts& facts);

private:
    struct RecordedTake {
        edit::OriginalAudio audio;
        std::int64_t wantedFrames = 0; ///< at the track's rate
    };

    RecordedTake recordedTake(const edit::HitAuditionFacts& facts, std::int64_t sampleFrames, int rate) const;

    lib::PreviewPlayer& player;
    const edit::EditBackend& backend;
    bool rangeNoteLogged = false;
};

} // namespace bt6::ui::editor
