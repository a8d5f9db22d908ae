/*
 * Saves unsaved editing work as complete .qub files in two stages. `makeSnapshotJob` reads the
 * view model and gathers the converted model, the in-memory audio and the facts about the source;
 * `writeSnapshot` then needs only that job, once its destination is filled in, and picks a writer
 * by source kind. Audio that the job does not bring is read again from the source by path, so both
 * source writers first check that the file is unchanged. File names join a hash key and a number,
 * which `snapshotSequence` reads back.
 */
#include "ui/qubedit/logic/UnsavedSnapshots.h"

#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "sources/legacy/LegacyImporter.h"

#include <algorithm>
#include <cstdio>

namespace bt6::ui::qubedit::logic {
namespace {

constexpr std::uint64_t fnvOffset = 0x14650fb0739d0383ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;
// Tested before another digit is appended: from at most 10^17 the next value is at most 10^18 + 9,
// which still fits 64 bits.
constexpr std::uint64_t largestSequence = 100000000000000000ull;
constexpr std::size_t keyDigits = 16;

bool holdsPayload(const std::vector<fmt::PayloadBlob>& payloads, std::uint64_t uid)
{
    return std::any_of(payloads.begin(), payloads.end(), [&](const auto& p) { return p.uid == uid; });
}

/// Each sample of the source whose audio changed must bring its payload.
template <class OnChanged>
fmt::Result<fmt::Unit> collectEdited(const QubEditModel& model, const fmt::Qub6Model& source,
                                     const std::vector<fmt::PayloadBlob>& payloads, const OnChanged& onChanged)
{
    for (const fmt::SmplEntry& entry : source.samples) {
        const Sample* q = model.findSample(entry.uid);
        // A sample deleted in the editor is not found and needs no audio; equal versions mean that
        // its audio is as last saved.
        if (q == nullptr || q->audioVersion == q->savedAudioVersion)
            continue;
        if (!holdsPayload(payloads, entry.uid))
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "edited sample uid ", entry.uid, " has no audio payload");
        onChanged(entry);
    }
    return fmt::Unit{};
}

fmt::Result<fmt::Unit> writeFromSourceFile(const SnapshotJob& job, const fmt::Qub6Model& model,
                                           const std::string& temporary, fmt::WriteOptions options)
{
    // The source is read again by its path, so it must still be the file whose entries the job's model holds.
    BT6_TRY(checkSourceUnchanged(job.sourcePath, job.sourceStatus));
    OpenStatus ignored;
    BT6_TRY_VALUE(source, FileDataSource::open(job.sourcePath, ignored, job.readLimits));
    // A metadata rewrite is enough only when the samples and their audio are those of the source.
    // The count alone would miss one sample deleted and another added, 12 before and 12 after, so
    // `hasNewSamples` is tested too; with no new sample, a differing count means that some were
    // deleted.
    const bool fullWrite =
        job.hasNewSamples || model.samples.size() != job.sourceSampleCount || job.audioChanged;
    if (!fullWrite)
        return fmt::rewriteQub6Metadata(temporary, {.path = job.sourcePath, .model = model, .policy = job.readLimits});
    const auto wanted = payloadUids(model);
    std::vector<fmt::PayloadBlob> blobs;
    for (const fmt::ChunkRef& chunk : source->opened().chunks()) {
        // Chunks that the converted model no longer refers to are left behind. So is the old audio
        // of an edited sample, which must not go in beside the payload that replaces it.
        if (!fmt::isAudioChunk(chunk.type) || !wanted.contains(chunk.uid) ||
            std::find(job.editedChunkUids.begin(), job.editedChunkUids.end(), chunk.uid) != job.editedChunkUids.end())
            continue;
        BT6_TRY_VALUE(bytes, source->opened().readChunk(chunk));
        blobs.push_back({chunk.uid, chunk.type, std::move(bytes)});
    }
    blobs.insert(blobs.end(), job.payloads.begin(), job.payloads.end());
    return fmt::writeQub6(temporary, model, blobs, options);
}

// The source is imported again for its audio. The model's entries find that audio by uid, so the
// import must give the same uids as the one that the editor's model came from.
fmt::Result<fmt::Unit> writeFromLegacyFile(const SnapshotJob& job, const fmt::Qub6Model& model,
                                           const std::string& temporary)
{
    BT6_TRY(checkSourceUnchanged(job.sourcePath, job.sourceStatus));
    BT6_TRY_VALUE(imported, fmt::importLegacyQub(job.sourcePath, {.headMs = 250, .withPayloads = true}));
    std::vector<fmt::PayloadBlob> blobs = std::move(imported.blobs);
    // The old audio of edited samples goes first, then the job's payloads join. The last filter
    // runs over both, so audio of deleted samples is dropped whichever side it came from.
    std::erase_if(blobs, [&](const auto& b) {
        return std::find(job.editedSampleUids.begin(), job.editedSampleUids.end(), b.uid) != job.editedSampleUids.end();
    });
    blobs.insert(blobs.end(), job.payloads.begin(), job.payloads.end());
    const auto wanted = payloadUids(model);
    std::erase_if(blobs, [&](const auto& b) { return !wanted.contains(b.uid); });
    return fmt::writeQub6(temporary, model, blobs, {.legacyOrigin = true});
}

} // namespace

// Reads `job.model` and `job.payloads`, so both must be set before the call. Audio for a uid
// unknown to the source can come only from the job; against an empty source that holds for every
// sample.
fmt::Result<fmt::Unit> checkAddedPayloads(const SnapshotJob& job, const fmt::Qub6Model& source)
{
    const auto inSource = sampleUids(source);
    for (const fmt::SmplEntry& entry : job.model.samples)
        if (!inSource.contains(entry.uid) && !holdsPayload(job.payloads, entry.uid))
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "added sample uid ", entry.uid, " has no audio payload");
    return fmt::Unit{};
}

fmt::Result<SnapshotJob> makeSnapshotJob(const QubEditViewModel& viewModel)
{
    if (viewModel.openState != OpenState::Loaded)
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "nothing to snapshot");
    const QubEditModel& model = viewModel.model;
    SnapshotJob job;
    job.undoCopy = viewModel.undoCopy;
    job.payloads = viewModel.inMemoryPayloads();
    job.audioChanged = model.hasUnsavedAudio();
    job.editCount = model.editCounter;
    job.currentPath = viewModel.currentPath();
    job.currentKind = viewModel.currentKind();
    job.key = snapshotKey(job.currentPath, model);

    // The conversion fills these for a save's outcome; a job has no place for them, so they end
    // here.
    ConversionNotes notes;
    if (const FileDataSource* source = viewModel.fileSource.get()) {
        job.sourceKind = SnapshotSource::File;
        job.sourcePath = source->path();
        job.readLimits = source->opened().policy();
        job.sourceStatus = viewModel.knownSourceStatus();
        job.lockedSource = isVendorKind(static_cast<std::int32_t>(source->publisherKind())) || viewModel.sourceLocked;
        job.sourceSampleCount = source->model().samples.size();
        BT6_TRY_VALUE(converted, buildFileModel(model, source->model(), notes, viewModel.roomMatching));
        job.model = std::move(converted);
        job.hasNewSamples = hasSampleOutside(job.model, source->model());
        // Both chunks of an edited sample are listed, the second only if there is one, so that the
        // writer copies neither from the source.
        BT6_TRY(collectEdited(model, source->model(), job.payloads, [&](const fmt::SmplEntry& entry) {
            job.editedChunkUids.push_back(entry.audi_uid);
            if (entry.audt_uid)
                job.editedChunkUids.push_back(*entry.audt_uid);
        }));
        BT6_TRY(checkAddedPayloads(job, source->model()));
    } else if (const LegacyModelDataSource* legacy = viewModel.legacySource.get()) {
        job.sourceKind = SnapshotSource::Legacy;
        job.sourcePath = legacy->path();
        job.sourceStatus = viewModel.knownSourceStatus();
        BT6_TRY_VALUE(converted, buildFileModel(model, legacy->model(), notes, viewModel.roomMatching));
        job.model = std::move(converted);
        BT6_TRY(collectEdited(model, legacy->model(), job.payloads,
                              [&](const fmt::SmplEntry& entry) { job.editedSampleUids.push_back(entry.uid); }));
        BT6_TRY(checkAddedPayloads(job, legacy->model()));
    } else {
        const fmt::Qub6Model empty;
        BT6_TRY_VALUE(converted, buildFileModel(model, empty, notes, viewModel.roomMatching));
        job.model = std::move(converted);
        // No source supplies metadata for a new set, so it is filled in here; the drum type stays
        // unset when the editor has none.
        job.model.mtad.spec_version = 1;
        job.model.mtad.creator = "Brontal 6 editor snapshot";
        job.model.mtad.name = model.name;
        if (model.drumType != static_cast<std::uint8_t>(DrumKind::None))
            job.model.mtad.drum_type = lib::drumTypeName(static_cast<lib::DrumType>(model.drumType));
        BT6_TRY(checkAddedPayloads(job, empty));
    }
    return job;
}

// The set is written to a temporary file and moved to the destination only after the writer
// succeeded. An error returns before that, so a snapshot already there keeps its content.
fmt::Result<std::string> writeSnapshot(SnapshotJob job)
{
    if (job.destination.empty())
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "snapshot has no destination");
    fmt::Qub6Model model = job.model;
    // Done on a copy of the job's model: the snapshot of a locked source does not carry the
    // publisher's certificate.
    if (job.lockedSource)
        fmt::eraseExtra(model.mtad.extras, fmt::publisherCertificateKey);
    const TempFileGuard temporary(job.destination + temporarySuffix);
    const fmt::WriteOptions options{.legacyOrigin = model.mtad.legacy.has_value() ||
                                                    job.sourceKind == SnapshotSource::Legacy};
    switch (job.sourceKind) {
    case SnapshotSource::File:
        BT6_TRY(writeFromSourceFile(job, model, temporary.path(), options));
        break;
    case SnapshotSource::Legacy:
        BT6_TRY(writeFromLegacyFile(job, model, temporary.path()));
        break;
    case SnapshotSource::None:
        BT6_TRY(fmt::writeQub6(temporary.path(), model, job.payloads, options));
        break;
    }
    BT6_TRY(replaceFile(temporary.path(), job.destination));
    return job.destination;
}

// The prefix keeps a new set named like a path apart from the set at that path. Two new sets of
// the same name share a key.
std::string snapshotKey(const std::string& path, const QubEditModel& model)
{
    const std::string text = path.empty() ? "new:" + model.name : "src:" + path;
    std::uint64_t h = fnvOffset;
    // The cast matters where char is signed: the byte 0xC3 would otherwise be extended with ones
    // and change the upper bits of the hash too.
    for (const char c : text)
        h = (h ^ static_cast<std::uint8_t>(c)) * fnvPrime;
    char digits[keyDigits + 1];
    // Zero padding keeps the key at 16 digits, because `snapshotSequence` expects the dash at
    // index 16.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
    return digits;
}

std::string snapshotFileName(const std::string& key, std::uint64_t number)
{
    return key + "-" + std::to_string(number) + ".qub";
}

// For "0123456789abcdef-42.qub" the extension is cut, the dash is found at index 16, and the rest
// gives 4 and then 4 * 10 + 2 = 42. A snapshot numbered 0 could not be told from a foreign name.
std::uint64_t snapshotSequence(const std::string& path)
{
    std::string name = fs::fileName(path);
    if (!name.ends_with(".qub"))
        return 0;
    name.resize(name.size() - 4);
    // Sixteen key digits, the dash and at least one digit make 18 characters. The length is tested
    // first so that the dash's index is in range.
    if (name.size() < keyDigits + 2 || name[keyDigits] != '-')
        return 0;
    for (std::size_t i = 0; i < keyDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return 0;
    std::uint64_t number = 0;
    for (std::size_t i = keyDigits + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > largestSequence)
            return 0;
        number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return number;
}

} // namespace bt6::ui::qubedit::logic
