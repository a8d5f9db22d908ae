/*
 * Connects the editor shell to the processor. The constructor installs the callbacks and the
 * access to parked settings that the shell and its undo steps use; each tick then brings the
 * latency, the Kit status, the edit lock and the ducking lamp up to date. The callbacks refer to
 * this object and to the processor without owning them, so they must not be called after either is
 * gone.
 */
#include "ui/editor/frame/ShellWiring.h"

#include "core/log/Log.h"
#include "processor/Loadout.h"
#include "processor/block/BlockRoad.h"

#include <cmath>

namespace bt6::ui::editor {
namespace {

constexpr int kitOverloadNotice = 7;
constexpr std::uint32_t changedByUndoStep = 4;

/// Lets an undo step reach the lanes of the input mode that it was made in.
class Records final : public shell::ParkedRecords {
public:
    explicit Records(Brontal6AudioProcessor& processor)
        : loadout(processor.loadout()), stateLock(processor.context().stateLock)
    {}

    bool inputModeIsAllLanes() const override
    {
        const juce::ScopedLock lock(stateLock);
        return loadout.modes.inputModeIsAllLanes();
    }

    Outcome setParkedParameter(int modeKey, const std::string& parameterId, float value) override
    {
        const juce::ScopedLock lock(stateLock);
        switch (loadout.parkedSettings.setParkedParam(storeOf(modeKey), parameterId, value)) {
        case ParkedSettings::WriteResult::Done: return Outcome::Stored;
        case ParkedSettings::WriteResult::NotApplicable: return Outcome::NotApplicable;
        case ParkedSettings::WriteResult::Failed: break;
        }
        // Failed leaves the switch and ends here, as would a result added later without a case of
        // its own.
        return Outcome::Refused;
    }

    bool setParkedChoice(int modeKey, int lane, int choice, const std::string& text) override
    {
        const juce::ScopedLock lock(stateLock);
        return loadout.parkedSettings.setParkedImpulseResponse(storeOf(modeKey), lane, {choice, text});
    }

    bool setParkedText(int modeKey, int lane, const std::string& text) override
    {
        const juce::ScopedLock lock(stateLock);
        return loadout.parkedSettings.setParkedMorphPath(storeOf(modeKey), lane, text);
    }

private:
    static params::ParkingStore storeOf(int modeKey)
    {
        // Only Kit has a store of its own; the keys of the other input modes all lead to the
        // shared one.
        return modeKey == kitKey ? params::ParkingStore::Kit : params::ParkingStore::Shared;
    }

    Loadout& loadout;
    const juce::CriticalSection& stateLock;
};

} // namespace

ShellWiring::ShellWiring(EditorContext& shared) : editor(shared)
{
    shell.undoHost.history.note = [&notifier = processor.context().notifier] {
        notifier.noteStateChanged(changedByUndoStep);
    };
    shell.undoHost.modeContext = std::make_unique<Records>(processor);
    shell.isEditLocked = [this] { return isEditLocked(); };
    // Hits from before the editor was there must not light the ducking lamp.
    processor.context().eventBus->skipToEnd(busCursor);
    wireSettingsHooks();
}

void ShellWiring::wireSettingsHooks()
{
    shell.engineSettings = [this] { return processor.loadout().sync.readEngineSettings(); };
    shell.isDuckReceiving = [this] { return processor.context().clock.nowMillis() < duckedUntilMs; };
    shell.setEngineSettings = [this](const settings::EngineSettings& settings) {
        const auto lock = editor.lockState();
        processor.loadout().sync.writeEngineSettings(settings);
    };
}

// The hits of a kit exist only as long as the model that finds them works.
bool ShellWiring::isEditLocked() const
{
    const auto lock = editor.lockState();
    return processor.context().isKitInputMode() && processor.kit().kitMapStatus().workerFailed;
}

void ShellWiring::tick(bool fileBusy)
{
    // 480 samples at 48000 Hz give 10 ms; a negative latency counts as 0.
    const double latencyMs = std::max(0, processor.getLatencySamples()) * 1000.0 / processor.context().usableSampleRate();
    shell.titleBar.setLatencyMs(static_cast<int>(std::llround(latencyMs)));
    showKitStatus(fileBusy);
    shell.syncEditLock();
    watchForDucking();
    if (auto* page = shell.settingsPage())
        page->refresh();
}

// The lamp listens to the other instances just as the engine does.
void ShellWiring::watchForDucking()
{
    constexpr double lampMs = 300.0;
    auto& context = processor.context();
    engine::EventBus::Events hits;
    context.eventBus->read(busCursor, 0, hits);
    // Moves on whatever the duck mode is, so that a later switch to Receive does not light the
    // lamp for old hits.
    context.eventBus->skipToEnd(busCursor);

    // A matching hit restarts the 300 ms: hits seen at 1000 and 1200 keep the lamp lit until 1500.
    const auto settings = processor.loadout().sync.readEngineSettings();
    if (settings.duckMode == settings::EngineSettings::Receive &&
        std::ranges::any_of(hits, [&](const auto& hit) { return hit.group == settings.duckGroup; }))
        duckedUntilMs = context.clock.nowMillis() + lampMs;
}

void ShellWiring::showKitStatus(bool fileBusy)
{
    const auto status = processor.kit().kitMapStatus();
    const bool overloaded = status.behindWhileLive;
    // Without audio callbacks the stems never settle in, and nobody is waiting to hear them.
    const auto& callbacks = processor.road().callbacks();
    // A last block time of 0 means that no callback has come yet. A worker that is starting counts
    // as awaited even without audio.
    const bool isAwaited = status.workerStarting || (callbacks.lastBlockMicros() != 0 && !callbacks.isIdle());
    shell.refreshKitNotice({.kitPreparing = isAwaited && processor.kit().isKitPreparing(),
                            .kitOverloaded = overloaded,
                            .fileBusy = fileBusy});
    // Logs only the change to overloaded. The exchange has to stand first: behind the test of
    // overloaded it would be skipped once the overload ends, the flag would stay set, and the next
    // overload would go unlogged.
    if (!std::exchange(kitOverloadLogged, overloaded) && overloaded)
        log::trace(traceNotice, {kitOverloadNotice, 0});
}

} // namespace bt6::ui::editor
