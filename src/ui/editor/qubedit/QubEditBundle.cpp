/*
 * Gathers what a set editor needs to work on a lane: the file to open, previews, recording hooks,
 * save handling and unsaved work. An audio file is first turned into a working copy in the
 * instance's unsaved folder, and the pair of paths is carried along so that a later save can be
 * matched to the file the lane plays. After a save, `followWritten()` reloads the lane, refreshes
 * the library and, for the full editor, drops the snapshot. The helper objects handed out call
 * back into the bundle, which must therefore outlive their use, and work that finishes later is
 * guarded by the editor's lifetime.
 */
#include "ui/editor/qubedit/QubEditBundle.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "import/AudioFileReader.h"
#include "import/QubImport.h"
#include "library/cache/AudioFileCache.h"
#include "library/cache/KeepFiles.h"
#include "library/folders/LibraryFolders.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "processor/block/BlockRenderer.h"
#include "processor/lanes/LayerLevels.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/preview/PreviewPlayer.h"
#include "state/UnsavedFolder.h"
#include "ui/edit/settings/LiveRoomLevels.h"
#include "ui/editor/qubedit/SnapshotWriting.h"
#include "ui/qubedit/logic/SaveLocations.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t {
    FollowedRename = 3077,
    FollowedSave = 3080,
    ReopenedUnsaved = 3073,
};

constexpr int playedCapacity = 64;
const char* const saveFolderSetting = "ui.qubedit.saveDir";
const char* const audioPatterns = "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac;*.mp3;*.ogg;*.m4a;*.aac;*.caf";

/// What the reloads after a save in place gave: traced once the last of them has finished or was overtaken by a
/// newer load, with the lane, how many other lanes and stack slots play the file as written, and whether the lane does.
struct SaveReloads {
    int lane = 0;
    std::string fileName;
    int othersLoaded = 0;
    bool ownLoaded = false;

    // The reload callbacks share this object, so the trace is written when the last of them is
    // destroyed, whether it ran or not.
    ~SaveReloads() { log::trace(FollowedSave, {lane, othersLoaded, ownLoaded}, fileName); }
};

// The folder that holds the working copy is ruled out, since a set saved there would land among
// the unsaved files.
bool isUsableFolder(const std::string& folder, const std::string& copyPath)
{
    const juce::File file(core::utf8(folder));
    return !folder.empty() && !qubedit::logic::isInsideFolder(folder, copyPath) && file.isDirectory() &&
           file.hasWriteAccess();
}

} // namespace

// Tries the audio file's own folder, then the user's qub folder, then the library folder. A
// kick.wav in a read-only folder thus leads to the user's folder if that exists and can be
// written. The library folder is taken without a look at the disk, and an empty result means that
// there is nothing to suggest.
std::string suggestedSaveFolder(const std::string& audioPath, const std::string& libraryFolder,
                                const std::string& userQubs, const std::string& copyPath)
{
    if (const auto own = fs::parentPath(audioPath); isUsableFolder(own, copyPath))
        return own;
    if (isUsableFolder(userQubs, copyPath))
        return userQubs;
    if (!libraryFolder.empty() && !qubedit::logic::isInsideFolder(libraryFolder, copyPath))
        return libraryFolder;
    return {};
}

QubEditBundle::QubEditBundle(EditorContext& shared) : editor(shared) {}

// The order of the steps matters, because `qubPath` is rewritten on the way. It starts as the
// lane's own path, `editableCopy()` may put the working copy in its place, and `fillUnsavedWork()`
// comes last so that unsaved work wins over both. The state lock is held throughout, so the parts
// describe one and the same set. An invalid lane is allowed and starts with an empty path.
qubedit::QubEditDeps QubEditBundle::make(int lane, bool fullEditor)
{
    const auto lock = editor.lockState();
    auto& processor = editor.processor;
    auto& loadout = processor.loadout();
    qubedit::QubEditDeps deps;
    deps.lane = lane;
    deps.qubPath = core::isLane(lane) ? loadout.sets.path(lane) : std::string();
    const auto paths = editableCopy(deps);
    // Looks at the path as `editableCopy()` left it. An audio file for which no copy could be made
    // still has its audio extension here and gets no legacy model.
    if (core::isLane(lane) && !fs::isAudioFileExtension(deps.qubPath))
        deps.legacyModel = loadout.sets.legacyModel(lane);
    deps.preview = &processor.previewPlayer();
    deps.sampleRate = processor.context().usableSampleRate();
    fillLaneHooks(lane, fullEditor, deps);
    if (fullEditor && core::isLane(lane))
        if (auto* page = editor.shell.workspace.page<shell::EditPage>(shell::ViewId::Edit))
            for (const auto& hit : page->editView.model.laneHits(lane))
                if (!hit.removed)
                    deps.sessionVelocities.push_back(hit.velocity);
    fillSaves(lane, fullEditor, paths, deps);
    deps.liveLane = fullEditor;
    if (fullEditor && core::isLane(lane))
        if (auto* page = editor.shell.workspace.page<shell::EditPage>(shell::ViewId::Edit))
            deps.liveRoomLevels = edit::makeLiveRoomLevels(page->editView.model, lane, roomScale(lane));
    if (fullEditor)
        fillUnsavedWork(lane, paths, deps);
    deps.shareHook = editor.shareSetFile;
    return deps;
}

// Returns the audio file with its working copy, or two empty paths if the lane plays no audio file
// or a step fails. `deps` is written only after the last step that can fail, so on failure the
// editor keeps the lane's own path.
QubEditBundle::LanePaths QubEditBundle::editableCopy(qubedit::QubEditDeps& deps)
{
    if (!fs::isAudioFileExtension(deps.qubPath))
        return {};
    const auto audio = deps.qubPath;
    const auto cacheEntry = core::AudioFileCache::cachePathFor(audio);
    if (cacheEntry.empty())
        return {};
    const auto folder = unsavedSubfolder(editor.processor.loadout().unsaved.instanceId());
    if (!folder.isDirectory())
        return {};

    auto copy = folder.getChildFile(core::utf8(fs::fileName(cacheEntry))).getFullPathName().toStdString();
    // An existing copy is reused without decoding the audio again. It is found by the file name of
    // the cache entry, which is why the import below takes its file stem from the copy, while the
    // name shown comes from the audio file.
    if (!juce::File(core::utf8(copy)).existsAsFile()) {
        auto decoded = core::readAudioFile(audio);
        if (!decoded)
            return {};
        const std::vector<lib::ImportItem> items{{std::move(*decoded), fs::fileStem(audio)}};
        const lib::ImportOptions options{.name = fs::fileStem(audio),
                                         .fileStem = fs::fileStem(copy),
                                         .drumType = lib::guessDrumType(fs::fileName(audio)),
                                         .autoTrim = lib::trim::autoTrimSettings()};
        const auto written = lib::writeImportedQub(items, folder.getFullPathName().toStdString(), options);
        if (!written)
            return {};
        // The writer reports the path that it really used, and that one counts from here on.
        copy = *written;
    }
    const auto userQubs = lib::userQubsFolder().getFullPathName().toStdString();
    deps.cachedQubPath = copy;
    deps.suggestedFolder = suggestedSaveFolder(audio, editor.shell.viewState.primaryLibraryFolder(), userQubs, copy);
    deps.suggestedName = fs::fileStem(audio);
    // Most suggestions are folders that already exist. This has an effect when the library folder
    // is the user's qub folder and has not been created yet.
    if (deps.suggestedFolder == userQubs)
        lib::userQubsFolder().createDirectory();
    deps.qubPath = copy;
    return {audio, copy};
}

namespace {

/// The lane's live input is the renderer's capture of the track.
class ProcessorLiveInput final : public qubedit::LiveInput {
public:
    explicit ProcessorLiveInput(Brontal6AudioProcessor& owner) : processor(owner) {}

    void arm(bool on) override { processor.renderer().liveCapture.setArmed(on); }
    void drain(std::vector<float>& out) override { processor.renderer().liveCapture.drainInto(out); }

private:
    Brontal6AudioProcessor& processor;
};

/// The set is heard through the instance's preview player.
class PlayerPreview final : public qubedit::SetPreview {
public:
    explicit PlayerPreview(Brontal6AudioProcessor& owner) : processor(owner) {}

    void playSample(const std::string& path, int sampleNumber) override
    {
        processor.previewPlayer().previewQubSample(path, sampleNumber);
    }
    Playhead playhead() override
    {
        const auto now = processor.previewPlayer().playhead();
        // Until the audio thread has taken the sound up, or without an audio device, no position is known.
        return {now.playing && now.position.has_value(), now.position.value_or(0),
                now.clip != nullptr ? now.clip->frames() : 0};
    }

private:
    Brontal6AudioProcessor& processor;
};

/// The lane's voices record the samples that they play while the editor is open on the lane's set.
class LanePlayedSamples final : public qubedit::PlayedSamples {
public:
    LanePlayedSamples(Brontal6AudioProcessor& owner, int laneIndex) : processor(owner), lane(laneIndex) {}

    void record(bool on) override
    {
        const juce::ScopedLock lock(processor.context().stateLock);
        auto& voices = processor.context().engine.lane(lane).chain.voices;
        // Marks left from an earlier recording are thrown away first, so that `take()` reports
        // only samples played from now on.
        if (on)
            while (voices.takePlayed()) {
            }
        voices.setRecordingPlayed(on);
    }

    int take(int* numbers, int capacity) override
    {
        auto& voices = processor.context().engine.lane(lane).chain.voices;
        int count = 0;
        // At most 64 marks are handed out per call, even for a capacity of 256. Those left over
        // wait for the next call.
        while (count < std::min(capacity, playedCapacity))
            if (const auto mark = voices.takePlayed())
                numbers[count++] = static_cast<int>(mark->sample);
            else
                break;
        return count;
    }

private:
    Brontal6AudioProcessor& processor;
    const int lane;
};

/// Files come from the editor's chooser, are decoded as the library decodes them and trimmed by its setting.
class ChosenAudioFiles final : public qubedit::AudioFiles {
public:
    explicit ChosenAudioFiles(QubEditBundle& owner) : bundle(owner) {}

    void choose(std::function<void(const juce::File&)> chosen) override { bundle.chooseAudioFile(std::move(chosen)); }
    fmt::Result<lib::WavData> read(const juce::File& file) override
    {
        return core::readAudioFile(file.getFullPathName().toStdString());
    }
    std::optional<lib::trim::Thresholds> trimThresholds() override
    {
        const auto trim = lib::trim::autoTrimSettings();
        // No value means that automatic trimming is switched off.
        return trim.enabled ? std::optional(trim.thresholds) : std::nullopt;
    }

private:
    QubEditBundle& bundle;
};

} // namespace

// What is filled in grows with the caller. Files and preview work without a lane, live input needs
// a valid lane, and the record of played samples needs the full editor as well.
void QubEditBundle::fillLaneHooks(int lane, bool fullEditor, qubedit::QubEditDeps& deps)
{
    auto& processor = editor.processor;
    deps.audioFiles = std::make_shared<ChosenAudioFiles>(*this);
    deps.setPreview = std::make_shared<PlayerPreview>(processor);
    if (!core::isLane(lane))
        return;
    deps.liveInput = std::make_shared<ProcessorLiveInput>(processor);
    if (!fullEditor)
        return;
    deps.playedSamples = std::make_shared<LanePlayedSamples>(processor, lane);
}

// Returns a function that looks up the gain at each call, so a later change of instrument or mode
// is followed. It gives 1.0, which changes nothing, for an invalid lane or room, for a lane
// without an instrument, and in modes other than `Measured`.
std::function<double(int room)> QubEditBundle::roomScale(int lane) const
{
    return [&processor = editor.processor, lane](int room) {
        if (!core::isLane(lane) || room < 0 || room >= engine::maxLayers)
            return 1.0;
        const juce::ScopedLock lock(processor.context().stateLock);
        const auto instrument = processor.context().engine.laneInstrument(lane);
        if (instrument == nullptr ||
            processor.context().retainedState.editPanel.lanes[lane].roomMixMode != state::RoomMixMode::Measured)
            return 1.0;
        return static_cast<double>(layerGainTable(*instrument)[static_cast<std::size_t>(room)]);
    };
}

/// The lane's saves: the user places them with the file chooser, and the lane follows each one written.
class QubEditBundle::LaneSaves final : public qubedit::SaveChooser, public qubedit::SaveFollower {
public:
    // The paths are kept by value, because the object is used long after `make()` has returned its
    // locals.
    LaneSaves(QubEditBundle& owner, int laneIndex, bool full, LanePaths lanePaths)
        : bundle(owner), lane(laneIndex), fullEditor(full), paths(std::move(lanePaths))
    {}

    std::string lastFolder() override { return bundle.editor.shell.viewState.getString(saveFolderSetting); }

    void choose(const std::string& folder, const std::string& fileName,
                std::function<void(const std::string&)> chosen) override
    {
        bundle.chooseSavePath(folder, fileName, std::move(chosen));
    }

    bool asksBeforeReplacing() const override
    {
        return bundle.editor.choosers.asksBeforeReplacing(widgets::FileRequest::Kind::SaveFile);
    }

    void followWritten(const qubedit::SetWritten& written) override
    {
        bundle.followWritten(lane, fullEditor, paths, written);
    }

private:
    QubEditBundle& bundle;
    const int lane;
    const bool fullEditor;
    const LanePaths paths;
};

void QubEditBundle::fillSaves(int lane, bool fullEditor, const LanePaths& paths, qubedit::QubEditDeps& deps)
{
    deps.userQubsFolder = lib::userQubsFolder().getFullPathName().toStdString();
    deps.unsavedFolder = unsavedFolder().getFullPathName().toStdString();
    deps.libraryFolder = editor.shell.viewState.primaryLibraryFolder();
    // One object fills both roles, and the two pointers share its ownership.
    const auto saves = std::make_shared<LaneSaves>(*this, lane, fullEditor, paths);
    deps.saveChooser = saves;
    deps.saveFollower = saves;
}

/// The lane's unsaved work goes to the instance's "Unsaved" folder on the snapshot pool.
class QubEditBundle::LaneSnapshots final : public qubedit::UnsavedSnapshots {
public:
    LaneSnapshots(QubEditBundle& owner, int laneIndex, LanePaths lanePaths, std::string working)
        : bundle(owner), lane(laneIndex), paths(std::move(lanePaths)), workingFile(std::move(working))
    {}

    void writeSnapshot(qubedit::logic::SnapshotJob job, std::function<void(std::string)> done) override
    {
        auto& processor = bundle.editor.processor;
        const juce::ScopedLock lock(processor.context().stateLock);
        // The job is handed over under the state lock. `done` may run much later, so it tests a
        // token of the editor's lifetime and captures neither the bundle nor this object.
        writeUnsavedSnapshot(processor, {lane, paths.audio, paths.copy, workingFile}, std::move(job),
                             [guard = bundle.editor.lifetime.token(), done = std::move(done)](std::string written) {
                                 if (!guard.expired() && done)
                                     done(std::move(written));
                             });
    }

    void dropSnapshot(const std::string& key) override { bundle.dropSnapshot(lane, key); }

    void setDirty(bool dirty) override
    {
        // Tested before `bundle` is touched, because the bundle may be gone along with the editor.
        if (alive.expired())
            return;
        const auto lock = bundle.editor.lockState();
        bundle.editor.processor.loadout().unsaved.setLaneDirty(lane, dirty);
        juce::NullCheckedInvocation::invoke(bundle.dirtyChanged, lane);
    }

    // Ends the preview and clears the dirty mark but discards no files, unlike `dropSnapshot()`.
    void unsavedResolved() override
    {
        const auto lock = bundle.editor.lockState();
        auto& loadout = bundle.editor.processor.loadout();
        loadout.preview.endEditorPreview(lane);
        loadout.unsaved.setLaneDirty(lane, false);
        juce::NullCheckedInvocation::invoke(bundle.dirtyChanged, lane);
    }

private:
    QubEditBundle& bundle;
    const int lane;
    const LanePaths paths;
    const std::string workingFile;
    const core::Lifetime::Token alive = bundle.editor.lifetime.token(); ///< the editor may close before its set editor
};

void QubEditBundle::fillUnsavedWork(int lane, const LanePaths& paths, qubedit::QubEditDeps& deps)
{
    auto& processor = editor.processor;
    auto& unsaved = processor.loadout().unsaved;
    const auto workingFile = unsaved.unsavedQubPathForLane(lane);
    // Work left unsaved is reopened in place of the lane's file, and its source is passed along
    // separately.
    if (!workingFile.empty()) {
        const auto& record = processor.context().retainedState.unsaved;
        deps.qubPath = workingFile;
        deps.isUnsavedSet = true;
        deps.unsavedSourcePath = record.editorSource;
        // The recorded source may be a cached set of the same audio under another path. It is then
        // replaced by the present copy, which is the path that `followWritten()` can match to the
        // audio file.
        if (!paths.copy.empty() && isCachedSetOf(paths.audio, record.editorSource))
            deps.unsavedSourcePath = paths.copy;
        deps.provenance = record.provenance;
        log::trace(ReopenedUnsaved, {lane, !record.editorSource.empty()},
                   workingFile + (record.editorSource.empty() ? "" : " ; " + record.editorSource));
    }

    // Also made when nothing is unsaved yet, with an empty working file, so that the first edit
    // has somewhere to go.
    deps.snapshots = std::make_shared<LaneSnapshots>(*this, lane, paths, workingFile);
}

void QubEditBundle::chooseSavePath(const std::string& folder, const std::string& fileName,
                                   std::function<void(const std::string&)> chosen)
{
    const auto start =
        juce::File::isAbsolutePath(core::utf8(folder))
            ? juce::File(core::utf8(folder)).getChildFile(juce::File::createLegalFileName(core::utf8(fileName)))
            : juce::File();
    editor.choosers.choose({widgets::FileRequest::Kind::SaveFile, "Save qub", start, "*.qub"},
                           editor.lifetime.guard([this, chosen = std::move(chosen)](const auto& files) {
                               editor.shell.reclaimFocus();
                               // A cancelled dialog is reported as an empty path, so the caller
                               // hears of it and can end its wait.
                               chosen(files.isEmpty() ? std::string() : files[0].getFullPathName().toStdString());
                           }));
}

void QubEditBundle::chooseAudioFile(std::function<void(const juce::File&)> chosen)
{
    editor.choosers.choose({widgets::FileRequest::Kind::OpenFile, "Add hits from an audio file", {}, audioPatterns},
                           editor.lifetime.guard([this, chosen = std::move(chosen)](const auto& files) {
                               editor.shell.reclaimFocus();
                               // As with saving, cancelling is reported, here as an empty
                               // `juce::File`.
                               chosen(files.isEmpty() ? juce::File() : files[0]);
                           }));
}

// Discards the lane's unsaved files under `key`, clears the dirty mark and ends the editor's
// preview under one lock. `dirtyChanged` comes last, so its listener finds the new state.
void QubEditBundle::dropSnapshot(int lane, const std::string& key)
{
    const auto lock = editor.lockState();
    auto& loadout = editor.processor.loadout();
    loadout.unsaved.discardUnsavedQubs(lane, key);
    loadout.unsaved.setLaneDirty(lane, false);
    loadout.preview.endEditorPreview(lane);
    juce::NullCheckedInvocation::invoke(dirtyChanged, lane);
}

// Runs once a set is on disk. The lane is moved to the written file first, then the library and
// cache are refreshed, and the snapshot goes last. Only the full editor has snapshots to drop.
void QubEditBundle::followWritten(int lane, bool fullEditor, const LanePaths& paths, const qubedit::SetWritten& written)
{
    if (written.rememberFolder) {
        editor.shell.viewState.setString(saveFolderSetting, fs::parentPath(written.path));
        editor.shell.viewState.saveNow();
    }
    auto previous = written.previousPath;
    // The editor knows its working copy, but the lane plays the audio file. If the lane plays
    // kick.wav and the editor wrote from the copy, `previous` becomes kick.wav. Without this the
    // comparison with the lane's path would fail and the lane would not follow the save.
    if (!paths.copy.empty() && !paths.audio.empty() && qubedit::logic::samePath(previous, paths.copy))
        previous = paths.audio;
    const bool reloading = written.renamed ? followRenamedQub(lane, previous, written.path)
                                           : followReplacedQub(lane, previous, written.path);
    refreshLaneAfterSave(lane, written.path, reloading);
    if (fullEditor)
        dropSnapshot(lane, written.snapshotKey);
}

// Moves the lane to the new name if it still plays the old one. The result says that a reload was
// asked for and not that it worked, which the callback learns later. A lane that has been given
// another set in the meantime is left alone.
bool QubEditBundle::followRenamedQub(int lane, const std::string& oldPath, const std::string& newPath)
{
    using qubedit::logic::samePath;
    bool reloading = false;
    {
        const auto lock = editor.lockState();
        auto& sets = editor.processor.loadout().sets;
        reloading = core::isLane(lane) && !oldPath.empty() && !newPath.empty() && samePath(sets.path(lane), oldPath) &&
                    !samePath(newPath, oldPath);
        if (reloading)
            editor.laneLoading.reloadLane(lane, newPath, [this, lane, newPath](bool loaded) {
                if (loaded) {
                    // Cleared only after a good load, so a failed one keeps the lane's recorded
                    // drop sources.
                    editor.processor.context().retainedState.unsaved.dropSources[lane].clear();
                    followedLane(lane, newPath, true);
                }
                log::trace(FollowedRename, {lane, loaded}, fs::fileName(newPath));
            });
    }
    // The new file is listed wherever its folder is shown, whichever lane plays it.
    juce::NullCheckedInvocation::invoke(editor.rescanFileBrowsers);
    return reloading;
}

// Follows a save that was not a rename, either over the lane's own file or to another path. It
// returns false without loading if the lane no longer plays `oldPath`, and otherwise true as soon
// as the reload has been asked for.
bool QubEditBundle::followReplacedQub(int lane, const std::string& oldPath, const std::string& newPath)
{
    using qubedit::logic::samePath;
    const auto lock = editor.lockState();
    auto& sets = editor.processor.loadout().sets;
    if (!core::isLane(lane) || newPath.empty() || !samePath(sets.path(lane), oldPath))
        return false;
    // Both facts are taken before the reload, which can change the lane's path and model. The
    // callback needs them as they were at the time of the save.
    const bool inPlace = samePath(sets.path(lane), newPath);
    const bool wasLegacy = inPlace && sets.legacyModel(lane) != nullptr;
    const auto reloads = std::make_shared<SaveReloads>(SaveReloads{.lane = lane, .fileName = fs::fileName(newPath)});
    editor.laneLoading.reloadLane(lane, newPath, [this, lane, newPath, inPlace, wasLegacy, reloads](bool loaded) {
        reloads->ownLoaded = loaded;
        if (loaded)
            followedLane(lane, newPath, !inPlace);
        else if (wasLegacy)
            editor.tellViews(&ViewWiring::laneReloadFailed, lane);
    });
    // After a save in place, other lanes and stack slots may play the same file and have to read
    // it again. A save to another path moves only this lane.
    if (inPlace)
        editor.laneLoading.reloadEverywhereElse(lane, newPath, [reloads](bool loaded) {
            reloads->othersLoaded += loaded ? 1 : 0;
        });
    return true;
}

/// Under the state lock. The lane now plays the set that the editor wrote: the views, the host and the library follow.
void QubEditBundle::followedLane(int lane, const std::string& path, bool newFile)
{
    editor.tellViews(&ViewWiring::laneReloaded, lane);
    // A new path is a change to the session, which the undo history is told about. New contents
    // under the same path are not noted.
    if (newFile)
        editor.shell.undoHost.history.noteChange();
    juce::NullCheckedInvocation::invoke(editor.syncLibraryToLane, path);
}

void QubEditBundle::refreshLaneAfterSave(int lane, const std::string& path, bool reloading)
{
    // The keep file is written only where the cache folder already exists, so a save does not
    // bring the folder about.
    if (juce::File(core::utf8(core::AudioFileCache::folder())).isDirectory())
        core::keepfiles::write(core::AudioFileCache::folder(), path);
    juce::NullCheckedInvocation::invoke(editor.rescanLibraryFile, path);
    const auto lock = editor.lockState();
    auto& sets = editor.processor.loadout().sets;
    // Catches a lane that no reload was asked for although it plays the written file from a legacy
    // model, as when a set from elsewhere is saved over that file. If `reloading` is true, a
    // second load would only repeat the first.
    if (reloading || !core::isLane(lane) || sets.path(lane) != path || sets.legacyModel(lane) == nullptr)
        return;
    // Whether or not the reload works, the lanes may no longer hold what the hit editor shows.
    editor.laneLoading.reloadLane(lane, path, [this, lane](bool loaded) {
        editor.tellViews(loaded ? &ViewWiring::laneReloaded : &ViewWiring::laneReloadFailed, lane);
    });
}

} // namespace bt6::ui::editor
