/*
 * Answers the mix page's questions from the engine, the parameters, the reverb sources and the
 * plug-in host, and passes its changes on to them. IR choices run under the state lock: the change
 * is made, an undo step is recorded if the state differs, and `followIrs()` renews the copy that
 * the page reads without a lock. Scope data comes through a `ScopeReader` and is withheld until
 * the engine is prepared. Where no plug-in host exists, the hosting calls return defaults or do
 * nothing.
 */
#include "ui/editor/mix/SessionMixBackend.h"

#include "params/Catalogue.h"
#include "ui/widgets/undo/AppliedChange.h"
#include "ui/widgets/undo/MixSlots.h"

namespace bt6::ui::mix {
namespace {

using IrState = reverb::LaneReverbSources::IrState;

// `setAudition()` casts one enum straight to the other, so their values have to agree.
static_assert(static_cast<int>(AuditionMode::AfterGate) == static_cast<int>(dsp::TapPoint::AfterGate) &&
              static_cast<int>(AuditionMode::AfterEq) == static_cast<int>(dsp::TapPoint::AfterEq) &&
              static_cast<int>(AuditionMode::AfterShaper) == static_cast<int>(dsp::TapPoint::AfterShaper));

/// Holds both responses, so undoing and redoing read no file. It is recorded when the change is already in effect.
using IrChangeAction = widgets::AppliedChange<IrState>;

std::string slotParameterId(int lane, int slot)
{
    return params::laneParamId(lane, widgets::mixSlotParamName(slot));
}

} // namespace

SessionMixBackend::SessionMixBackend(ProcessorContext& processor, shell::UndoHost& history)
    : context(processor), undoHost(history),
      hosted(dynamic_cast<BTPluginHost*>(processor.extensions.hostedInstrument.get()))
{
    rescanFactoryIrs();
}

bool SessionMixBackend::pollScopes(LaneScopeSink& sink)
{
    if (!context.engine.isPrepared())
        return false;
    scopes.drainInto(sink);
    return true;
}

double SessionMixBackend::scopeRate() const
{
    const auto& tap = context.engine.lane(core::Lane::Kick).effects.history.first;
    // Columns per second: at 48000 Hz with 64 samples to a column this gives 750. The kick's tap
    // answers for the whole console.
    return context.engine.isPrepared() ? tap.sampleRate() / tap.samplesPerColumn() : defaultScopeRate;
}

std::optional<MeterLevels> SessionMixBackend::laneMeters() const
{
    auto& engine = context.engine;
    if (!engine.isPrepared())
        return std::nullopt;

    MeterLevels levels{.master = std::max(engine.mixer().peak(0), engine.mixer().peak(1))};
    for (int lane = 0; lane < core::laneCount; ++lane)
        levels.lanes[lane] = engine.lane(lane).effects.meters.level;
    return levels;
}

void SessionMixBackend::rescanFactoryIrs()
{
    const juce::ScopedLock lock(context.stateLock);
    context.reverbs.refreshIrCatalog();
    // Takes the state lock again while it is held, which works because a `juce::CriticalSection`
    // is re-entrant.
    followIrs();
}

bool SessionMixBackend::followIrs()
{
    const juce::ScopedLock lock(context.stateLock);
    const auto& catalog = context.reverbs.irCatalog();

    KnownIrs current{.selections = context.reverbs.selections()};
    for (const auto& entry : catalog.entries)
        current.factoryNames.push_back(entry.name);
    for (int lane = 0; lane < core::laneCount; ++lane)
        current.defaults[lane] = reverb::defaultIrForLane(lane, catalog);
    // `exchange` stores the new snapshot and returns the old one, so the result is true only if
    // names, defaults or selections differ.
    return std::exchange(irs, current) != current;
}

std::string SessionMixBackend::selectIr(int lane, int factoryId)
{
    return recordIrChange(lane, [&] { return context.reverbs.selectFactoryIr(lane, factoryId); });
}

std::string SessionMixBackend::selectUserIr(int lane, const std::string& path)
{
    return recordIrChange(lane, [&] { return context.reverbs.selectUserIrFile(lane, path); });
}

std::string SessionMixBackend::recordIrChange(int lane, const std::function<std::string()>& select)
{
    // Undo and redo both run this with the state to restore. It sets that state directly and so
    // records no further step. The guard covers an undo step that outlives this backend.
    const auto apply = lifetime.guard([this, lane](const IrState& state) {
        const juce::ScopedLock lock(context.stateLock);
        context.reverbs.setIrState(lane, state);
        followIrs();
        juce::NullCheckedInvocation::invoke(onIrApplied, lane);
    });

    const juce::ScopedLock lock(context.stateLock);
    const auto before = context.reverbs.irState(lane);
    auto status = select();
    // Choosing what is already selected, or a choice that changes nothing, leaves no undo step.
    // The status text is returned either way.
    if (const auto& after = context.reverbs.irState(lane); after != before)
        undoHost.record("Reverb impulse", std::make_unique<IrChangeAction>(before, after, apply));
    followIrs();
    return status;
}

MasterState SessionMixBackend::masterState() const
{
    MasterState state{.pluginOn = params::isOn(context.rawValue("master.plugin.on")),
                      .hostReady = context.extensions.hostedInstrument != nullptr};
    if (!hosted)
        return state;
    // The loader state sits above the low eight bits, which the shift drops: 0x0203 gives 2.
    state.hostReady = static_cast<BTPluginHost::LoaderState>(hosted->loaderState() >> 8) == BTPluginHost::LoaderState::Loaded;
    if (const auto name = hosted->pluginName(); name.isNotEmpty()) {
        state.pluginName = name.toStdString();
        state.empty = false;
        state.statusFlag = hosted->statusFlag();
        state.pluginLoaded = hosted->hasInstance();
    }
    return state;
}

int SessionMixBackend::hostedOutputCount() const
{
    return hosted && hosted->hasInstance() ? static_cast<int>(hosted->outputNames().size()) : 0;
}

HostedOutput SessionMixBackend::hostedOutput(int index) const
{
    if (!hosted || index < 0)
        return {};
    const auto& names = hosted->outputNames();
    HostedOutput output;
    // Name, gain and role have separate limits. An index past the names can still have a gain, and
    // whatever is out of range keeps its default.
    if (index < static_cast<int>(names.size()))
        output.name = names[static_cast<std::size_t>(index)];
    if (index < host::maxHostedOutputs)
        output.gain = hosted->outputGain(index);
    if (hosted->hasInstance() && index < hosted->outputRoleCount())
        output.role = hosted->outputRole(index);
    return output;
}

void SessionMixBackend::setHostedOutputGain(int index, float gainDb)
{
    constexpr float unityStep = 64.0f, stepsPerDb = 8.0f;
    if (!hosted || index < 0 || index >= host::maxHostedOutputs)
        return;
    // The parameter counts in eighths of a dB with 64 as unity: 0 dB gives 64 and -6 dB gives 16.
    // Its id counts from one, so index 0 is `pmix.ch1.gain`. Outputs beyond the mix channels have
    // no parameter, and their gain goes to the host alone.
    if (index < params::kPluginMixChannelCount)
        params::setValueNotifying(context.parameters, "pmix.ch" + std::to_string(index + 1) + ".gain",
                                  gainDb * stepsPerDb + unityStep);
    hosted->setOutputGain(index, gainDb);
}

float SessionMixBackend::hostedOutputLevel(int index) const
{
    return hosted && index >= 0 && index < host::maxHostedOutputs ? hosted->outputLevel(index) : 0.0f;
}

bool SessionMixBackend::phaseInverted(int lane) const
{
    return params::isOn(context.laneValue(lane, "phase"));
}

void SessionMixBackend::setPhaseInverted(int lane, bool inverted)
{
    params::setBoolIfChanged(context.parameters, params::laneParamId(lane, "phase"), inverted);
}

float SessionMixBackend::laneValue(int lane, int slot) const
{
    return params::valueOr(context.parameters, slotParameterId(lane, slot), 0.0f);
}

void SessionMixBackend::setLaneValue(int lane, int slot, float value)
{
    params::setValueNotifying(context.parameters, slotParameterId(lane, slot), value);
}

void SessionMixBackend::setAudition(int lane, AuditionMode mode)
{
    context.engine.laneBank().auditionRequest =
        mode == AuditionMode::Off ? 0 : engine::LaneBank::auditionWord(lane, static_cast<dsp::TapPoint>(mode));
}

} // namespace bt6::ui::mix
