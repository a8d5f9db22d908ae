#pragma once

#include "ui/edit/backend/EditBackend.h"
#include "ui/editor/edit/backend/SessionInstruments.h"
#include "ui/editor/edit/backend/SessionMaps.h"
#include "ui/editor/edit/backend/SessionSamples.h"
#include "ui/editor/edit/backend/SessionSignal.h"
#include "ui/editor/edit/backend/SessionStacks.h"

namespace bt6::ui::edit {

/// The hit editor's backend over a running instance: one class for each role. Message thread.
class SessionBackend final : public EditBackend,
                             public SessionEdits,
                             public SessionDetection,
                             public SessionSignal,
                             public SessionTransport,
                             public SessionInstruments,
                             public SessionStacks,
                             public SessionSamples {
public:
    /// `shared` and `history` must outlive it.
    SessionBackend(SessionAccess& shared, shell::UndoHost& history, SessionStacks::Hooks stackHooks)
        : SessionEdits(shared), SessionDetection(shared), SessionSignal(shared), SessionTransport(shared),
          SessionInstruments(shared), SessionStacks(shared, history, std::move(stackHooks)),
          SessionSamples(shared, [this] { juce::NullCheckedInvocation::invoke(onAsyncData); }),
          stateLock(shared.context.stateLock)
    {}

protected:
    /// The host may restore the whole state on a thread of its own.
    const juce::CriticalSection* readMutex() const noexcept override { return &stateLock; }

private:
    const juce::CriticalSection& stateLock;
};

} // namespace bt6::ui::edit
