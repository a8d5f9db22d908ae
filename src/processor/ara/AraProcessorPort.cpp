/*
 * Answers a document's questions about the bound instance and carries its orders out, by passing
 * each call to the unit of the processor that owns the matter. Plain readings come from the shared
 * context, while saving, stems, rendering and lane changes go to units of their own. Nothing is
 * cached here, so an answer is as fresh as the unit's. The locks are handed out and not taken in
 * these bodies, so a caller that needs one enters it first.
 */
#include "processor/ara/AraProcessorPort.h"

#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "processor/block/BlockRenderer.h"
#include "processor/diagnostics/AudioProbes.h"
#include "processor/host/HostNotifier.h"
#include "processor/host/LatencyReport.h"
#include "processor/kit/KitSupervisor.h"
#include "processor/session/StateKeeper.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/trackmap/TrackMapDriver.h"

namespace bt6 {

namespace {

// Copies the whole block into bytes that the caller owns, so the result no longer depends on the
// saved block's lifetime.
fmt::Bytes copyOf(const state::PagedBytes& block)
{
    return {block.data(), block.data() + block.size()};
}

} // namespace

std::int64_t AraProcessorPort::instanceNumber() const noexcept
{
    return static_cast<std::int64_t>(processor.context().instanceNumber());
}

double AraProcessorPort::sampleRate() const noexcept
{
    // A session rate of 0 or less comes out as 44100, so the caller may divide by the result.
    return processor.context().usableSampleRate();
}

int AraProcessorPort::blockSize() const noexcept
{
    return processor.context().blockSize.load();
}

params::InputMode AraProcessorPort::inputMode() const noexcept
{
    return processor.context().inputMode();
}

int AraProcessorPort::currentLane() const noexcept
{
    return processor.context().currentLane.load();
}

bool AraProcessorPort::isOffline() const noexcept
{
    return processor.isNonRealtime();
}

engine::DrumEngine& AraProcessorPort::engine() noexcept
{
    return processor.context().engine;
}

const engine::DrumEngine& AraProcessorPort::engine() const noexcept
{
    return processor.context().engine;
}

const juce::CriticalSection& AraProcessorPort::callbackLock() const noexcept
{
    return processor.getCallbackLock();
}

juce::CriticalSection& AraProcessorPort::stateLock() noexcept
{
    return processor.context().stateLock;
}

map::MapSession& AraProcessorPort::map() noexcept
{
    return processor.context().map;
}

OriginalAuditionCache& AraProcessorPort::auditionCache() noexcept
{
    return processor.context().auditionCache;
}

void AraProcessorPort::refreshLatency()
{
    processor.latency().refresh();
}

map::AnalysisInput AraProcessorPort::laneAnalysisInput(int lane) const
{
    return processor.standalone().laneAnalysisInput(lane);
}

fmt::Bytes AraProcessorPort::saveState()
{
    return copyOf(processor.stateKeeper().save(SavePurpose::Host));
}

fmt::Bytes AraProcessorPort::saveStateForDocument()
{
    return copyOf(processor.stateKeeper().save(SavePurpose::AraDocument));
}

void AraProcessorPort::restoreState(const fmt::Bytes& bytes)
{
    // Takes the same way in as a state that the host restores. The length goes through as an int,
    // which bounds the size of the state.
    processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
}

std::unique_ptr<state::SessionState> AraProcessorPort::captureSettings()
{
    return processor.stateKeeper().captureSettings();
}

// Sets the listed parameters from plain values, not normalised ones, while the notifier is muted.
// Ids that this instance does not have are passed over, and the rest of the list still applies.
void AraProcessorPort::setParametersQuietly(const params::ParamValueList& parameters)
{
    auto& context = processor.context();
    // Lives until the method returns, so it covers every parameter in the list.
    const HostNotifier::MuteScope mute(context.notifier);
    for (const auto& [id, value] : parameters) {
        auto* parameter = context.parameters.getParameter(id);
        if (!parameter)
            continue;
        const float current = context.parameters.getRawParameterValue(id)->load();
        // An exact comparison in plain units: a parameter that already holds the value is not set
        // again, which spares its listeners a change that is none.
        if (current == value)
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Snapping comes before normalising, as the legal steps are in plain units. In a linear
        // range of 0 to 100 with a step of 1, 49.6 snaps to 50 and is set as 0.5.
        parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(value)));
    }
}

int AraProcessorPort::mainOutputChannels() const
{
    return processor.getMainBusNumOutputChannels();
}

void AraProcessorPort::setFinishSource(FinishSource source)
{
    processor.trackMap().hostTrackSource = std::move(source);
}

void AraProcessorPort::watchLanes(LaneHooks hooks)
{
    auto& loadout = processor.loadout();
    // The hook is moved into the closure, which outlives this call. An empty hook counts as an
    // absent analyser, just as one that answers false does.
    loadout.detectionWatch.analyser = [ready = std::move(hooks.canAnalyse)] {
        return ready && ready() ? DetectionWatch::Analyser::Ready : DetectionWatch::Analyser::Absent;
    };
    loadout.detectionWatch.analyseAgain = std::move(hooks.analyseAgain);
    // The wrapper is always callable, so the lane unit may call it even when the document gave no
    // hook.
    loadout.currentLane.onLaneMoved = [moved = std::move(hooks.laneSwitched)](int fromLane, int toLane) {
        if (moved)
            moved(fromLane, toLane);
    };
}

ara::ProcessorPort::StemStatus AraProcessorPort::stems() const noexcept
{
    // The worker can be null, so its flags are read only behind that check. Each atomic is loaded
    // by itself: the fields may come from slightly different moments and are not one consistent
    // snapshot.
    auto& kit = processor.kit();
    const auto* worker = kit.feed().worker();
    const auto& status = kit.pipelineStatus();
    return {.state = status.state.load(),
            .separating = kit.isSeparating(),
            .workerPresent = worker != nullptr,
            .workerRunning = worker != nullptr && worker->isRunning(),
            .workerResyncing = worker != nullptr && worker->isResyncing(),
            .settled = status.settled.load(),
            .missing = status.stemsMissing.load()};
}

std::int64_t AraProcessorPort::stemLookAhead() const noexcept
{
    // A negative latency is reported as no look-ahead: -1 gives 0, while 2048 stays 2048.
    return std::max(processor.kit().feed().latency(), 0);
}

void AraProcessorPort::restartStemsAfterJump(bool heardAtOnce, bool offline) noexcept
{
    auto& kit = processor.kit();
    auto& feed = kit.feed();
    // This check stands before the worker is dereferenced; without a usable feed there is nothing
    // to restart.
    if (!feed.isAvailable())
        return;
    // The resync is requested before the kit restarts, so the worker already has the request when
    // the kit begins anew.
    feed.worker()->requestResync(true);
    kit.restartAfterJump(heardAtOnce, offline);
}

juce::AudioPlayHead::PositionInfo AraProcessorPort::playPosition() const noexcept
{
    // Without a play head, or when it knows no position, the caller gets an empty PositionInfo
    // whose optional fields are all unset.
    if (auto* playHead = processor.getPlayHead())
        if (const auto known = playHead->getPosition())
            return *known;
    return {};
}

void AraProcessorPort::renderUnheard(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                     const engine::TransportSnapshot& transport) noexcept
{
    // As a job, the block stays out of the live capture, the document peak and the audition
    // player. The renderer's refusal of an empty or oversized block is not passed on; the buffer
    // then keeps what it held.
    processor.renderer().renderBlockMain(buffer, midi, transport, BlockPurpose::Job);
}

std::uint64_t AraProcessorPort::previewOutputCount() const noexcept
{
    return processor.renderer().previewOutputCount();
}

float AraProcessorPort::longestBlockMs() const noexcept
{
    return processor.probes().timer.longestBlockMs.load();
}

float AraProcessorPort::largestDocumentSample() const noexcept
{
    return processor.renderer().largestDocumentSample();
}

lib::PreviewPlayer& AraProcessorPort::previewPlayer() noexcept
{
    return processor.previewPlayer();
}

} // namespace bt6
