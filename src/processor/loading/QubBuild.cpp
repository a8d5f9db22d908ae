/*
 * Turns a path into a playable instrument and fits an instrument to another session rate. buildQub
 * picks one of three builders by the kind of file; each ends in finish, which yields either an
 * instrument with its provenance or a failure with the kind and code of the failing step.
 * prepareInstrumentForSession works on an instrument that is already loaded and changes only a
 * copy, so a holder of the original sees no difference. Errors travel in the returned QubBuild,
 * where a null instrument marks failure.
 */
#include "processor/loading/QubBuild.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "dsp/resample/Decimator.h"
#include "format/Qub6File.h"
#include "library/cache/AudioFileCache.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "sources/instrument/Instrument.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/preview/PreviewDecoding.h"
#include "state/PeakCache.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceRebuiltFromHeads = 331;

// Each step has its own code type, hence the `auto` detail: it is flattened to an int here, and
// errorKind tells which type that int came from.
QubBuild failure(QubErrorKind kind, std::string message, auto detail, bool noSamples = false)
{
    return {.outcome = {.error = std::move(message),
                        .errorKind = kind,
                        .errorDetail = static_cast<int>(detail),
                        .noSamples = noSamples}};
}

QubBuild finish(Instrument::LoadResult loaded, fmt::Provenance provenance)
{
    // A set that was read but has no samples also ends here; the flag lets a caller tell it from a
    // damaged file.
    if (!loaded.instrument)
        return failure(QubErrorKind::Instrument, std::move(loaded.error), loaded.code,
                       loaded.code == Instrument::LoadCode::NoSamples);
    loaded.instrument->computeOverview();
    return {std::move(loaded.instrument), std::move(provenance), {}};
}

QubBuild buildPlainAudio(const std::string& path, int rate)
{
    const auto source = core::AudioFileCache::acquireSource(path);
    if (!source)
        return failure(QubErrorKind::PlainAudio, source.error().message, source.error().code);
    // Stays in scope until finish has returned, so it spans the whole build of the instrument from
    // this source.
    const stream::Retained retained(source->audio.get());
    return finish(Instrument::fromResidentSource(source->audio, source->cachePath, path, rate),
                  fmt::Provenance::user());
}

QubBuild buildVersion6(const std::string& path, int rate)
{
    const auto file = fmt::Qub6File::open(path);
    if (!file)
        return failure(QubErrorKind::Container, file.error().message, file.error().code);
    return finish(Instrument::fromQub6(*file, path, rate), file->provenance());
}

// Peaks found in the cache are handed to the reader; without them it gets a null pointer, and the
// peaks of the set just read are stored for the next load. The write comes after the error check,
// so a failed read leaves no cache entry.
QubBuild buildLegacy(const std::string& path, int rate)
{
    const auto cacheFolder = peaks::peakCacheFolder();
    std::vector<float> knownPeaks;
    const bool cached = peaks::readPeakCache(cacheFolder, path, knownPeaks);

    const auto read = fmt::readLegacyQub(path, {true, &fmt::legacyBlobDecoder(), cached ? &knownPeaks : nullptr});
    // emptyStub serves twice: as the detail code, 1 or 0, and as the noSamples flag.
    if (!read.qub)
        return failure(QubErrorKind::Legacy, read.error, read.emptyStub, read.emptyStub);
    if (!cached)
        peaks::writePeakCache(cacheFolder, path, read.qub->nativePeaks());
    return finish(Instrument::fromLegacyQub(*read.qub, path, rate), fmt::Provenance::user());
}

QubBuild preparationFailure(PreparationCode code, const char* reason)
{
    return failure(QubErrorKind::SessionRate, std::string("sample-rate preparation: ") + reason, code);
}

// Describes how to read the sample heads again from the native source at `rate`. The attack part
// is counted in frames before decimation, so with a decimation of 2 it asks for twice
// attackFrames.
stream::SampleSource decodeHeads(const Instrument& instrument, int rate)
{
    const int nativeRate = instrument.heads.nativeRate;
    const auto decimation = static_cast<unsigned>(dsp::analysisDecimation(static_cast<float>(rate)));
    return {instrument.activeSource().get(), nativeRate, rate, instrument.heads.nativeHeadLengths(),
            stream::headFramesFor(stream::shortestHeadFrames, stream::attackFrames * decimation, nativeRate, rate)};
}

} // namespace

QubBuild buildQub(const std::string& path, int sessionRate)
{
    // A path that the cache lists as retired is replaced by its source, and the call starts over,
    // so that source gets the same check and its own choice of builder.
    if (const auto source = core::AudioFileCache::retiredSource(path); !source.empty())
        return buildQub(source, sessionRate);

    // The legacy reader is the fallback: whatever is neither plain audio nor version 6 goes there,
    // a missing file included. That is why fileMissing is worked out afterwards, and only for a
    // failed build.
    auto build = fs::isAudioFileExtension(path) ? buildPlainAudio(path, sessionRate)
                 : lib::isQub6File(path)        ? buildVersion6(path, sessionRate)
                                                : buildLegacy(path, sessionRate);
    build.outcome.fileMissing = !build.instrument && !fs::isFile(path);
    return build;
}

QubBuild prepareInstrumentForSession(engine::InstrumentPtr instrument, int sessionRate)
{
    if (sessionRate <= 0)
        return preparationFailure(PreparationCode::InvalidRate, "invalid session sample rate");
    // Both rates must match. If only one does, the heads or the instrument's own rate would still
    // belong to another session, so the copy is made.
    if (instrument->rate == sessionRate && instrument->heads.targetRate == sessionRate)
        return {std::move(instrument)};
    if (!instrument->activeSource())
        return preparationFailure(PreparationCode::NoReader, "loaded sample has no retained native reader");
    if (instrument->heads.nativeRate <= 0)
        return preparationFailure(PreparationCode::NoNativeRate, "loaded sample has no native sample rate");

    const stream::Retained retained(instrument->residentSource.get());
    // True only for an instrument with a resident source that can no longer be acquired. Without a
    // resident source, the heads are decoded from the active source as usual.
    const bool fileIsGone = instrument->residentSource && !instrument->residentSource->acquire();
    auto copy = std::make_shared<Instrument>(*instrument);
    copy->rate = sessionRate;
    // With the file gone, the heads already in memory are converted from their present rate;
    // otherwise they are decoded afresh from native audio.
    copy->heads = fileIsGone ? instrument->heads.withRate(sessionRate) : decodeHeads(*instrument, sessionRate);
    // A partial result is refused as a whole: 11 heads for 12 samples give Incomplete, and the
    // original stays as it was. The comparison is by value, even if the two counts differ in
    // signedness.
    if (std::cmp_not_equal(copy->heads.headCount(), copy->sampleCount))
        return preparationFailure(PreparationCode::Incomplete,
                                  fileIsGone ? "the plain audio file changed or moved since it loaded"
                                             : "could not rebuild every loaded sample at the new rate");
    if (fileIsGone)
        log::trace(traceRebuiltFromHeads, {instrument->heads.targetRate, sessionRate}, fs::fileName(copy->sourcePath));
    // Both calls follow the exchange of the heads, since the copy began with those of the old
    // rate.
    copy->measureOnsets();
    copy->shareHeads();
    return {std::move(copy)};
}

void prepareBuildForSession(QubBuild& build, int sessionRate)
{
    // A failed build keeps its outcome, so the first error is the one reported. Otherwise the
    // outcome is replaced, and the provenance stays in either case.
    if (!build.instrument)
        return;
    auto prepared = prepareInstrumentForSession(std::move(build.instrument), sessionRate);
    build.instrument = std::move(prepared.instrument);
    build.outcome = std::move(prepared.outcome);
}

// The reference points into the instrument, so the caller must keep that alive while using it.
const std::string& originPath(const Instrument& instrument)
{
    return instrument.sourcePath.empty() ? instrument.path : instrument.sourcePath;
}

bool comesFrom(const engine::InstrumentPtr& instrument, const std::string& path)
{
    // Either name counts, so a record that holds the audio file and one that holds its cached set
    // both match the same instrument.
    return instrument && (instrument->path == path || originPath(*instrument) == path);
}

} // namespace bt6
