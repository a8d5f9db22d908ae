#pragma once

#include "processor/Loadout.h"
#include "processor/session/SavedTrackMap.h"
#include "state/block/PagedBytes.h"

namespace bt6 {

/// Gathers everything that an instance remembers into one state block.
class SessionSaver {
public:
    SessionSaver(ProcessorContext& shared, Loadout& laneLoadout, SavedTrackMap& savedMap)
        : context(shared), loadout(laneLoadout), trackMap(savedMap)
    {}

    /// Not the audio thread. It takes the state lock.
    state::PagedBytes save(SavePurpose purpose);

    /// What `save` would write for the host, less the track's analysis, which goes on without the user. Equal
    /// settings give equal bytes. Not the audio thread. It takes the state lock.
    state::PagedBytes saveSettings();
    /// The session that `saveSettings` writes.
    std::unique_ptr<state::SessionState> captureSettings();

private:
    std::unique_ptr<state::SessionState> capture(SavePurpose purpose);
    std::optional<state::HostedInstrumentState> captureHostedInstrument() const;
    void refreshRetainedState();

    ProcessorContext& context;
    Loadout& loadout;
    SavedTrackMap& trackMap;
};

} // namespace bt6
