/*
 * Hosts one plug-in instance: builds it asynchronously, lends it to the mixer for rendering, and
 * saves and restores its state. Work on the instance belongs to the message thread; prepare,
 * captureState and restoreState pass their work there when called from another. Counters number
 * the requests, so a newer preparation, build or restored record outdates those still waiting. The
 * mixer gets an instance, or has it taken away, only under a Lease, and always before that
 * instance is deleted. A plug-in that cannot be found leaves its saved record in kept, which
 * captureState hands back.
 */
#include "hosting/BTPluginHost.h"

#include "core/log/Log.h"

#include <bit>

namespace bt6 {
namespace {

enum TraceCode : std::uint16_t { PreparePosted = 0x0918, WindowClosedWithOwner = 2331 };

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

fmt::Bytes stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation(block);
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    return {bytes, bytes + block.getSize()};
}

std::vector<std::uint32_t> gainWords(const OutputMixer& mixer)
{
    std::vector<std::uint32_t> words;
    for (int channel = 0; channel < host::maxHostedOutputs; ++channel)
        words.push_back(std::bit_cast<std::uint32_t>(mixer.gainDb(channel)));
    return words;
}

/// The saved plug-in among those of its bundle, by its id, else the first.
std::optional<juce::PluginDescription> findSaved(juce::AudioPluginFormatManager& formats,
                                                 const state::HostedInstrumentState& saved)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile(found, juce::CharPointer_UTF8(saved.fileOrIdentifier.c_str()));
    for (const auto* description : found)
        if (static_cast<std::uint32_t>(description->uniqueId) == saved.uniqueId)
            return *description;
    if (!found.isEmpty())
        return *found.getFirst();
    return std::nullopt;
}

/// Deletes a plug-in that the host no longer holds, on the message thread when the caller is not it.
///
/// A thread that holds the message manager's lock parks the message thread until it lets go, as a plug-in wrapper
/// does when it deletes its processor. A plug-in deleted there may need the message thread too: one built on JUCE
/// takes its own message lock on the thread that serves the run loop it was given, which is ours. So such a plug-in
/// goes with the next message, once the lock is let go; one that never runs (the message loop ended first) leaves it
/// undeleted, which is better than a process that never ends.
void letGo(std::unique_ptr<juce::AudioPluginInstance> plugin)
{
    auto* const messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread() ||
        !messages->currentThreadHasLockedMessageManager()) {
        plugin.reset();
        return;
    }
    // The capture is a raw pointer because callAsync takes a std::function, which must be
    // copyable, and a unique_ptr capture is not.
    juce::MessageManager::callAsync([held = plugin.release()] { delete held; });
}

} // namespace

BTPluginHost::BTPluginHost()
{
    formats.addFormat(new juce::VST3PluginFormat());
}

BTPluginHost::~BTPluginHost()
{
    // A thread that waits for the message thread must not wait for this one, which may be waiting for it.
    rendezvous.cancel();
    lifetime.end();
    closeWindow();
    if (instance) {
        // Listener and mixer both let go before the instance is deleted, or either could reach a
        // dead object.
        instance->removeListener(this);
        {
            const OutputMixer::Lease lease(mixer);
            mixer.lend(nullptr, 0);
        }
        letGo(std::move(instance));
    }
    if (removed)
        letGo(std::move(removed));
}

void BTPluginHost::prepare(double rate, int blockSize)
{
    // Counted on every call, whatever the thread. If calls 1, 2 and 3 are posted before any of
    // them runs, the count stands at 3, so 1 and 2 do nothing and 3 calls prepare again, now on
    // the message thread.
    const auto due = ++preparations;
    if (!onMessageThread()) {
        log::trace(PreparePosted, {rate, blockSize});
        // Only the latest of the preparations that wait there is applied.
        lifetime.post([this, rate, blockSize, due] {
            if (due == preparations)
                prepare(rate, blockSize);
        });
        return;
    }
    // A rate of 0 or less keeps the last one, and a small block is raised to the mixer's least
    // size.
    sampleRate = rate > 0.0 ? rate : sampleRate;
    blockFrames = std::max(blockSize, OutputMixer::leastBlockFrames);
    prepareInstance();
}

void BTPluginHost::prepareInstance()
{
    const OutputMixer::Lease lease(mixer);
    if (instance) {
        instance->releaseResources();
        // Buses may change only while the plug-in is released, so this sits between
        // releaseResources and prepareToPlay.
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails(sampleRate, blockFrames);
        instance->prepareToPlay(sampleRate, blockFrames);
        names = bt6::outputNames(*instance);
        roles = outputRoles(*instance);
    } else {
        names.clear();
        roles.clear();
    }
    mixer.lend(instance.get(), blockFrames);
}

engine::ConstStereoSpan BTPluginHost::render(std::span<const midi::MidiEvent> events, int frames) noexcept
{
    return mixer.render(events, frames);
}

std::uint8_t BTPluginHost::outputRole(int channel) const noexcept
{
    // A channel outside the known outputs gets role 0, as does every channel while roles is empty.
    return channel >= 0 && channel < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(channel)] : 0;
}

juce::String BTPluginHost::pluginName() const
{
    if (instance)
        return description.name;
    return juce::CharPointer_UTF8(kept.name.c_str());
}

void BTPluginHost::loadAsync(const juce::PluginDescription& chosen, Completion done)
{
    requestBuild(chosen, std::move(done), std::nullopt);
}

void BTPluginHost::requestBuild(const juce::PluginDescription& chosen, Completion done,
                                std::optional<state::HostedInstrumentState> restoring)
{
    std::uint64_t build = 0;
    {
        const std::scoped_lock lock(mutex);
        build = ++builds;
        // Overwriting pending makes a build still under way stale; its completion is dropped
        // without being called.
        pending = {build, std::move(done), std::move(restoring)};
    }
    setLoader(LoaderState::Loading);
    formats.createPluginInstanceAsync(
        chosen, sampleRate, blockFrames,
        [alive = lifetime.token(), this, build, chosen](std::unique_ptr<juce::AudioPluginInstance> made,
                                                         const juce::String& error) {
            // The host may be gone by the time the plug-in is ready. The token tells, and the
            // plug-in is then deleted with this callback.
            if (!alive.expired())
                onBuildReadyMessage(build, std::move(made), chosen, error);
        });
}

void BTPluginHost::onBuildReadyMessage(std::uint64_t build, std::unique_ptr<juce::AudioPluginInstance> made,
                                       const juce::PluginDescription& chosen, const juce::String& error)
{
    PendingBuild finished;
    {
        const std::scoped_lock lock(mutex);
        // With build 4 under way and 5 requested, pending holds 5: the result of 4 is discarded
        // here and its plug-in deleted.
        if (pending.build != build)
            return;
        // Taken out under the lock, so that the completion below runs without holding it and may
        // start another load.
        finished = std::exchange(pending, {});
    }

    if (!made) {
        const auto reason = error.isNotEmpty() ? error : juce::String("The plug-in could not be loaded");
        if (finished.restoring)
            keepMissing(*finished.restoring);
        // A plain load that fails leaves the plug-in in use as it was; only the trouble flag and
        // the loader state change.
        trouble = true;
        setLoader(LoaderState::Failed);
        changed(PluginChanged);
        juce::NullCheckedInvocation::invoke(finished.done, reason);
        return;
    }

    install(std::move(made), chosen);
    // install clears kept and sets up the instance, so the saved state and extension can only go
    // in after it.
    if (finished.restoring) {
        const auto& saved = *finished.restoring;
        if (!saved.pluginState.empty())
            instance->setStateInformation(saved.pluginState.data(), static_cast<int>(saved.pluginState.size()));
        kept.extension = saved.extension;
    }
    changed(PluginChanged);
    juce::NullCheckedInvocation::invoke(finished.done, juce::String());
}

void BTPluginHost::install(std::unique_ptr<juce::AudioPluginInstance> made, const juce::PluginDescription& chosen)
{
    // The window was made for the old instance and must go while that instance still exists.
    closeWindow();
    auto previous = std::move(instance);
    if (previous)
        previous->removeListener(this);
    {
        const OutputMixer::Lease lease(mixer);
        mixer.lend(nullptr, 0);
    }

    instance = std::move(made);
    description = chosen;
    kept = {};
    missing = false;
    trouble = false;
    prepareInstance();
    instance->addListener(this);
    setLoader(LoaderState::Loaded);
    // Deleted on the message thread, after the audio thread has let go of them, and while the new one keeps the run
    // loop that all of them were handed.
    previous.reset();
    removed.reset();
}

void BTPluginHost::unload()
{
    {
        const std::scoped_lock lock(mutex);
        // Makes a build still under way stale, so its plug-in is discarded when it arrives.
        pending = {};
    }
    closeWindow();
    if (instance) {
        instance->removeListener(this);
        {
            const OutputMixer::Lease lease(mixer);
            mixer.lend(nullptr, 0);
        }
        instance->releaseResources();
        // Set aside, not deleted: the next install or the destructor lets it go. Nothing is
        // overwritten here, since install empties removed before there is another instance to
        // unload.
        removed = std::move(instance);
    }
    description = {};
    kept = {};
    missing = false;
    trouble = false;
    names.clear();
    roles.clear();
    setLoader(LoaderState::Empty);
    changed(PluginChanged);
}

state::HostedInstrumentState BTPluginHost::captureState(bool on)
{
    if (onMessageThread())
        return describe(on);

    // Stays empty if the message thread never ran the call. The last record described is then
    // returned, so the caller still gets a state, though perhaps an older one.
    std::optional<state::HostedInstrumentState> captured;
    rendezvous.runOnMessageThread([&] { captured = describe(on); });
    if (captured)
        return std::move(*captured);
    const std::scoped_lock lock(mutex);
    return lastDescribed;
}

state::HostedInstrumentState BTPluginHost::describe(bool on)
{
    // Described before the lock is taken, as describeNow locks the same mutex itself when there is
    // no instance.
    auto record = describeNow(on);
    const std::scoped_lock lock(mutex);
    lastDescribed = record;
    return record;
}

state::HostedInstrumentState BTPluginHost::describeNow(bool on)
{
    if (!instance) {
        // A session saved while its plug-in is still being made saves the plug-in as it was restored.
        const std::scoped_lock lock(mutex);
        return pending.restoring.value_or(kept);
    }
    state::HostedInstrumentState record;
    record.loaded = true;
    record.switchedOn = on;
    record.formatFlag = description.pluginFormatName == "AudioUnit" ? 0 : 1;
    record.fileOrIdentifier = description.fileOrIdentifier.toStdString();
    record.uniqueId = static_cast<std::uint32_t>(description.uniqueId);
    record.name = description.name.toStdString();
    record.values = gainWords(mixer);
    record.pluginState = stateOf(*instance);
    // Not read from the plug-in but carried over from the record it was restored from.
    record.extension = kept.extension;
    return record;
}

void BTPluginHost::restoreState(const state::HostedInstrumentState& saved)
{
    std::uint64_t due = 0;
    {
        const std::scoped_lock lock(mutex);
        // The number and the record change together under the lock, so the newest number always
        // belongs to the queued record.
        due = ++generation;
        queuedRecord = saved;
    }
    if (onMessageThread())
        onStateReadyMessage(due);
    else
        lifetime.post([this, due] { onStateReadyMessage(due); });
}

void BTPluginHost::onStateReadyMessage(std::uint64_t due)
{
    std::optional<state::HostedInstrumentState> record;
    {
        const std::scoped_lock lock(mutex);
        // A direct call can overtake a posted one: restore 1 is posted, restore 2 is applied at
        // once, and when the message of 1 arrives its number is no longer the generation, so it
        // does nothing.
        if (due != generation || !queuedRecord)
            return;
        record = std::exchange(queuedRecord, std::nullopt);
    }
    applyRecord(*record);
}

void BTPluginHost::applyRecord(const state::HostedInstrumentState& saved)
{
    // A record with fewer values than there are outputs leaves the other gains alone; surplus
    // values are ignored.
    for (int channel = 0; channel < std::min<int>(host::maxHostedOutputs, saved.values.size()); ++channel)
        mixer.setGainDb(channel, std::bit_cast<float>(saved.values[static_cast<std::size_t>(channel)]));

    if (!saved.loaded) {
        unload();
        kept = saved;
        return;
    }
    // The same plug-in is already running, so it takes the saved state without being rebuilt. An
    // empty state leaves its settings as they are.
    if (instance && description.fileOrIdentifier.toStdString() == saved.fileOrIdentifier
        && static_cast<std::uint32_t>(description.uniqueId) == saved.uniqueId) {
        if (!saved.pluginState.empty())
            instance->setStateInformation(saved.pluginState.data(), static_cast<int>(saved.pluginState.size()));
        kept.extension = saved.extension;
        changed(PluginChanged);
        return;
    }

    const auto found = juce::File(juce::CharPointer_UTF8(saved.fileOrIdentifier.c_str())).exists()
                           ? findSaved(formats, saved)
                           : std::nullopt;
    if (!found) {
        // unload clears kept, missing and trouble, so keepMissing has to follow it.
        unload();
        keepMissing(saved);
        changed(PluginChanged);
        return;
    }
    requestBuild(*found, {}, saved);
}

void BTPluginHost::keepMissing(const state::HostedInstrumentState& saved)
{
    kept = saved;
    missing = true;
    trouble = true;
    setLoader(LoaderState::Failed);
}

bool BTPluginHost::openEditorWindow(bool toFront)
{
    if (!instance)
        return false;
    // The close callback posts the closing, since destroying the window at once would delete it
    // while its own callback still runs.
    if (!window)
        window = std::make_unique<PluginWindow>(*instance, pluginName(), [this] { lifetime.post([this] { closeWindow(); }); });
    else if (toFront)
        window->toFront(true);
    return true;
}

void BTPluginHost::setOwnerComponent(juce::Component* component)
{
    owner = component;
    if (window)
        window->toFront(false);
}

void BTPluginHost::releaseOwner(juce::Component* component)
{
    // A component that is no longer the owner must not close the window after another has taken
    // over.
    if (owner.getComponent() != component)
        return;
    owner = nullptr;
    if (window) {
        log::trace(WindowClosedWithOwner, {}, pluginName());
        closeWindow();
    }
}

void BTPluginHost::closeWindow()
{
    window.reset();
}

void BTPluginHost::changed(std::uint32_t bits)
{
    // The bits are set before onChange runs, so a listener that reads them there sees this change.
    pendingChanges |= bits;
    juce::NullCheckedInvocation::invoke(onChange);
}

void BTPluginHost::audioProcessorParameterChanged(juce::AudioProcessor*, int, float)
{
    // Only marks the change and does not call onChange, as a plug-in may report parameters from
    // the audio thread.
    pendingChanges |= PluginParameterChanged;
}

void BTPluginHost::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // A change of latency alone sets no bit.
    if (details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged)
        pendingChanges |= PluginParameterChanged;
}

} // namespace bt6
