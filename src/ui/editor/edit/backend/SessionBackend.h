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
                             public editor::SessionEdits,
                             public editor::SessionDetection,
                             public editor::SessionSignal,
                             public editor::SessionTransport,
                             public editor::SessionInstruments,
                             public editor::SessionStacks,
                             public editor::SessionSamples {
public:
    /// `shared` and `history` must outlive it.
    SessionBackend(editor::SessionAccess& shared, shell::UndoHost& history, editor::SessionStacks::Hooks stackHooks)
        : editor::SessionEdits(shared), editor::SessionDetection(shared), editor::SessionSignal(shared),
          editor::SessionTransport(shared), editor::SessionInstruments(shared), editor::SessionStacks(
                                                                                    shared, history,
                                                                                    std::move(stackHooks)),
          editor::SessionSamples(shared, [this] { juce::NullCheckedInvocation::invoke(onAsyncData); }),
          stateLock(shared.context.stateLock)
    {}

protected:
    /// The host may restore the whole state on a thread of its own.
    const juce::CriticalSection* readMutex() const noexcept override { return &stateLock; }

private:
    const juce::CriticalSection& stateLock;
};

} // namespace bt6::ui::edit
