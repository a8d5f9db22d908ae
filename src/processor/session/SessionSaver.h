#pragma once

#include "processor/Loadout.h"

namespace bt6 {

enum class SavePurpose {
    Host,
    AraDocument, ///< the document keeps the analysis curves itself
};

/// Gathers everything that an instance remembers into one state block.
class SessionSaver {
public:
    SessionSaver(ProcessorContext& shared, Loadout& laneLoadout) : context(shared), loadout(laneLoadout) {}

    /// Any thread but the audio thread. It takes the state lock.
    fmt::Bytes save(SavePurpose purpose);

private:
    std::optional<state::HostedInstrumentState> captureHostedInstrument() const;
    void refreshRetainedState();

    ProcessorContext& context;
    Loadout& loadout;
};

} // namespace bt6
