/*
 * Chooses where a set is written and by which writer, then brings the editor's state in line with
 * the written file. Both saveToPath and saveAs steer save through fields of the owner: the first
 * by the save target, the second by pendingSaveFolder. From there commitSave asks planSave for a
 * write function and the steps to follow, runs the function, and on success passes those steps to
 * takeWritten. Audio that exists only in memory is collected by inMemoryPayloads at the moment of
 * writing.
 */
#include "ui/qubedit/logic/SetSaving.h"

#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "library/measure/MeasurementPass.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

namespace bt6::ui::qubedit::logic {
namespace {

constexpr const char* editorIdentity = "Brontal 6 editor";
// The kind given to targets that the editor itself has chosen or written.
constexpr std::int32_t userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);

/// The text before the last separator, or nothing when there is none.
std::optional<std::string> folderPart(const std::string& path)
{
    // Accepts both kinds of slash. "sets/kit.qub" gives "sets", "kit.qub" gives nothing, and
    // "/kit.qub" gives an empty text, so callers have to test for both.
    const auto at = path.find_last_of("/\\");
    if (at == std::string::npos)
        return std::nullopt;
    return path.substr(0, at);
}

fmt::Error refusal(const char* text)
{
    return fmt::failWith(fmt::ErrorCode::ModelInvalid, text);
}

} // namespace

// ---- Where a save goes.

void SetSaving::setSaveFolders(std::string cache, std::string library, std::string name)
{
    owner.cacheFolder = std::move(cache);
    owner.libraryFolder = std::move(library);
    owner.defaultName = std::move(name);
}

void SetSaving::setSaveTarget(std::string path, std::int32_t kind)
{
    // Copied before path is moved from. It outlives saveTargetPath, which a save may clear or
    // redirect, and keeps this file among the own files in writeContext.
    ownerTarget = path;
    owner.saveTargetPath = std::move(path);
    owner.saveTargetKind = kind;
}

std::string SetSaving::currentPath() const
{
    // An explicit target comes before the opened source, here and in currentKind, so the path and
    // the kind describe the same file.
    if (!owner.saveTargetPath.empty())
        return owner.saveTargetPath;
    if (const QubEditDataSource* source = owner.dataSource())
        return source->path();
    return {};
}

std::int32_t SetSaving::currentKind() const
{
    if (!owner.saveTargetPath.empty())
        return owner.saveTargetKind;
    if (const QubEditDataSource* source = owner.dataSource())
        return static_cast<std::int32_t>(source->publisherKind());
    return 0;
}

std::string SetSaving::defaultSaveFolder() const
{
    // The folder set by saveAs comes first. The library is preferred only when both folders are
    // known and the current file lies in the cache; an empty result means no preference.
    if (!owner.pendingSaveFolder.empty())
        return owner.pendingSaveFolder;
    if (!owner.cacheFolder.empty() && !owner.libraryFolder.empty() && isInsideFolder(currentPath(), owner.cacheFolder))
        return owner.libraryFolder;
    return {};
}

std::string SetSaving::suggestCopyName(const std::string& folder) const
{
    // A preferred folder overrides the one passed in and uses the default name. Otherwise the name
    // derives from the current file, or from the set's own name when there is no file.
    if (const std::string preferred = defaultSaveFolder(); !preferred.empty())
        return uniqueNameInFolder(preferred, owner.defaultName);
    if (!owner.saveTargetPath.empty())
        return copyName(owner.saveTargetPath, owner.saveTargetKind, folder);
    if (const QubEditDataSource* source = owner.dataSource())
        return copyName(source->path(), static_cast<std::int32_t>(source->publisherKind()), folder);
    return uniqueNameInFolder(folder, owner.model.name);
}

void SetSaving::forgetOwnFiles()
{
    openedPath.clear();
    lastSavedPath.clear();
    ownerTarget.clear();
}

WriteContext SetSaving::writeContext() const
{
    // Reads replacing as it is now, which save sets for its own duration, so the write functions
    // call this when they run and not when they are planned.
    return {.rooms = owner.roomMatching,
            .ownFiles = {openedPath, lastSavedPath, ownerTarget},
            .replacing = replacing,
            .sourceStatus = owner.knownSourceStatus()};
}

void SetSaving::rememberSaved(const std::string& path)
{
    lastSavedPath = path;
    owner.rememberWritten(path);
}

// ---- The audio that only memory holds.

std::vector<fmt::PayloadBlob> SetSaving::inMemoryPayloads() const
{
    std::vector<fmt::PayloadBlob> payloads;
    // Walks addedOrder so that payloads follow the order in which samples were added. Only version
    // 0 uses the added buffer; later versions are taken from audioVersions below.
    for (const std::uint64_t uid : owner.addedOrder) {
        const Sample* sample = owner.model.findSample(uid);
        const auto added = owner.addedAudio.find(uid);
        if (sample == nullptr || sample->audioVersion != 0 || added == owner.addedAudio.end())
            continue;
        payloads.push_back(
            {uid, fmt::ChunkType::AUDI,
             encodePcmPayload(added->second->samples, added->second->channels, added->second->sampleRate)});
    }
    for (const auto& [uid, versions] : owner.audioVersions) {
        const Sample* sample = owner.model.findSample(uid);
        if (sample == nullptr)
            continue;
        const std::uint32_t v = sample->audioVersion;
        // Skips audio whose current version is the saved one, unless it is an added sample above
        // version 0. With saved version 2, going back to version 0 still writes, because the file
        // holds version 2.
        if (v == sample->savedAudioVersion && (v == 0 || !owner.addedAudio.contains(uid)))
            continue;
        if (v >= versions.size())
            continue;
        payloads.push_back({uid, fmt::ChunkType::AUDI,
                            encodePcmPayload(versions[v]->samples, versions[v]->channels, versions[v]->sampleRate)});
    }
    return payloads;
}

// ---- Saving.

fmt::Result<SaveOutcome> SetSaving::save(const std::string& folder, const std::string& stem, Replacing replacingFiles)
{
    // Puts the permission to replace files back to Refuse on every return below, so that it never
    // carries over into a later save.
    struct ReplacingScope {
        Replacing& held;
        ~ReplacingScope() { held = Replacing::Refuse; }
    } scope{replacing};
    replacing = replacingFiles;

    if (owner.openState == OpenState::Loaded) {
        if (owner.model.liveSampleCount == 0)
            return refusal("no samples to save");
        // The save ends by pruning empty groups, so the undo source is retained first. It has to
        // happen before planSave, which takes another route once an undo copy exists.
        if (owner.model.hasEmptyGroups())
            BT6_TRY(owner.retainUndoSource());
    }
    BT6_TRY_VALUE(outcome, commitSave(folder, stem));
    // Every writer names the new set after the stem, and the editor goes on with that set.
    if (!stem.empty())
        owner.model.name = stem;
    // Pruning waits for a successful write, so a failed save leaves the groups alone. It may
    // execute a command, which is why the set is marked saved again after it.
    owner.model.pruneEmptyGroups();
    owner.model.markSaved();
    return std::move(outcome);
}

fmt::Result<SaveOutcome> SetSaving::writeFromSource(const std::string& folder, const std::string& stem,
                                                    const std::optional<Destination>& destination)
{
    // A file source needs a destination, which is dereferenced here, and ignores folder. Without a
    // file source there must be a legacy source.
    if (owner.fileSource)
        return writeFromFile(owner.model, *owner.fileSource, *destination, inMemoryPayloads(), stem, writeContext());
    return writeFromLegacy(owner.model, *owner.legacySource, folder, stem, inMemoryPayloads(), destination,
                           writeContext());
}

fmt::Result<SaveOutcome> SetSaving::commitSave(const std::string& folder, const std::string& stem)
{
    if (owner.openState != OpenState::Loaded)
        return refusal("nothing to save");
    // Retained before planning for the same reason as in save: the plan depends on whether there
    // is an undo copy.
    if (owner.model.samplesRemoved)
        BT6_TRY(owner.retainUndoSource());

    const auto plan = planSave(folder, stem);
    // A plan without a write function means that the present state has no route for saving.
    if (!plan.write)
        return refusal("nothing to save");
    BT6_TRY_VALUE(outcome, plan.write());
    // Reached only after a successful write, so a failure leaves the saved marks and the in-memory
    // audio as they were.
    takeWritten(plan.after, outcome.path);
    return std::move(outcome);
}

// The first case that matches wins, so their order matters: an undo copy, a set already written
// once, an opened file with another target, an opened file saved over itself, a legacy source,
// then a new set. The write functions run after this returns and therefore capture their values by
// copy.
SetSaving::SavePlan SetSaving::planSave(const std::string& folder, const std::string& stem)
{
    using Reopen = AfterSave::Reopen;
    using Target = AfterSave::Target;
    if (!owner.undoCopyPath.empty()) {
        Destination destination =
            resolveDestination(owner.saveTargetPath, owner.saveTargetKind, folder, stem, defaultSaveFolder());
        // A locked source forces a new file even where the destination would resolve to an
        // existing one.
        destination.isNewFile = destination.isNewFile || owner.sourceLocked;
        // The undo copy keeps the name the set was opened with; the file is written under the set's own.
        return {[=, this] { return writeFromSource(folder, stem.empty() ? owner.model.name : stem, destination); },
                {.target = Target::Written}};
    }
    // Such a set goes back to its last target, whatever folder was passed in. With target
    // "sets/kit.qub" and no stem, it is written to "sets" as "kit".
    if (owner.writtenOnce)
        return planNewSet(folderPart(owner.saveTargetPath).value_or(""),
                          stem.empty() ? fs::fileStem(owner.saveTargetPath) : stem);
    if (owner.fileSource && !owner.saveTargetPath.empty()) {
        const Destination destination =
            resolveDestination(owner.saveTargetPath, owner.saveTargetKind, folder, stem, defaultSaveFolder());
        // After the write the new file is reopened as the source, so the separate target has
        // served its purpose and is forgotten.
        return {[=, this] {
                    return writeFromFile(owner.model, *owner.fileSource, destination, inMemoryPayloads(), stem,
                                         writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::Always, .target = Target::Forget}};
    }
    if (owner.fileSource)
        return {[=, this] {
                    return saveOverFile(owner.model, *owner.fileSource, folder, stem, defaultSaveFolder(),
                                        inMemoryPayloads(), writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::WhenChanged}};
    if (owner.legacySource)
        return {[=, this] {
                    return writeFromLegacy(owner.model, *owner.legacySource, folder, stem, inMemoryPayloads(),
                                           std::nullopt, writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::Always}};
    // A target without a source, for a set not yet written once, gives an empty plan, which
    // commitSave refuses. This is why saveToPath does not set a target for a new set.
    if (!owner.saveTargetPath.empty())
        return {};
    return planNewSet(folder, stem);
}

SetSaving::SavePlan SetSaving::planNewSet(const std::string& folder, const std::string& stem)
{
    // With gaps, the file lacks samples or groups that the session has had, so it is not reopened:
    // the audio stays in memory and the next save builds the set anew. Without gaps, the written
    // file becomes the source and the buffers can go.
    const bool hasGaps = owner.model.samplesRemoved || owner.model.hasEmptyGroups();
    return {[=, this] { return writeNewSet(folder, stem); },
            hasGaps ? AfterSave{.target = AfterSave::Target::WrittenAgain}
                    : AfterSave{.audioSaved = true, .reopen = AfterSave::Reopen::Always}};
}

void SetSaving::takeWritten(const AfterSave& after, const std::string& written)
{
    using Reopen = AfterSave::Reopen;
    owner.model.markSaved();
    // Read before markAudioSaved, which would otherwise hide the unsaved audio from the
    // WhenChanged test below.
    const bool audioWasUnsaved = owner.model.hasUnsavedAudio();
    if (after.audioSaved)
        owner.model.markAudioSaved();
    // Worked out before reopenWritten, while fileSource is still the old source. Absolute paths
    // let a relative and a full spelling of one file compare equal.
    const bool elsewhere =
        owner.fileSource != nullptr && fs::absolutePath(written) != fs::absolutePath(owner.fileSource->path());
    rememberSaved(written);
    // For WhenChanged, added samples, unsaved audio or a different file call for reopening. A save
    // over the same file with none of these keeps the source as it is.
    if (after.reopen == Reopen::Always ||
        (after.reopen == Reopen::WhenChanged && (!owner.addedOrder.empty() || audioWasUnsaved || elsewhere))) {
        owner.reopenWritten(written);
        // The written file now supplies the audio of the added samples, so their buffers are
        // released only after it has been reopened.
        owner.addedOrder.clear();
        owner.addedAudio.clear();
    }
    switch (after.target) {
    case AfterSave::Target::Keep: break;
    case AfterSave::Target::Written:
        owner.saveTargetPath = written;
        owner.saveTargetKind = userKind;
        break;
    case AfterSave::Target::WrittenAgain:
        // Leads the next planSave back to planNewSet, with the folder and stem taken from this
        // path.
        owner.writtenOnce = true;
        owner.saveTargetPath = written;
        owner.saveTargetKind = 0;
        break;
    case AfterSave::Target::Forget:
        owner.saveTargetPath.clear();
        owner.saveTargetKind = 0;
        break;
    }
}

fmt::Result<SaveOutcome> SetSaving::writeNewSet(const std::string& folder, const std::string& stem)
{
    ConversionNotes notes;
    // Conversion starts from an empty file model, as a new set has no source file whose contents
    // could be kept.
    BT6_TRY_VALUE(converted, finishFileModel(owner.model, fmt::Qub6Model{}, notes, owner.roomMatching));
    // The name is the stem, else the set's own name, else "Untitled", so the file name below is
    // never just the extension.
    const std::string name = !stem.empty()               ? stem
                             : !owner.model.name.empty() ? owner.model.name
                                                         : std::string{"Untitled"};
    converted.mtad.spec_version = 1;
    converted.mtad.creator = editorIdentity;
    converted.mtad.name = name;
    if (owner.model.drumType != static_cast<std::uint8_t>(DrumKind::None))
        converted.mtad.drum_type = lib::drumTypeName(static_cast<lib::DrumType>(owner.model.drumType));

    const auto payloads = inMemoryPayloads();
    // With no source to copy from, each sample must have its audio in memory. This is checked
    // before the disk is touched, so a missing payload leaves no folder or file behind.
    for (const fmt::SmplEntry& entry : converted.samples)
        if (std::none_of(payloads.begin(), payloads.end(), [&](const auto& p) { return p.uid == entry.uid; }))
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "sample uid ", entry.uid, " has no audio payload");
    if (!fs::stat(folder).isDirectory && !fs::createDirectory(folder))
        return fmt::failure(fmt::ErrorCode::WriteIo, "cannot create '", folder, "'");

    const std::string target = fs::joinPath(folder, name + ".qub");
    // Asked before the temporary file is written, so a refusal costs no encoding to disk and
    // leaves the existing file alone.
    BT6_TRY(mayReplace(target, writeContext().ownFiles, replacing));
    {
        // The set is written and measured beside the target and replaces it only when both steps
        // succeed. A failure in either leaves the earlier file under its name unchanged.
        const TempFileGuard temporary(target + temporarySuffix);
        BT6_TRY(fmt::writeQub6(temporary.path(), converted, payloads));
        // Drum types above 5 are passed on as 5, so 9 becomes 5 while 3 stays 3.
        BT6_TRY(lib::rewriteWithMeasurements(
            temporary.path(), static_cast<lib::DrumType>(std::min<std::uint8_t>(owner.model.drumType, 5))));
        BT6_TRY(replaceFile(temporary.path(), target));
    }
    return SaveOutcome{target, true, std::move(notes.names), std::move(notes.reasons), std::move(notes.note)};
}

fmt::Result<SaveOutcome> SetSaving::saveToPath(const std::string& path, Replacing replacingFiles)
{
    const auto folder = folderPart(path);
    const std::string stem = fs::fileStem(path);
    // Both a folder and a stem are required: "kit.qub" and "/kit.qub" are refused alike.
    if (!folder || folder->empty() || stem.empty())
        return refusal("no destination");
    const std::string previousTarget = owner.saveTargetPath;
    const std::int32_t previousKind = owner.saveTargetKind;
    // Should this save make the undo copy, the source becomes that copy, and the file it stood for must stay the
    // target.
    const bool hadUndoCopy = !owner.undoCopyPath.empty();
    // Taken before aim, because currentPath prefers the save target and would afterwards return
    // the new path.
    const std::string sourcePath = currentPath();
    const std::int32_t sourceKind = currentKind();
    const auto aim = [&] {
        owner.saveTargetPath = path;
        owner.saveTargetKind = userKind;
    };
    // An opened file always takes the new target. A new set is aimed only once it has been
    // written, since before that the folder and stem passed to save are enough. Any other set
    // needs writtenOnce as well, or it is refused.
    if (owner.fileSource)
        aim();
    else if (!owner.legacySource && owner.saveTargetPath.empty()) {
        if (owner.writtenOnce)
            aim();
    } else if (owner.writtenOnce)
        aim();
    else
        return refusal("a converted qub saves through SAVE");

    auto outcome = save(*folder, stem, replacingFiles);
    // A failed save keeps aiming where it aimed before, so the next SAVE does not go to the failed path.
    if (!outcome && !hadUndoCopy && !owner.undoCopyPath.empty()) {
        // The previous target may have been empty, and currentPath would then name the undo copy.
        // The path and kind read before the save keep the original file as the target.
        owner.saveTargetPath = sourcePath;
        owner.saveTargetKind = sourceKind;
        // A vendor file is locked again, so the next save through the undo copy writes a new file
        // instead of that one.
        owner.sourceLocked = isVendorKind(sourceKind);
    } else if (!outcome) {
        owner.saveTargetPath = previousTarget;
        owner.saveTargetKind = previousKind;
    }
    return outcome;
}

fmt::Result<SaveOutcome> SetSaving::saveAs(const std::string& path, const std::string& fallbackFolder,
                                           Replacing replacingFiles)
{
    const auto folder = folderPart(path);
    const std::string stem = fs::fileStem(path);
    if (!folder || folder->empty() || stem.empty())
        return refusal("no destination");
    // Reaches the writers through defaultSaveFolder, which planSave hands on when it resolves a
    // destination; fallbackFolder travels as the ordinary folder argument.
    owner.pendingSaveFolder = *folder;
    auto outcome = save(fallbackFolder, stem, replacingFiles);
    // Cleared after success and failure alike, since otherwise later saves and suggested copy
    // names would still prefer this folder.
    owner.pendingSaveFolder.clear();
    return outcome;
}

} // namespace bt6::ui::qubedit::logic
