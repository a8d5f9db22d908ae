/*
 * Renders the loaded file through the live plugin faster than real time and writes the result to
 * disk. `start` checks the request, takes the processor from the device and queues a job. The
 * worker renders to a working file, writes the final file from it, and posts the ending back to
 * the message thread. There `returnProcessor` undoes what `takeProcessor` did, before the caller
 * hears the outcome. Device calls that come in between are held back and replayed at the end.
 */
#include "processor/standalone/Exporter.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "processor/export/ExportTexts.h"
#include "processor/export/WorkingFolder.h"

#include <sstream>

namespace bt6 {
namespace {

constexpr std::uint16_t traceExport = 0x0A09, traceDeviceCallReplayed = 0x0A0B;
constexpr int exportBits = 24;

// The classic locale keeps a point as the decimal sign and leaves out digit grouping, whatever the
// global locale is: 44100 gives "44100".
juce::String rateText(double hz)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << hz;
    return text.str();
}

} // namespace

// An empty text means that the export may begin. The checks run in order and the first that fails
// gives the reason.
juce::String Exporter::refusal(const juce::File& destination) const
{
    if (!context.host.isStandalone())
        return "Export belongs to the standalone app.";
    if (session.isExporting())
        return "An export is already running.";
    if (session.isBusy())
        return "The file is still being analyzed.";
    if (session.sourceRateDiffers())
        return "The audio device is running at " + rateText(context.usableSampleRate()) + " Hz now, and " +
               session.loaded.file.getFileName() + " was loaded at " + rateText(session.loaded.sessionRate) +
               " Hz. Load it again, then export.";
    if (!session.standaloneResultCurrent())
        return "Load a file first.";
    if (session.length() <= 0)
        return "Nothing is loaded.";
    if (destination == juce::File())
        return "No destination was chosen.";
    // The file is written beside the destination under a longer name first.
    const auto nameBytes = [](const juce::File& file) { return static_cast<int>(file.getFileName().getNumBytesAsUTF8()); };
    // The limit shrinks by what the temporary name adds: if that is 5 bytes, the destination's
    // name may have `longestNameBytes` less 5. Bytes are counted, not characters, so an "é" in
    // composed form takes two. A temporary name that is no longer than the destination's leaves
    // the limit unchanged.
    if (const int longest =
            longestNameBytes - std::max(0, nameBytes(standalone::tempFileFor(destination)) - nameBytes(destination));
        nameBytes(destination) > longest)
        return "Could not write to " + destination.getFullPathName() + " (its name is longer than " +
               juce::String(longest) + " bytes).";
    // Written as "not greater than zero" so that a NaN rate is refused too.
    if (!(session.loaded.fileRate > 0.0) || session.loaded.channels < 1 || !(context.usableSampleRate() > 0.0))
        return "The loaded file's format could not be read back.";
    return {};
}

void Exporter::start(const juce::File& destination, Callback done)
{
    // Nothing has been touched at this point, so a refusal needs no cleanup.
    if (const auto reason = refusal(destination); reason.isNotEmpty())
        return done(ExportOutcome::Failed, reason);

    const double rate = context.usableSampleRate();
    // The player's status must be read before `takeProcessor` seeks to the start, or the old
    // position could not be restored.
    Job job{.destination = destination,
            .spec = {exportBits, session.loaded.fileRate, session.loaded.channels, rate, true},
            .resume = session.player.status(),
            .signals = session.beginJob(JobStage::Exporting, destination.getFileName())};
    log::trace(traceExport, {1, -1, rate});
    takeProcessor();
    // Filled in only now because `takeProcessor` refreshes the latency. A negative latency counts
    // as 0.
    job.render = {session.length(), std::max(session.loadout.latency.samples(), 0), rate, context.blockSize};

    session.pool.addJob([this, job, done, alive = context.lifetime.token()] {
        // `run(job)` sits in the capture list, so it runs here on the worker and the message is
        // posted only once it has finished. The body runs on the message thread. If the owner is
        // gone by then, the processor is left alone, but `done` is still called.
        juce::MessageManager::callAsync([this, job, done, alive, ending = run(job)] {
            if (!alive.expired())
                returnProcessor(job, ending.outcome);
            done(ending.outcome, core::utf8(ending.text));
        });
    });
}

// Suspending takes the callback lock, so the device has left the processor when it returns.
void Exporter::takeProcessor()
{
    // Comes before the suspension, so that a prepare or release from the device is already being
    // held back while the processor changes hands.
    deferredCalls.beginExport();
    context.plugin.suspendProcessing(true);
    context.plugin.setNonRealtime(true);
    context.renderingFile = true;

    context.engine.resetTransport();
    context.map.tick();
    session.loadout.latency.refresh();
    {
        const juce::ScopedLock audio(context.audioLock());
        // Done under the audio lock, which the render also takes around each block.
        kit.prepare();
        // The file holds what was set when the export began; a change made while it runs is heard after it.
        context.compiler.hold();
    }
    session.player.seek(0);
    session.player.rewindAtEnd();
}

void Exporter::returnProcessor(const Job& job, ExportOutcome outcome)
{
    // Held to the end, so that whoever needs the state lock does not find the processor half
    // returned.
    const juce::ScopedLock state(context.stateLock);
    context.renderingFile = false;
    context.compiler.release();
    context.plugin.setNonRealtime(false);
    context.engine.resetTransport();
    session.player.pause();
    session.player.seek(job.resume.position);

    // Replayed while processing is still suspended, so the device's first block meets a processor
    // prepared for its current rate and block size.
    if (const auto call = deferredCalls.endExport()) {
        log::trace(traceDeviceCallReplayed,
                   {static_cast<int>(call->kind), call->sampleRate, call->blockSize, call->deferredCalls});
        if (call->kind == PrepareRequest::Kind::Prepare)
            context.plugin.prepareToPlay(call->sampleRate, call->blockSize);
        else
            context.plugin.releaseResources();
    }

    // Playback resumes only if it was running before the export; otherwise the player stays paused
    // at its old position.
    if (job.resume.playing)
        session.player.rewindAtEnd();
    context.plugin.suspendProcessing(false);
    session.endJob(job.signals);
    log::trace(traceExport, {0, static_cast<int>(outcome), job.spec.sessionRate});
}

Exporter::Ending Exporter::run(const Job& job) noexcept
{
    Ending ending;
    try {
        ending = renderAndWrite(job);
    } catch (const std::exception& error) {
        // An exception may leave the temporary file beside the destination, so it is removed here.
        standalone::deleteTempFileFor(job.destination);
        ending = {ExportOutcome::Failed, std::string("The export stopped unexpectedly (") + error.what() + ")."};
    }
    // A cancelled render comes back as `Failed`, and this turns it into `Cancelled` without a
    // text. An export that finished before the cancel took effect stays `Done`.
    return ending.outcome != ExportOutcome::Done && job.signals->cancel ? Ending{ExportOutcome::Cancelled} : ending;
}

Exporter::Ending Exporter::renderAndWrite(const Job& job)
{
    const auto& render = job.render;
    // Fractions of a frame are cut off: a tail of 1.5 s at 44100 Hz is 66150 frames.
    const auto tailFrames = static_cast<std::int64_t>(render.tailSeconds * render.sessionRate);

    standalone::sweepStaleWorkFolders();
    standalone::WorkingFolder workspace;
    // Space is asked for before rendering, for the track, the latency and the tail together. A
    // lack of space gets a message with both sizes, other failures their own detail.
    if (const auto room = workspace.create(
            standalone::workspaceBytesFor(render.trackFrames + render.fallbackLatencyFrames + tailFrames));
        !room.ok())
        return {ExportOutcome::Failed, room.code == standalone::WorkspaceCode::NoSpace
                                           ? standalone::exportSpaceMessage(room.bytesNeeded, room.bytesFree)
                                           : room.detail};

    const auto rendered = renderTo(workspace.exportWorkingFile(), job);
    // A cancelled render that did not fail also gets the "nothing" text here, which `run` then
    // discards.
    if (rendered.cancelled || rendered.failed || rendered.framesWritten == 0)
        return {ExportOutcome::Failed, rendered.failed ? rendered.message : standalone::renderProducedNothing};

    auto& signals = *job.signals;
    signals.enter(JobStage::Writing);
    const auto written = standalone::writeFinalFile(
        job.destination, workspace.exportWorkingFile(), rendered.framesWritten, job.spec,
        {.progress =
             [&](auto done, auto total) {
                 // A total of 0 would otherwise divide by zero.
                 signals.progress = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
             },
         .isCancelled = [&] { return signals.cancel.load(); }});
    return written.ok ? Ending{} : Ending{ExportOutcome::Failed, written.message};
}

standalone::WorkingRenderResult Exporter::renderTo(const juce::File& workingFile, const Job& job)
{
    context.engine.beginExport();
    // The guard ends the engine's export mode on every way out, an exception included.
    const juce::ScopeGuard restoreLanes{[this] { context.engine.endExport(); }};

    // The stems may come into the signal path as late as the first block.
    auto spec = job.render;
    // A function and not a number, so the renderer can ask again as it goes. The feed's latency
    // counts only while the kit is separating.
    spec.latencyFrames = [this] { return context.engine.latency() + (kit.isSeparating() ? kit.feed.latency() : 0); };

    juce::MidiBuffer midi;
    const auto renderBlock = [&](juce::AudioBuffer<float>& buffer, int) {
        // The buffer is reused, so it is emptied first: whatever `processBlock` left in it would
        // otherwise be input to the next block.
        midi.clear();
        // Locked for one block at a time, which lets other threads in between blocks during a long
        // render.
        const juce::ScopedLock audio(context.audioLock());
        context.plugin.processBlock(buffer, midi);
    };
    return standalone::renderWorkingFile(workingFile, spec, renderBlock, job.signals->cancel,
                                         [&job](double done) { job.signals->progress = done; });
}

} // namespace bt6
