/*
 * Joins loader, lane passes, kit pass and exporter into the standalone app's file workflow. The
 * constructor connects them to the processor's units by callbacks; after that poll() is the
 * regular tick that starts wanted kit passes and window fills, while loading, exporting and
 * cancelling come from outside. Calls that change jobs or notices take the state lock themselves.
 * Starts and stops of the device are counted, traced and passed on with the rest of the state as
 * tags for the crash reporter.
 */
#include "processor/standalone/StandaloneWorkflow.h"

#include "core/log/Log.h"
#include "processor/export/ExportTexts.h"
#include "processor/trackmap/TrackMapDriver.h"

namespace bt6 {
namespace {

constexpr std::uint16_t deviceRunCode = 0x0A08;
constexpr int blockSizeWithoutDevice = 512;

} // namespace

StandaloneWorkflow::StandaloneWorkflow(const Units& units)
    : session(units.loadout, units.player), kitPass(session, units.kitPath),
      exporter(session, units.kitPath, units.deviceCalls)
{
    // Under another host the hooks below stay unset, and the entry points that test isStandalone()
    // do nothing.
    if (!context.host.isStandalone())
        return;

    auto& loadout = units.loadout;
    // These hooks capture `this`, so they may be called only while the workflow lives.
    loadout.detectionWatch.analyser = [this] { return lanePasses.readiness(); };
    loadout.detectionWatch.analyseAgain = [this](int lane) { lanePasses.runPreRepass(lane); };
    loadout.detectionWatch.stopAnalysingAgain = [this] { lanePasses.cancelRepass(); };
    loadout.currentLane.onLaneMoved = [this](int from, int to) { lanePasses.followLane(from, to); };
    loadout.kitDetection.areCandidatesCurrent = [this](int lane) { return kitPass.areCandidatesCurrent(lane); };
    loadout.kitDetection.splitAgain = [this] { kitPass.resultLost(); };
    loadout.kit.isFileLoading = [this] { return session.isBusy(); };
    units.trackMap.wholeTrackSource = [this](int lane) { return lanePasses.makeFinishSource(lane); };

    loader.onLoadEnded = [this](FileLoader::Result result) {
        // Any other result leaves the kit pass as it was.
        if (result == FileLoader::Result::Installed)
            kitPass.fileInstalled();
        else if (result == FileLoader::Result::Cancelled)
            kitPass.suppress();
    };
}

juce::String StandaloneWorkflow::standaloneLoadFile(const juce::File& file)
{
    const juce::ScopedLock lock(context.stateLock);
    if (!context.host.isStandalone())
        return "The file workflow belongs to the standalone app.";
    if (session.isExporting())
        return standalone::loadDuringExport;

    prepareWithoutDevice();
    // An empty text means that the load was accepted. Only then are the lane passes stopped; a
    // refused load leaves the present file's analysis running.
    const auto refusal = loader.load(file);
    if (refusal.isEmpty())
        lanePasses.cancel();
    return refusal;
}

void StandaloneWorkflow::standaloneExport(const juce::File& destination, Exporter::Callback done)
{
    const juce::ScopedLock lock(context.stateLock);
    // The callback can arrive after the processor has gone, so the token is tested before anything
    // of `this` is touched. `done` is called in either case, after the lock taken here has been
    // released.
    exporter.start(destination,
                   [this, done = std::move(done), alive = context.lifetime.token()](auto outcome, const auto& text) {
                       if (!alive.expired()) {
                           const juce::ScopedLock lock(context.stateLock);
                           publishStandaloneStateTags();
                       }
                       done(outcome, text);
                   });
    publishStandaloneStateTags();
}

void StandaloneWorkflow::cancelStandaloneJobs()
{
    const juce::ScopedLock lock(context.stateLock);
    session.cancelJob();
    // The session's job and the lane passes are stopped separately: a window fill has a flag of
    // its own, and a re-pass also has a reservation to give back.
    lanePasses.cancel();
}

juce::File StandaloneWorkflow::loadedFile() const
{
    const juce::ScopedLock lock(context.stateLock);
    return session.loaded.file;
}

juce::String StandaloneWorkflow::recordingIdentity() const
{
    const juce::ScopedLock lock(context.stateLock);
    return session.recording;
}

void StandaloneWorkflow::watchStatesGivenOut(std::function<void(const juce::MemoryBlock&)> watcher)
{
    // Outside the standalone app the watcher is dropped, and stateGivenOut() then has nobody to
    // tell.
    if (context.host.isStandalone())
        stateWatcher = std::move(watcher);
}

void StandaloneWorkflow::stateGivenOut(const juce::MemoryBlock& state) const
{
    if (stateWatcher)
        stateWatcher(state);
}

StandaloneFileStatus StandaloneWorkflow::standaloneFileStatus() const
{
    const juce::ScopedLock lock(context.stateLock);
    // All three parts are read under one lock, so the controls get a picture of a single moment.
    auto status = session.status();
    status.kitReport = kitPass.report();
    status.sessionNotice = sessionNotice;
    return status;
}

void StandaloneWorkflow::tellOfSession(const juce::String& title, const juce::String& body)
{
    const juce::ScopedLock lock(context.stateLock);
    // The editor shows one notice at a time, each in place of the last: what the start found is told as one.
    if (sessionNotice.serial == 0)
        sessionNotice.title = title;
    // The first title stays and the bodies add up: after "x" and then "y" the body is "x", an
    // empty line and "y", and the serial is 2, which makes the editor show the longer text.
    sessionNotice.body = sessionNotice.body.isEmpty() ? body : sessionNotice.body + "\n\n" + body;
    ++sessionNotice.serial;
}

void StandaloneWorkflow::togglePlayback()
{
    // The transport stays as it is during an export; seek() keeps the same rule.
    if (session.isExporting())
        return;
    if (session.player.status().playing)
        session.player.pause();
    else
        session.player.rewindAtEnd();
}

void StandaloneWorkflow::seek(std::int64_t position)
{
    if (!session.isExporting())
        session.player.seek(position);
}

void StandaloneWorkflow::poll()
{
    if (!context.host.isStandalone())
        return;

    const juce::ScopedLock lock(context.stateLock);
    prepareWithoutDevice();
    // The kit pass goes before the window fill: if it makes the session busy, the fill waits for a
    // later tick. The tags come last, so they show what this tick has started.
    kitPass.standaloneKitPassIfWanted();
    lanePasses.pollWindowFill();
    publishStandaloneStateTags();
}

// Only an audio device prepares the processor, and loading and exporting need none.
void StandaloneWorkflow::prepareWithoutDevice()
{
    if (context.engine.isPrepared())
        return;
    // prepareToPlay() does not itself set what getSampleRate() and getBlockSize() return, so the
    // details are given first. Once the engine is prepared, by a device or by an earlier call, the
    // test above ends this at once.
    context.plugin.setRateAndBufferSizeDetails(ProcessorContext::defaultSampleRate, blockSizeWithoutDevice);
    context.plugin.prepareToPlay(ProcessorContext::defaultSampleRate, blockSizeWithoutDevice);
}

void StandaloneWorkflow::deviceStarting(double sampleRate, int blockSize)
{
    if (!context.host.isStandalone())
        return;
    // Counted before the trace, so that the trace includes this start.
    ++deviceStarts;
    deviceRate = sampleRate;
    deviceBlockSize = blockSize;
    traceDeviceRun(true, sampleRate, blockSize);
    kitPass.yieldWorker();
    // The track map converts its hits as the engine is prepared; the audio that they lie on follows them here. A
    // re-pass under way read the audio at the old rate, so its spans go back to the map's own analysis.
    if (session.followSessionRate(sampleRate))
        lanePasses.followNewRate();
    publishStandaloneStateTags();
}

void StandaloneWorkflow::deviceStopped()
{
    if (!context.host.isStandalone())
        return;
    const juce::ScopedLock lock(context.stateLock);
    // deviceRate and deviceBlockSize keep the values of the last run, and the tags go on showing
    // them; only the trace gets zeros for a stop.
    ++deviceStops;
    traceDeviceRun(false, 0.0, 0);
    publishStandaloneStateTags();
}

void StandaloneWorkflow::traceDeviceRun(bool started, double sampleRate, int blockSize)
{
    const bool exporting = session.isExporting();
    // The last value is set only for work other than an export, so it and `exporting` are never
    // both true.
    log::trace(deviceRunCode, {started, deviceStarts.load(), deviceStops.load(), sampleRate, blockSize, exporting,
                               session.isBusy() && !exporting});
}

void StandaloneWorkflow::publishStandaloneStateTags()
{
    const auto& reporter = context.extensions.crashReporter;
    // publishedTags stays untouched on this way out, so the first call that finds an active
    // reporter still counts as the first publication.
    if (!context.host.isStandalone() || !reporter || !reporter->isActive())
        return;

    const bool exporting = session.isExporting();
    const standalone::StateTagSnapshot now{.inputMode = static_cast<int>(context.inputMode()),
                                           .exportRunning = exporting,
                                           .analysisRunning = session.isBusy() && !exporting,
                                           .transportPlaying = session.player.status().playing,
                                           .deviceStarts = deviceStarts,
                                           .deviceRate = deviceRate,
                                           .deviceBlockSize = deviceBlockSize};
    const std::scoped_lock lock(tagMutex);
    // With no earlier snapshot, the present one is compared with itself and the last argument says
    // that this is the first time. The mutex covers the comparison, the sending and the update of
    // publishedTags, so two callers cannot mix their changes.
    for (const auto& [key, value] : stateTagChanges(publishedTags.value_or(now), now, !publishedTags))
        if (reporter->isActive())
            reporter->setTag(key, value);
    publishedTags = now;
}

void StandaloneWorkflow::shutDown()
{
    // The jobs are told to stop before the pool shuts down, and the state lock taken for that has
    // been released again by then.
    cancelStandaloneJobs();
    session.pool.shutDown();
}

} // namespace bt6
