#pragma once

#include "ui/edit/backend/HitEditing.h"
#include "ui/edit/backend/LaneInstruments.h"
#include "ui/edit/backend/LaneStacks.h"
#include "ui/edit/backend/LiveTransport.h"
#include "ui/edit/backend/PlayedSamples.h"
#include "ui/edit/backend/TrackDetection.h"
#include "ui/edit/backend/TrackSignal.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace bt6::ui::edit {

/// All that the hit editor reaches outside itself, in seven roles that can be implemented apart.
///
/// Each operation's default is its answer when nothing is known, and also that for a lane or slot that does not exist.
/// Positions are frames on the session's timeline. A generation is only compared for equality, and references and
/// spans hold until the one that covers them moves, and while a `ReadLock` is held. Message thread.
class EditBackend : public virtual HitEditing,
                    public virtual TrackDetection,
                    public virtual TrackSignal,
                    public virtual LiveTransport,
                    public virtual LaneInstruments,
                    public virtual LaneStacks,
                    public virtual PlayedSamples {
public:
    /// Keeps other threads from replacing what the references and spans point at, as a host's restore of the session
    /// would, for as long as it lives. Its holder may take it again.
    class [[nodiscard]] ReadLock {
    public:
        explicit ReadLock(const juce::CriticalSection* guarding) noexcept : mutex(guarding)
        {
            if (mutex != nullptr)
                mutex->enter();
        }
        ~ReadLock()
        {
            if (mutex != nullptr)
                mutex->exit();
        }
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;

    private:
        const juce::CriticalSection* mutex;
    };

    /// Held around every read of a reference or a span, and around whatever the view does in one go.
    ReadLock lockReads() const noexcept { return ReadLock(readMutex()); }

    /// Called when something that was prepared in the background has arrived.
    std::function<void()> onAsyncData;

protected:
    /// Null where no other thread changes the data.
    virtual const juce::CriticalSection* readMutex() const noexcept { return nullptr; }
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
