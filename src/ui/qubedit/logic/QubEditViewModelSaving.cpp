/*
 * Writes the edited set to disk and then points the editor at the result. saveToPath and saveAs
 * set up a target or a pending folder and then go through save; commitSave asks planSave for a
 * writer and a description of what follows, runs the writer and hands the written path to
 * takeWritten. planSave chooses by state that these methods share: undoCopyPath, writtenOnce, the
 * kind of source, and saveTargetPath. A failed write returns before takeWritten, so the unsaved
 * marks and the audio held in memory stay as they were.
 */
#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "library/measure/MeasurementPass.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

namespace bt6::ui::qubedit::logic {
namespace {

constexpr const char* editorIdentity = "Brontal 6 editor";
constexpr std::int32_t userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);

/// The text before the last separator, or nothing when there is none.
std::optional<std::string> folderPart(const std::string& path)
{
    // Both separators count, so "/kits/A.qub" gives "/kits" and a bare "A.qub" gives nothing.
    // "/A.qub" gives an empty string, which is why saveToPath and saveAs test for an empty folder
    // as well as a missing one.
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

void QubEditViewModel::setSaveFolders(std::string cache, std::string library, std::string name)
{
    cacheFolder = std::move(cache);
    libraryFolder = std::move(library);
    defaultName = std::move(name);
}

void QubEditViewModel::setSaveTarget(std::string path, std::int32_t kind)
{
    // ownerTarget is copied before the path is moved from. It keeps this path when a later save or
    // saveToPath changes saveTargetPath, so writeContext goes on listing the file among the
    // editor's own.
    ownerTarget = path;
    saveTargetPath = std::move(path);
    saveTargetKind = kind;
}

std::string QubEditViewModel::currentPath() const
{
    // An empty saveTargetPath means that no target is set, and the opened source answers instead.
    // currentKind makes the same test, so path and kind describe the same file; saveTargetKind has
    // no meaning while the path is empty.
    if (!saveTargetPath.empty())
        return saveTargetPath;
    if (const QubEditDataSource* source = dataSource())
        return source->path();
    return {};
}

std::int32_t QubEditViewModel::currentKind() const
{
    if (!saveTargetPath.empty())
        return saveTargetKind;
    if (const QubEditDataSource* source = dataSource())
        return static_cast<std::int32_t>(source->publisherKind());
    return 0;
}

std::string QubEditViewModel::defaultSaveFolder() const
{
    // The folder that saveAs holds for the length of one save comes first. After it, a set whose
    // current file lies in the cache folder is steered to the library, provided both folders are
    // known. An empty result leaves the choice to the caller.
    if (!pendingSaveFolder.empty())
        return pendingSaveFolder;
    if (!cacheFolder.empty() && !libraryFolder.empty() && isInsideFolder(currentPath(), cacheFolder))
        return libraryFolder;
    return {};
}

std::string QubEditViewModel::suggestCopyName(const std::string& folder) const
{
    // A default save folder outranks the folder passed in, and the name then comes from
    // defaultName rather than from the current file. Only without one is the name built from the
    // target, then the source, then the model's name.
    if (const std::string preferred = defaultSaveFolder(); !preferred.empty())
        return uniqueNameInFolder(preferred, defaultName);
    if (!saveTargetPath.empty())
        return copyName(saveTargetPath, saveTargetKind, folder);
    if (const QubEditDataSource* source = dataSource())
        return copyName(source->path(), static_cast<std::int32_t>(source->publisherKind()), folder);
    return uniqueNameInFolder(folder, model.name);
}

WriteContext QubEditViewModel::writeContext() const
{
    // Built anew for each write, because replacing holds for one save only and lastSavedPath and
    // sourceStatus move on after a write.
    return {.rooms = roomMatching,
            .ownFiles = {openedPath, lastSavedPath, ownerTarget},
            .replacing = replacing,
            .sourceStatus = sourceStatus};
}

void QubEditViewModel::rememberSaved(const std::string& path)
{
    lastSavedPath = path;
    // The editor's own write leaves the source file as the editor knows it.
    if (const QubEditDataSource* source = dataSource(); source != nullptr && samePath(source->path(), path))
        sourceStatus = fs::stat(path);
}

void QubEditViewModel::reopenWritten(const std::string& path)
{
    // The reason for a failed open is dropped: the file is already written, so the save still
    // counts and the editor keeps its earlier source. On success the source has to be adopted
    // first, since relinkAfterSave reads the model through fileSource.
    OpenStatus ignored;
    if (auto reopened = FileDataSource::open(path, ignored, standardReadLimits())) {
        adoptFileSource(std::move(*reopened));
        model.relinkAfterSave(fileSource->model());
    }
}

// ---- The audio that only memory holds.

std::vector<fmt::PayloadBlob> QubEditViewModel::inMemoryPayloads() const
{
    // Collects the audio that a writer can't copy from the source file. The first loop takes added
    // samples still at version 0, in the order they were added; the second takes samples whose
    // audio was edited.
    std::vector<fmt::PayloadBlob> payloads;
    for (const std::uint64_t uid : addedOrder) {
        const Sample* sample = model.findSample(uid);
        const auto added = addedAudio.find(uid);
        if (sample == nullptr || sample->audioVersion != 0 || added == addedAudio.end())
            continue;
        payloads.push_back({uid, fmt::ChunkType::AUDI,
                            encodePcmPayload(added->second->samples, added->second->channels,
                                             added->second->sampleRate)});
    }
    for (const auto& [uid, versions] : audioVersions) {
        const Sample* sample = model.findSample(uid);
        if (sample == nullptr)
            continue;
        const std::uint32_t v = sample->audioVersion;
        // A version equal to the saved one is already in the source, unless the sample was added
        // in memory and has no audio there. A file sample saved at version 1 and now at 2 sends
        // versions[2]; taken back to 0 it sends versions[0], as the file still holds version 1.
        if (v == sample->savedAudioVersion && (v == 0 || !addedAudio.contains(uid)))
            continue;
        // The version number is an index into the list, so a number past its end yields no
        // payload.
        if (v >= versions.size())
            continue;
        payloads.push_back({uid, fmt::ChunkType::AUDI,
                            encodePcmPayload(versions[v]->samples, versions[v]->channels, versions[v]->sampleRate)});
    }
    return payloads;
}

// ---- Saving.

fmt::Result<SaveOutcome> QubEditViewModel::save(const std::string& folder, const std::string& stem,
                                                Replacing replacingFiles)
{
    // Resets the permission to replace files on every way out, including the early returns, so a
    // consent given for one save can't carry over to the next.
    struct ReplacingScope {
        Replacing& held;
        ~ReplacingScope() { held = Replacing::Refuse; }
    } scope{replacing};
    replacing = replacingFiles;

    if (openState == OpenState::Loaded) {
        if (model.liveSampleCount == 0)
            return refusal("no samples to save");
        // Has to come before planSave, whose first branch depends on undoCopyPath. commitSave does
        // the same for removed samples; here it is done for groups left empty, which are pruned
        // after the write.
        if (model.hasEmptyGroups())
            BT6_TRY(retainUndoSource());
    }
    // On failure the function returns here, so the name, the empty groups and the unsaved state
    // are left alone.
    BT6_TRY_VALUE(outcome, commitSave(folder, stem));
    // Every writer names the new set after the stem, and the editor goes on with that set.
    if (!stem.empty())
        model.name = stem;
    model.pruneEmptyGroups();
    // takeWritten has marked the model saved already, but the rename and the pruning came after
    // it; this second mark covers the state they leave.
    model.markSaved();
    return std::move(outcome);
}

fmt::Result<SaveOutcome> QubEditViewModel::writeFromSource(const std::string& folder, const std::string& stem,
                                                           const std::optional<Destination>& destination)
{
    // The file writer needs a destination, so it must be set whenever fileSource is. The legacy
    // writer also takes none, and planSave uses that for a plain legacy save.
    if (fileSource)
        return writeFromFile(model, *fileSource, *destination, inMemoryPayloads(), stem, writeContext());
    return writeFromLegacy(model, *legacySource, folder, stem, inMemoryPayloads(), destination, writeContext());
}

fmt::Result<SaveOutcome> QubEditViewModel::commitSave(const std::string& folder, const std::string& stem)
{
    if (openState != OpenState::Loaded)
        return refusal("nothing to save");
    if (model.samplesRemoved)
        BT6_TRY(retainUndoSource());

    // Planned only after the undo source is kept, because keeping it can change which branch
    // applies. An empty writer is planSave's way of saying that this state can't be saved.
    const auto plan = planSave(folder, stem);
    if (!plan.write)
        return refusal("nothing to save");
    BT6_TRY_VALUE(outcome, plan.write());
    takeWritten(plan.after, outcome.path);
    return std::move(outcome);
}

// The order of the branches matters. An undo copy comes first, since the source then is that copy
// and not the file to be written; a set that was written once comes next and is built again from
// the model. The lambdas capture by value because folder, stem and destination must last until
// commitSave calls write.
QubEditViewModel::SavePlan QubEditViewModel::planSave(const std::string& folder, const std::string& stem)
{
    using Reopen = AfterSave::Reopen;
    using Target = AfterSave::Target;
    if (!undoCopyPath.empty()) {
        Destination destination = resolveDestination(saveTargetPath, saveTargetKind, folder, stem, defaultSaveFolder());
        // A locked source is not to be written over, so the destination counts as new even when it
        // resolves to an existing file.
        destination.isNewFile = destination.isNewFile || sourceLocked;
        // The undo copy keeps the name the set was opened with; the file is written under the set's own.
        return {[=, this] { return writeFromSource(folder, stem.empty() ? model.name : stem, destination); },
                {.target = Target::Written}};
    }
    // The folder argument is not used here; the set goes back to the folder of its last file. With
    // the target "/kits/A.qub" and no stem, the folder is "/kits" and the stem "A".
    if (writtenOnce)
        return planNewSet(folderPart(saveTargetPath).value_or(""), stem.empty() ? fs::fileStem(saveTargetPath) : stem);
    if (fileSource && !saveTargetPath.empty()) {
        const Destination destination =
            resolveDestination(saveTargetPath, saveTargetKind, folder, stem, defaultSaveFolder());
        // The file is reopened as the source afterwards, so the separate target has done its work
        // and is forgotten.
        return {[=, this] {
                    return writeFromFile(model, *fileSource, destination, inMemoryPayloads(), stem, writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::Always, .target = Target::Forget}};
    }
    if (fileSource)
        return {[=, this] {
                    return saveOverFile(model, *fileSource, folder, stem, defaultSaveFolder(), inMemoryPayloads(),
                                        writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::WhenChanged}};
    if (legacySource)
        return {[=, this] {
                    return writeFromLegacy(model, *legacySource, folder, stem, inMemoryPayloads(), std::nullopt,
                                           writeContext());
                },
                {.audioSaved = true, .reopen = Reopen::Always}};
    // A target without a source behind it, for a set not yet written by the editor, gives an empty
    // plan. saveToPath avoids setting a target in that state for this reason.
    if (!saveTargetPath.empty())
        return {};
    return planNewSet(folder, stem);
}

QubEditViewModel::SavePlan QubEditViewModel::planNewSet(const std::string& folder, const std::string& stem)
{
    // Worked out before the write. With gaps the editor does not reopen the file but keeps the
    // model and its audio in memory, and later saves build the set again through writtenOnce.
    // Without gaps the new file becomes the source.
    const bool hasGaps = model.samplesRemoved || model.hasEmptyGroups();
    return {[=, this] { return writeNewSet(folder, stem); },
            hasGaps ? AfterSave{.target = AfterSave::Target::WrittenAgain}
                    : AfterSave{.audioSaved = true, .reopen = AfterSave::Reopen::Always}};
}

void QubEditViewModel::takeWritten(const AfterSave& after, const std::string& written)
{
    using Reopen = AfterSave::Reopen;
    model.markSaved();
    // Read before markAudioSaved, so that the choice to reopen rests on the state the save started
    // from.
    const bool audioWasUnsaved = model.hasUnsavedAudio();
    if (after.audioSaved)
        model.markAudioSaved();
    // Compared before reopenWritten replaces fileSource; afterwards both paths would name the same
    // file.
    const bool elsewhere = fileSource != nullptr && fs::absolutePath(written) != fs::absolutePath(fileSource->path());
    rememberSaved(written);
    // WhenChanged reopens for added samples, unsaved audio, or a file written somewhere other than
    // the source. An edit of names alone, saved in place, keeps the open source.
    if (after.reopen == Reopen::Always ||
        (after.reopen == Reopen::WhenChanged && (!addedOrder.empty() || audioWasUnsaved || elsewhere))) {
        reopenWritten(written);
        addedOrder.clear();
        addedAudio.clear();
    }
    switch (after.target) {
    case AfterSave::Target::Keep:
        break;
    case AfterSave::Target::Written:
        saveTargetPath = written;
        saveTargetKind = userKind;
        break;
    case AfterSave::Target::WrittenAgain:
        writtenOnce = true;
        saveTargetPath = written;
        saveTargetKind = 0;
        break;
    case AfterSave::Target::Forget:
        saveTargetPath.clear();
        saveTargetKind = 0;
        break;
    }
}

fmt::Result<SaveOutcome> QubEditViewModel::writeNewSet(const std::string& folder, const std::string& stem)
{
    ConversionNotes notes;
    // Starts from an empty file model because there is no source to carry metadata over from; the
    // identity fields below are therefore filled in by hand.
    BT6_TRY_VALUE(converted, finishFileModel(model, fmt::Qub6Model{}, notes, roomMatching));
    // The stem wins over the model's name, and "Untitled" stands in when both are empty. An empty
    // stem with the model name "Studio" writes "Studio.qub".
    const std::string name = !stem.empty() ? stem : !model.name.empty() ? model.name : std::string{"Untitled"};
    converted.mtad.spec_version = 1;
    converted.mtad.creator = editorIdentity;
    converted.mtad.name = name;
    if (model.drumType != static_cast<std::uint8_t>(DrumKind::None))
        converted.mtad.drum_type = lib::drumTypeName(static_cast<lib::DrumType>(model.drumType));

    // With no source file to copy from, every sample entry needs its audio here. One without it
    // ends the save before a folder or file is made.
    const auto payloads = inMemoryPayloads();
    for (const fmt::SmplEntry& entry : converted.samples)
        if (std::none_of(payloads.begin(), payloads.end(), [&](const auto& p) { return p.uid == entry.uid; }))
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "sample uid ", entry.uid, " has no audio payload");
    if (!fs::stat(folder).isDirectory && !fs::createDirectory(folder))
        return fmt::failure(fmt::ErrorCode::WriteIo, "cannot create '", folder, "'");

    const std::string target = fs::joinPath(folder, name + ".qub");
    // Asked before the temporary file is written, so a refusal leaves the target untouched, though
    // a missing folder has been created by now.
    BT6_TRY(mayReplace(target, writeContext().ownFiles, replacing));
    {
        // The set is written and measured under a temporary name, and only a complete file takes
        // the place of the target. A failure in either step returns before replaceFile.
        const TempFileGuard temporary(target + temporarySuffix);
        BT6_TRY(fmt::writeQub6(temporary.path(), converted, payloads));
        BT6_TRY(lib::rewriteWithMeasurements(temporary.path(), static_cast<lib::DrumType>(std::min<std::uint8_t>(model.drumType, 5))));
        BT6_TRY(replaceFile(temporary.path(), target));
    }
    return SaveOutcome{target, true, std::move(notes.names), std::move(notes.reasons), std::move(notes.note)};
}

fmt::Result<SaveOutcome> QubEditViewModel::saveToPath(const std::string& path, Replacing replacingFiles)
{
    const auto folder = folderPart(path);
    const std::string stem = fs::fileStem(path);
    if (!folder || folder->empty() || stem.empty())
        return refusal("no destination");
    const std::string previousTarget = saveTargetPath;
    const std::int32_t previousKind = saveTargetKind;
    // Should this save make the undo copy, the source becomes that copy, and the file it stood for must stay the target.
    const bool hadUndoCopy = !undoCopyPath.empty();
    // Read before aim runs, since aim changes what currentPath and currentKind answer.
    const std::string sourcePath = currentPath();
    const std::int32_t sourceKind = currentKind();
    const auto aim = [&] {
        saveTargetPath = path;
        saveTargetKind = userKind;
    };
    if (fileSource)
        aim();
    else if (!legacySource && saveTargetPath.empty()) {
        // A new set that was not written yet gets no target: planSave would answer a target
        // without a source with an empty plan. Folder and stem alone lead it to planNewSet.
        if (writtenOnce)
            aim();
    } else if (writtenOnce)
        aim();
    else
        return refusal("a converted qub saves through SAVE");

    auto outcome = save(*folder, stem, replacingFiles);
    // A failed save keeps aiming where it aimed before, so the next SAVE does not go to the failed path.
    if (!outcome && !hadUndoCopy && !undoCopyPath.empty()) {
        // The save failed after making the undo copy. The previous target may have been empty,
        // meaning the source itself, and the source is now the copy. So a set opened from
        // "/a/Kit.qub" that failed to reach "/b/New.qub" aims at "/a/Kit.qub" again, locked if its
        // kind is a vendor's.
        saveTargetPath = sourcePath;
        saveTargetKind = sourceKind;
        sourceLocked = isVendorKind(sourceKind);
    } else if (!outcome) {
        saveTargetPath = previousTarget;
        saveTargetKind = previousKind;
    }
    return outcome;
}

fmt::Result<SaveOutcome> QubEditViewModel::saveAs(const std::string& path, const std::string& fallbackFolder,
                                                  Replacing replacingFiles)
{
    const auto folder = folderPart(path);
    const std::string stem = fs::fileStem(path);
    if (!folder || folder->empty() || stem.empty())
        return refusal("no destination");
    // The chosen folder travels through defaultSaveFolder, which planSave passes to the writers,
    // while fallbackFolder goes in as the ordinary folder. It is cleared after success and failure
    // alike, so that the next save doesn't inherit it.
    pendingSaveFolder = *folder;
    auto outcome = save(fallbackFolder, stem, replacingFiles);
    pendingSaveFolder.clear();
    return outcome;
}

} // namespace bt6::ui::qubedit::logic
