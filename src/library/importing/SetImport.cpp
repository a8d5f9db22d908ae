/*
 * Brings one planned set into the library folder and measures it. writeSet picks the route by the
 * first file: audio is built into a new set, a Qub6 file is copied, and any other is converted as
 * a legacy set. An outcome with a path is a written set; without one it was empty or failed.
 * Measuring comes last and works on the new file, so a measuring error is returned beside the path
 * of a set that stays.
 */
#include "library/importing/SetImport.h"

#include "format/Qub6Writer.h"
#include "import/DropImport.h"
#include "library/measure/MeasurementPass.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "platform/StaleDrafts.h"
#include "sources/legacy/LegacyImporter.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/preview/PreviewDecoding.h"

namespace bt6::lib::libimport {

namespace {

using Failure = core::ImportFailureKind;

SetOutcome failed(Failure kind, std::string error)
{
    return {.failure = kind, .error = std::move(error)};
}

std::string freePathFor(const std::string& source, const std::string& folder)
{
    return fs::joinPath(folder, freeQubStem(folder, fs::fileStem(source)) + ".qub");
}

SetOutcome buildFromAudio(const PlannedSet& planned, const std::string& folder, ImportOptions options)
{
    if (options.name.empty())
        options.name = planned.name;
    const auto build = core::buildNamedQub(planned.files, folder, std::move(options));
    return {build.path, build.status, build.error, static_cast<std::uint64_t>(build.unreadableCount)};
}

/// Opening reads only the metadata, so a damaged sample would otherwise be copied in and fail later on a lane.
/// One chunk at a time is held.
fmt::Result<fmt::Unit> checkEveryChunk(const fmt::Qub6File& file)
{
    for (const auto& chunk : file.chunks())
        BT6_TRY(file.readChunk(chunk));
    return fmt::Unit{};
}

SetOutcome copySet(const std::string& source, const std::string& folder)
{
    const auto file = fmt::Qub6File::open(source);
    if (!file)
        return failed(Failure::UnreadableQub, file.error().message);
    if (file->model().samples.empty())
        return {.wasEmpty = true};
    // Done before the copy, so a damaged chunk leaves nothing in the folder.
    if (const auto checked = checkEveryChunk(*file); !checked)
        return failed(Failure::UnreadableQub, checked.error().message);

    // Under another extension, so that no scan meets half a file; a killed copy's is removed by a later one.
    fs::removeStaleDraftsOnce(folder);
    const std::string target = freePathFor(source, folder), draft = target + ".importing";
    // The draft lies beside its target, as in Kick.qub.importing and Kick.qub, so the rename stays
    // on one file system. A failure of either step falls through to remove the draft.
    if (fs::copyFile(source, draft) && fs::renameDurable(draft, target))
        return {target};
    fs::removeFile(draft);
    return failed(Failure::WriteFailed, "cannot write '" + target + "'");
}

SetOutcome convertLegacySet(const std::string& source, const std::string& folder)
{
    // Asked first, so an empty stub never reaches the converter.
    if (fmt::readLegacyQub(source).emptyStub)
        return {.wasEmpty = true};
    const auto set = fmt::importLegacyQub(source);
    if (!set)
        return failed(Failure::UnreadableQub, set.error().message);

    const std::string target = freePathFor(source, folder);
    if (const auto written = fmt::writeQub6(target, set->model, set->blobs); !written)
        return failed(Failure::WriteFailed, written.error().message);
    return {target};
}

fmt::Result<fmt::Unit> measureIfUnmeasured(const std::string& path)
{
    BT6_TRY_VALUE(file, fmt::Qub6File::open(path));
    // Rewriting would change a signed file's bytes, and existing measurements are kept as they
    // are.
    if (file.provenance().isSigned || file.findChunk(fmt::measurementChunkType) != nullptr)
        return fmt::Unit{};
    const auto& stated = file.model().mtad.drum_type;
    return rewriteWithMeasurements(path, stated ? parseDrumType(*stated) : guessDrumTypeFromPath(path));
}

SetOutcome writeSet(const PlannedSet& planned, const std::string& folder, ImportOptions options)
{
    // The first file speaks for all: the planner mixes no kinds, and a set file stands alone.
    const std::string& first = planned.files.front();
    if (fs::isAudioFileExtension(first))
        return buildFromAudio(planned, folder, std::move(options));
    return isQub6File(first) ? copySet(first, folder) : convertLegacySet(first, folder);
}

} // namespace

SetOutcome importSet(const PlannedSet& planned, const std::string& folder, ImportOptions options)
{
    try {
        SetOutcome outcome = writeSet(planned, folder, std::move(options));
        // Taken on success too, so the message has to be empty then; ImportOutcome::add reads text
        // beside a path as an unmeasured set.
        if (!outcome.path.empty())
            outcome.error = measureIfUnmeasured(outcome.path).error().message;
        return outcome;
    } catch (const std::exception& fault) {
        // runJob has no catch of its own, so a throw has to end here as this one set's failure.
        return failed(Failure::BuildFailed, fault.what());
    }
}

} // namespace bt6::lib::libimport
