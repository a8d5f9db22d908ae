/*
 * Runs the standalone program's load, play and export commands from the title bar. The buttons
 * lead to file choosers or straight to the workflow, and loading, playing and exporting end in
 * syncFileChrome(), which copies the workflow's status to the title bar. That function also turns
 * news into notices by comparing serial numbers with those it saw last, so it has to be called
 * regularly. In a plug-in only the progress box is kept up to date.
 */
#include "ui/editor/standalone/StandaloneFiles.h"

#include "core/Utf8.h"
#include "processor/block/BlockRoad.h"
#include "processor/export/ExportTexts.h"
#include "processor/standalone/StandaloneWorkflow.h"

namespace bt6::ui::editor {
namespace {

constexpr std::string_view loadFolderKey = "ui.standalone.loadDir", exportFolderKey = "ui.standalone.exportDir";
constexpr const char* noDeviceTitle = "There is no audio device";
constexpr const char* noDeviceBody = "Brontal plays the file through an audio device, and none is running. Choose an "
                                     "output in Options, Audio/MIDI Settings, then press Play again.";
constexpr const char* audioPatterns = "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac;*.mp3;*.ogg;*.m4a;*.aac;*.caf";

UserMessage wordingOf(KitProblem problem)
{
    // There is no default case, so a compiler can warn when a new problem has no wording. None
    // leaves the switch and gets the empty message below.
    switch (problem) {
    case KitProblem::None: break;
    case KitProblem::NotStandalone:
        return {"Kit is not available here", "Whole-file Kit processing is available in the Brontal standalone app."};
    case KitProblem::NoAudio:
        return {"Load a file first", "Kit processes the loaded track. Load an audio file, then switch to Kit."};
    case KitProblem::NoWorker:
        return {"Kit is not available on this instance",
                "Kit processing is not available in this instance. Drum and Live are unaffected."};
    case KitProblem::WorkerFailed:
        return {"Kit could not start processing",
                "The model that splits a kit into drum lanes could not be loaded, so no lanes were built. Installing "
                "Brontal again may help. Drum and Live are unaffected."};
    case KitProblem::WorkerNotReady:
        return {"Kit is still starting",
                "Kit did not finish starting in time, so no drum lanes were built. Stay in Kit "
                "and try again in a moment."};
    // The text speaks of "the limit below", which has to come from the report's detail that
    // kitNoticeFor() appends.
    case KitProblem::TooLong:
        return {"That track is too long for Kit",
                "Kit holds all six drum lanes of the whole track in memory at once. This track needs more than the "
                "limit below, so nothing was processed. Drum and Live have no such limit."};
    case KitProblem::StoppedPartWay:
        return {"Kit processing stopped responding", "Kit processing stopped part-way through the track, so no map was "
                                                     "committed. Nothing that was already loaded has changed."};
    case KitProblem::OutOfMemory:
        return {"There was not enough memory for Kit",
                "This machine ran out of memory while holding the six drum lanes of the track, so nothing was "
                "committed. Close other applications, or work on a shorter track. Drum and Live need far less."};
    }
    return {};
}

UserMessage kitNoticeFor(const KitReport& report)
{
    auto message = wordingOf(report.problem);
    if (report.detail.isNotEmpty())
        message.body += " " + report.detail.toStdString();
    return message;
}

} // namespace

StandaloneFiles::StandaloneFiles(EditorContext& shared) : editor(shared)
{
    // Set before the return for other builds, because the progress box can open in those too.
    progress.onCancel = [this] {
        // Read before the cancel, which may change the status. Cancelling a load leaves the flag
        // false, so exportEnded() reacts only to a cancelled export.
        exportCancelRequested = workflow.standaloneFileStatus().exporting;
        workflow.cancelStandaloneJobs();
    };
    if (!isStandalone)
        return;

    auto& titleBar = editor.shell.titleBar;
    titleBar.armFileChrome();
    titleBar.onLoadAudio = [this] { chooseStandaloneAudioFile(); };
    titleBar.onExport = [this] { chooseStandaloneExportFile(); };
    titleBar.onPlay = [this] {
        // The device matters only for starting: a press while the file plays goes through without
        // one, so that playback can still be stopped.
        if (!workflow.standaloneFileStatus().playing && !isAudioDeviceRunning())
            editor.notices.showEditorNotice(noDeviceTitle, noDeviceBody);
        else
            workflow.togglePlayback();
        syncFileChrome();
    };
    titleBar.onReturnToZero = [this] {
        workflow.seek(0);
        editor.tellViews(&ViewWiring::returnToStart);
    };
    editor.seek = [&files = workflow](std::int64_t position) { files.seek(position); };
}

void StandaloneFiles::syncFileChrome()
{
    // Comes before the standalone check because the box also shows alignment progress in a
    // plug-in.
    progress.syncStandaloneProgressBox();
    if (!isStandalone)
        return;

    // One copy of the status serves the whole function, so the title bar and the notices describe
    // the same moment.
    const auto status = workflow.standaloneFileStatus();
    editor.shell.titleBar.setTransport(
        {true, status.filePresent, status.exportReady, status.busy, status.exporting, status.playing});

    // With serial 3 seen and 4 reported, the block runs once; the next call compares 4 with 4 and
    // skips it.
    if (std::exchange(seenFileSerial, status.fileSerial) != status.fileSerial) {
        // A step from before belongs to the track that went: undone now, it would reach for that track's hits, or
        // switch the new one to that track's mode.
        editor.shell.undoHost.history.clearUndoHistory();
        if (status.fileNotice.isNotEmpty())
            editor.notices.showEditorNotice("Part of that file is missing", status.fileNotice);
    }
    const auto& report = status.kitReport;
    // The serial is stored before the problem is tested, so a report without a problem is also
    // marked as seen and passes silently.
    if (std::exchange(seenKitSerial, report.serial) != report.serial && report.problem != KitProblem::None)
        editor.notices.showEditorNotice(kitNoticeFor(report));
    const auto& told = status.sessionNotice;
    if (std::exchange(seenSessionSerial, told.serial) != told.serial)
        editor.notices.showEditorNotice(told.title, told.body);
}

// The file plays through the device's callbacks, so without them the play button would only pretend.
bool StandaloneFiles::isAudioDeviceRunning() const
{
    // Both tests are needed: a block time of zero means no device here, and so do idle callbacks.
    const auto& callbacks = editor.processor.road().callbacks();
    return callbacks.lastBlockMicros() != 0 && !callbacks.isIdle();
}

juce::File StandaloneFiles::rememberedFolder(std::string_view key) const
{
    const auto path = core::utf8(editor.shell.viewState.getString(key));
    // juce::File expects an absolute path, so anything else, such as the empty text of a setting
    // not yet stored, becomes an empty File. That is no directory, and neither is a remembered
    // folder that has since been deleted; the search then moves on to the music folder and last to
    // the home folder.
    for (const auto& folder : {juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File(),
                               juce::File::getSpecialLocation(juce::File::userMusicDirectory)})
        if (folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void StandaloneFiles::chooseStandaloneAudioFile()
{
    editor.choosers.choose(
        {widgets::FileRequest::Kind::OpenFile, "Load an audio file", rememberedFolder(loadFolderKey), audioPatterns},
        editor.lifetime.guard([this](const widgets::FileChoosers::Chosen& chosen) {
            // Focus comes back after a cancelled dialog too, which arrives here as an empty
            // choice. The guard ties this callback to the editor's lifetime, as the dialog may
            // outlast it.
            editor.shell.reclaimFocus();
            if (!chosen.isEmpty())
                load(chosen.getFirst());
        }));
}

void StandaloneFiles::load(const juce::File& file)
{
    // The folder is remembered before the load is tried, so the next dialog opens there even if
    // this file is refused. An empty refusal means that the load was accepted.
    editor.shell.viewState.setValue(loadFolderKey, file.getParentDirectory().getFullPathName());
    if (const auto refusal = workflow.standaloneLoadFile(file); refusal.isNotEmpty())
        editor.notices.showEditorNotice("Cannot load that file", refusal);
    syncFileChrome();
}

void StandaloneFiles::chooseStandaloneExportFile()
{
    // The proposed name is derived from the loaded file's name and placed in the folder of the
    // last export.
    const auto name = standalone::exportFileName(workflow.standaloneFileStatus().fileName.toStdString());
    editor.choosers.choose({widgets::FileRequest::Kind::SaveFile, "Export the finished file",
                            rememberedFolder(exportFolderKey).getChildFile(core::utf8(name)), "*.wav"},
                           editor.lifetime.guard([this](const widgets::FileChoosers::Chosen& chosen) {
                               editor.shell.reclaimFocus();
                               if (!chosen.isEmpty())
                                   confirmExport(chosen.getFirst());
                           }));
}

// A desktop's dialog has asked only about the name as it was typed, and JUCE's own has asked nothing.
void StandaloneFiles::confirmExport(const juce::File& chosen)
{
    editor.shell.viewState.setValue(exportFolderKey, chosen.getParentDirectory().getFullPathName());
    // The export is written as .wav whatever was typed: "mix" and "mix.aif" both become "mix.wav".
    const auto target = chosen.withFileExtension(".wav");
    // The dialog's own question counts only if the name stayed as typed. For "mix" it asked about
    // "mix", so an existing "mix.wav" still needs a question here; for a typed "mix.wav" a second
    // one would be a repeat.
    const bool askedAlready =
        target == chosen && editor.choosers.asksBeforeReplacing(widgets::FileRequest::Kind::SaveFile);
    if (target.exists() && !askedAlready)
        editor.notices.askBeforeReplacing(target, [this, target] { startExport(target); });
    else
        startExport(target);
}

void StandaloneFiles::startExport(const juce::File& target)
{
    // Cleared before the start, so that a cancel meant for an earlier export is not held against
    // this one.
    exportCancelRequested = false;
    workflow.standaloneExport(target,
                              editor.lifetime.guard([this, target](ExportOutcome outcome, const juce::String& text) {
                                  exportEnded(target, outcome, text);
                              }));
    syncFileChrome();
}

void StandaloneFiles::exportEnded(const juce::File& target, ExportOutcome outcome, const juce::String& text)
{
    // The exchange stands first in the condition so that the flag is cleared whatever the outcome.
    // A cancel followed by Done gets the notice that the file is complete; Done without a cancel,
    // or an outcome that is neither Done nor Failed, ends without a notice.
    const bool cancelCameLate = std::exchange(exportCancelRequested, false) && outcome == ExportOutcome::Done;
    if (outcome == ExportOutcome::Failed)
        editor.notices.showEditorNotice("Export failed", text);
    else if (cancelCameLate)
        editor.notices.showEditorNotice("The export had already finished",
                                        target.getFileName() + " was written in full before Cancel reached the render. "
                                                               "It is complete; delete it if you did not want it.");
    // Brings the title bar and the progress box up to date now that the export has ended, with or
    // without a notice.
    syncFileChrome();
}

} // namespace bt6::ui::editor
