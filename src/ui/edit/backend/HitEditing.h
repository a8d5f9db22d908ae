#pragma once

#include "map/hits/HitMap.h"

#include <string>

namespace bt6::ui::edit {

/// Names an edit in its map; 0 for one that was refused.
using EditId = std::uint32_t;

/// The backend's two hit maps, here called banks, and the user's edits of them.
class HitEditing {
public:
    static constexpr int noChoice = map::HitEdit::noArticulation;

    virtual ~HitEditing() = default;

    /// The active bank's. In the capture view it has neither hits nor edits.
    virtual const map::HitMap& hitMap() const = 0;

    /// Moves with every rebuild of the playing map.
    virtual std::uint64_t mapGeneration() const { return 0; }

    /// Names the recording whose hits the map holds; empty where the hits have no recording of their own.
    virtual std::string recordingIdentity() const { return {}; }

    virtual int sampleRate() const { return hitMap().rate; }

    /// Frames in an analysis sample.
    virtual int decimation() const { return 1; }

    virtual map::MapKind activeBank() const { return map::MapKind::Track; }

    /// None follows the map that is playing. Returns the choice before.
    virtual std::optional<map::MapKind> setActiveBank(std::optional<map::MapKind>) { return std::nullopt; }

    /// While the live input is shown in place of a map, edits are refused unless a bank has been chosen.
    virtual void setCaptureView(bool /*capture*/, map::MapKind /*standingFor*/) {}

    /// The detected hits within 30 ms, or an added one at exactly the position.
    virtual EditId removeHit(int /*lane*/, std::int64_t /*position*/) { return 0; }

    /// Only the hit at exactly the position.
    virtual EditId removeHitAt(int /*lane*/, std::int64_t /*position*/) { return 0; }

    /// `estimate` is its openness or pitch, and `choice` its hi-hat or tom class.
    virtual EditId addHit(int /*lane*/, std::int64_t /*position*/, float /*velocity*/, std::int64_t /*noteLength*/,
                          float /*estimate*/, int /*choice*/)
    {
        return 0;
    }

    /// Replaces an earlier shift.
    virtual EditId moveHit(int /*lane*/, std::int64_t /*position*/, std::int64_t /*shift*/) { return 0; }
    virtual EditId setHitVelocity(int /*lane*/, std::int64_t /*position*/, float /*velocity*/) { return 0; }

    /// `sample` counts from 1; 0 is the automatic choice.
    virtual EditId setHitDrum(int /*lane*/, std::int64_t /*position*/, int /*sample*/, int /*choice*/) { return 0; }
    virtual EditId setHitLength(int /*lane*/, std::int64_t /*position*/, std::int64_t /*noteLength*/) { return 0; }

    /// True when any of them was there.
    virtual bool revertEdits(std::span<const EditId>) { return false; }
    bool revertEdit(EditId id) { return revertEdits({&id, 1}); }

    /// Gives an edit that has been made again the id that it had, by which later undo steps know it.
    virtual void restoreEditId(EditId /*current*/, EditId /*former*/) {}

    /// Inside a batch, rebuilds are folded into one at its end. Batches nest.
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

} // namespace bt6::ui::edit
