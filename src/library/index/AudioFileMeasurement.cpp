/*
 * Measures a single audio file by building a one-item sample set in memory and measuring that.
 * measureAudioFile first looks for a stored measurement that still matches the file, and otherwise
 * decodes, measures and stores a new one. measureDecodedAudio does the part in between and leaves
 * the times, fingerprint and size of the record for its caller to fill.
 */
#include "library/index/AudioFileMeasurement.h"

#include "format/Failure.h"
#include "import/QubImport.h"
#include "library/features/SpectralDescriptor.h"
#include "library/index/MeasurementFile.h"
#include "library/measure/MeasurementPass.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

namespace bt6::lib {

using namespace fmt;

namespace {

/// What reading the head of the written set would give.
Result<AudioMeasurement> headOf(const Qub6Model& model, std::size_t rowCount, ByteSpan physical)
{
    // The articulations are parsed back from the measurement bytes, so the record agrees with what
    // those bytes say.
    BT6_TRY_VALUE(articulations, readPhysicalArticulations(physical, static_cast<std::uint32_t>(rowCount), model.mtad,
                                                           model.summ, payloadHeadBytes, &descriptorInterpreter()));
    AudioMeasurement head{.mtad = model.mtad, .articulations = std::move(articulations), .provenance = Provenance::user()};
    head.setSummary(model.summ);
    return head;
}

} // namespace

Result<MeasuredAudio> measureDecodedAudio(WavData audio, const std::string& absolutePath,
                                          const trim::AutoTrim& autoTrim)
{
    const ImportItem item{std::move(audio), fs::fileStem(absolutePath)};
    const DrumType type = guessDrumTypeFromPath(absolutePath);
    BT6_TRY_VALUE(set, buildQubModel({&item, 1}, {.name = item.name,
                                                  .fileStem = item.name,
                                                  .drumType = type,
                                                  .autoTrim = autoTrim,
                                                  .codedPayload = false}));

    // Holds set.blobs by reference, so set must outlive the measuring.
    const auto readPrefix = [&blobs = set.blobs](const SmplEntry& sample) { return readSamplePrefix(sample, blobs); };
    BT6_TRY_VALUE(rows, measureSamples(set.model, type, readPrefix));
    BT6_TRY(attachMeasurements(set.model, rows));

    // The last extra chunk is taken to be the one attachMeasurements added, so nothing may append
    // another in between.
    MeasuredAudio measured{{.path = absolutePath}, set.model.extra_chunks.back().bytes};
    BT6_TRY_VALUE(head, headOf(set.model, rows.size(), measured.physical));
    measured.record.fillFromHead(std::move(head), {});
    return measured;
}

Result<AudioMeasured> measureAudioFile(const std::string& path, const Fingerprint& fingerprint,
                                       const std::string& measurementFolder, const AudioDecoder& decoder,
                                       const trim::AutoTrim& autoTrim)
{
    const std::string absolute = fs::absolutePath(path);
    // Taken before decoding: if the file is written meanwhile, the stored times are the old ones
    // and no longer match at the next lookup.
    const fs::FileStatus status = fs::stat(absolute);
    if (!status.exists)
        return failure(ErrorCode::ReadIo, "audio file not found");

    const std::string target = fs::joinPath(measurementFolder, measurementFileName(absolute, status, autoTrim));
    // The trim settings are not compared here; they enter through the file name alone.
    if (auto stored = readMeasurementFile(target); stored && stored->path == absolute &&
                                                   stored->fileTime == status.mtime &&
                                                   stored->fileWriteTime == status.lastWriteTime &&
                                                   stored->fingerprint == fingerprint)
        return AudioMeasured{std::move(*stored), target};

    // Needed only from here on, so a stored measurement is found even without a decoder.
    if (!decoder)
        return missingAudioDecoder();
    BT6_TRY_VALUE(audio, decoder(absolute));
    BT6_TRY_VALUE(measured, measureDecodedAudio(std::move(audio), absolute, autoTrim));

    IndexRecord& trailer = measured.record;
    // The next lookup compares these three, so they go in before the head is built.
    trailer.fileTime = status.mtime;
    trailer.fileWriteTime = status.lastWriteTime;
    trailer.fingerprint = fingerprint;
    // The head states a size that includes itself, so it is built once to learn the size and again
    // to carry it: if the first comes to 500 bytes, fileBytes becomes 500 and the second is 500
    // bytes too.
    trailer.fileBytes = buildMeasurementHead(trailer, measured.physical).size(); // the field's width is fixed
    if (!writeMeasurementFile(target, buildMeasurementHead(trailer, measured.physical)))
        return failure(ErrorCode::WriteIo, "audio measurement could not be written");
    return AudioMeasured{std::move(trailer), target};
}

Error missingAudioDecoder()
{
    return failure(ErrorCode::ModelInvalid, "audio indexing requires the audio decoder");
}

} // namespace bt6::lib
