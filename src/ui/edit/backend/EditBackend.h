#pragma once

#include "ui/edit/backend/HitEditing.h"
#include "ui/edit/backend/LaneInstruments.h"
#include "ui/edit/backend/LaneStacks.h"
#include "ui/edit/backend/LiveTransport.h"
#include "ui/edit/backend/PlayedSamples.h"
#include "ui/edit/backend/TrackDetection.h"
#include "ui/edit/backend/TrackSignal.h"

#include <functional>

namespace bt6::ui::edit {

/// All that the hit editor reaches outside itself, in seven roles that can be implemented apart.
///
/// Each operation's default is its answer when nothing is known, and also that for a lane or slot that does not exist.
/// Positions are frames on the session's timeline. A generation is only compared for equality, and references and
/// spans hold until the one that covers them moves. Message thread.
class EditBackend : public virtual HitEditing,
                    public virtual TrackDetection,
                    public virtual TrackSignal,
                    public virtual LiveTransport,
                    public virtual LaneInstruments,
                    public virtual LaneStacks,
                    public virtual PlayedSamples {
public:
    /// Called when something that was prepared in the background has arrived.
    std::function<void()> onAsyncData;
};

/// Knows nothing and refuses every edit.
class EmptyBackend : public EditBackend {
public:
    const map::HitMap& hitMap() const override { return emptyMap; }
    const map::HitMap& detectionMap() const override { return emptyMap; }

private:
    map::HitMap emptyMap;
};

} // namespace bt6::ui::edit
