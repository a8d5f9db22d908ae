/*
 * Turns one file into an index record, choosing the route by the file's extension. A set is
 * identified, stamped with its path and identity, and then described from its head or its legacy
 * content. An audio file is handed to the measurer, and the record that comes back is stamped with
 * the identity of the audio. What was read is added to a tally along the way, on several failures
 * too.
 */
#include "library/index/FileIndexing.h"

#include "format/Failure.h"
#include "format/Qub6Head.h"
#include "library/features/SpectralDescriptor.h"
#include "library/measure/SetMeasurement.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/preview/PreviewDecoding.h"

namespace bt6::lib {

using namespace fmt;

namespace {

struct FileIdentity {
    fs::FileStatus status;
    Fingerprint fingerprint;
};

Result<FileIdentity> identify(const std::string& path, IndexIoTally& tally)
{
    // Taken before the content is read: if the file is written to in between, the record keeps the
    // older time and a later scan can see the difference.
    const fs::FileStatus status = fs::stat(path);
    if (!status.exists)
        return failure(ErrorCode::ReadIo, "cannot stat '", path, "'");
    BT6_TRY_VALUE(fingerprint, fileFingerprint(path));
    // A file of 10000 bytes counts as 10000, one of a million as 65536.
    tally.fingerprintBytes += static_cast<std::uint64_t>(std::min(status.size, fingerprintedBytes));
    ++tally.reads;
    return FileIdentity{status, fingerprint};
}

void stamp(IndexRecord& record, const std::string& path, const FileIdentity& identity)
{
    record.path = fs::absolutePath(path);
    record.fileBytes = static_cast<std::uint64_t>(identity.status.size);
    record.fileTime = identity.status.mtime;
    record.fingerprint = identity.fingerprint;
}

/// A set that cannot be measured is still listed.
void measureWith(const auto& measure, IndexRecord& record, IndexIoTally& tally)
{
    // The drum type must be set by now, since both the measuring and `setFeatures` use it. A
    // failed measurement leaves the record without features, but its reads still count.
    ReadTally spent;
    if (const auto measurement = measure(record.path, record.drumType, spent); measurement && measurement->measured)
        record.setFeatures(measurement->features);
    tally.measurementBytes += spent.bytes;
    tally.reads += spent.reads;
}

Result<Unit> describeSet(IndexRecord& record, IndexIoTally& tally)
{
    Qub6HeadIo spent;
    auto head = readQub6Head(record.path, &spent, &descriptorInterpreter());
    // Added before the result is looked at, so that a head that fails to parse is counted as well.
    tally.headerBytes += spent.bytes;
    tally.reads += spent.reads;
    if (!head)
        return head.error();

    record.fillFromHead(std::move(*head), record.path);
    // Measuring is the last resort. A set that carries articulation rows but yields no features
    // from them stays without.
    if (!record.hasFeatures && record.articulations.empty())
        measureWith(measureSetFile, record, tally);
    return Unit{};
}

Result<Unit> describeLegacySet(IndexRecord& record, IndexIoTally& tally)
{
    const LegacyReadResult read = readLegacyQub(record.path);
    if (!read.qub)
        return failure(ErrorCode::ModelInvalid, read.error);

    const LegacyQub& set = *read.qub;
    record.kind = set.version == LegacyVersion::V40 ? IndexKind::Legacy4 : IndexKind::Legacy3;
    record.publisherKind = PublisherKind::User;
    record.label = publisherBadge(record.publisherKind);
    record.name = fs::fileStem(record.path);
    // Guessed from the path before `measureWith` below, which passes the drum type on.
    record.drumType = guessDrumTypeFromPath(record.path);
    record.dynamicsCount = static_cast<std::uint16_t>(set.dynamicCount());
    for (const LegacySample& sample : set.samples) {
        // Clamped before the cast, which would wrap: a take of 70000 becomes 65535, and a negative
        // one becomes 0.
        const auto take = static_cast<std::uint16_t>(std::clamp(sample.take, 0, UINT16_MAX));
        // Both counts are the highest number seen, not the number of different ones: samples in
        // articulations 1 and 3 give 3.
        record.articulationCount = std::max<std::uint16_t>(record.articulationCount, sample.place().articulation);
        record.roundRobinCount = std::max(record.roundRobinCount, take);
    }

    // The measurement reads the header a second time.
    tally.headerBytes += 2 * (set.samples.empty() ? record.fileBytes : set.samples.front().payloadOffset);
    // The one read made here; `measureWith` adds those of the measurement.
    ++tally.reads;
    measureWith(measureLegacySet, record, tally);
    return Unit{};
}

Result<IndexRecord> indexSet(const std::string& path, IndexIoTally& tally)
{
    BT6_TRY_VALUE(identity, identify(path, tally));
    IndexRecord record;
    // Comes before the describing step, which finds the file through `record.path`.
    stamp(record, path, identity);
    BT6_TRY(isQub6File(path) ? describeSet(record, tally) : describeLegacySet(record, tally));
    return record;
}

Result<IndexRecord> indexAudio(const std::string& path, IndexIoTally& tally, const AudioMeasurer& measureAudio)
{
    if (!measureAudio)
        return missingAudioDecoder();
    BT6_TRY_VALUE(audio, identify(path, tally));
    BT6_TRY_VALUE(measured, measureAudio(path, audio.fingerprint));

    const std::string measurementPath = fs::absolutePath(measured.measurementPath);
    // The measurement is a file of its own, so a path that names audio is refused as a wrong
    // answer from the measurer.
    if (fs::isAudioFileExtension(measurementPath))
        return failure(ErrorCode::ModelInvalid, "audio decoder did not return a measurement");
    if (!fs::stat(measurementPath).exists)
        return failure(ErrorCode::ReadIo, "audio measurement missing; rescan required");
    BT6_TRY_VALUE(measurement, identify(measurementPath, tally));
    // Measuring can take a while. If the audio changed meanwhile, the features would belong to
    // other content than the fingerprint taken at the start.
    if (fs::stat(path) != audio.status)
        return failure(ErrorCode::ReadIo, "audio file changed during indexing; rescan required");

    IndexRecord record = std::move(measured.record);
    // Replaces the path, size, time and fingerprint that came with the measured record by those of
    // the audio file itself. The features and articulations stay.
    stamp(record, path, audio);
    record.kind = IndexKind::Audio;
    record.name = fs::fileStem(path);
    record.fileWriteTime = audio.status.lastWriteTime;
    record.measurementPath = measurementPath;
    record.measurementBytes = static_cast<std::uint64_t>(measurement.status.size);
    record.measurementTime = measurement.status.mtime;
    record.measurementFingerprint = measurement.fingerprint;
    return record;
}

} // namespace

Result<IndexRecord> indexSampleFile(const std::string& path, IndexIoTally* tally, const AudioMeasurer& measureAudio)
{
    IndexIoTally unwanted;
    IndexIoTally& spent = tally != nullptr ? *tally : unwanted;
    // The measurer expects an absolute path; for sets, `stamp` makes it absolute.
    return fs::isAudioFileExtension(path) ? indexAudio(fs::absolutePath(path), spent, measureAudio)
                                          : indexSet(path, spent);
}

Result<IndexRecord> indexSampleFileGuarded(const std::string& path, IndexIoTally* tally,
                                           const AudioMeasurer& measureAudio)
{
    // Lets a scan list a file whose reading throws as a failure and go on with the next one.
    try {
        return indexSampleFile(path, tally, measureAudio);
    } catch (const std::exception& fault) {
        return failure(ErrorCode::ModelInvalid, fault.what());
    } catch (...) {
        return failure(ErrorCode::ModelInvalid, "unreadable sample file");
    }
}

} // namespace bt6::lib
