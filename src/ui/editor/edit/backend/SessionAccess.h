#pragma once

#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "sources/instrument/Instrument.h"

namespace bt6::ui::editor {

/// What the roles of the session backend share. Each of their operations takes the state lock. Message thread.
struct SessionAccess {
    explicit SessionAccess(Brontal6AudioProcessor& owner) noexcept : processor(owner) {}

    [[nodiscard]] juce::ScopedLock lock() const { return juce::ScopedLock(context.stateLock); }

    /// A lane's own instrument for a negative slot. Null when the place does not exist or holds no samples.
    engine::InstrumentPtr instrument(int lane, int slot = -1) const
    {
        if (!core::isLane(lane))
            return nullptr;
        auto found = slot < 0 ? context.engine.laneInstrument(lane) : context.engine.slotInstrument(lane, slot);
        return found && found->hasSampleData() ? found : nullptr;
    }

    Brontal6AudioProcessor& processor;
    ProcessorContext& context = processor.context();
    Loadout& loadout = processor.loadout();
    map::MapSession& session = context.map;
    map::MapStore& store = session.store;

    /// Set while an undo step works on the input mode that is not playing.
    std::optional<params::ParkingStore> parkedTarget;

    /// Set while the live input is shown in place of this map.
    std::optional<map::MapKind> captureStandsFor;
};

} // namespace bt6::ui::editor
