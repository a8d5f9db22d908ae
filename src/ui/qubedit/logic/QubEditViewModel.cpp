/*
 * Holds one sample set while it is edited: opens it from a qub file or a converted legacy model,
 * serves its audio, runs measurements and forwards sample adding and saving to two helpers. Audio
 * comes from memory when the sample was added or replaced here, and is otherwise decoded from the
 * source file by path. Each such read is therefore guarded by a file status recorded when the
 * source was adopted or last written. Analysis is split in two: one call builds a job of
 * snapshots, the other stores only results that still match. Opening or starting anew first drops
 * all state tied to the previous set.
 */
#include "ui/qubedit/logic/QubEditViewModel.h"

#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/audio/PayloadHead.h"
#include "sources/preview/PreviewDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bt6::ui::qubedit::logic {
namespace {

// Must equal the length of `SessionHitHistogram::counts`, because the clamp in `setSessionHits`
// uses it as the bound for the array index.
constexpr std::size_t histogramSteps = 128;

// Hashes the raw float bytes, so equality is bitwise: 0.0 and -0.0 give different digests.
// `encodePcmPayload` hashes the same bytes for its head, so a sample's `plainHash` equals the
// `plain_hash` of its encoded payload.
Digest128 hashOf(std::span<const float> values)
{
    return fmt::blake2b128({reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
}

// Returns the largest magnitude over all channels, and 0 for an empty span. A NaN never becomes
// the peak, since `std::max` keeps its first argument when the comparison is false.
double peakOf(std::span<const float> values)
{
    double peak = 0.0;
    for (const float v : values)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

/// Deletes the undo copy when its last owner lets go.
std::shared_ptr<const std::string> ownUndoCopy(std::string path)
{
    // The string is both the shared object and the name of the file to remove, so the deleter
    // needs the path before it frees the string. An analysis job holds a second owner, which keeps
    // the file on disk until the job is gone too.
    return {new std::string(std::move(path)), [](const std::string* copy) {
                fs::removeFile(*copy);
                delete copy;
            }};
}

} // namespace

// Value-initialises the policy, so the limits are the defaults declared with the type.
fmt::Qub6ReaderPolicy standardReadLimits()
{
    return {};
}

// Besides producing bytes, this serves as an acceptance test: `addSampleFromPcm` and
// `replaceSampleAudio` treat an empty result as "this audio cannot be stored" and change nothing
// in the model.
fmt::Bytes encodePcmPayload(std::span<const float> values, std::int32_t channels, std::int32_t sampleRate)
{
    // Rejecting channel counts below 1 here also protects the division that computes the frame
    // count.
    if (channels < 1 || sampleRate < 1)
        return {};
    fmt::Bytes body(values.size_bytes());
    std::memcpy(body.data(), values.data(), body.size());
    fmt::PayloadHead head;
    head.codec = fmt::Codec::RawPcm;
    head.bits = 32;
    head.sample_rate = static_cast<std::uint32_t>(sampleRate);
    head.channels = static_cast<std::uint16_t>(channels);
    head.role = fmt::PayloadRole::Whole;
    head.flags = fmt::standardPayloadFlag;
    head.first_frame = 0;
    // `values` counts single floats of interleaved audio, so 960 values in 2 channels are 480
    // frames, while `plain_bytes` is 3840.
    head.frames = values.size() / static_cast<std::size_t>(channels);
    head.plain_bytes = body.size();
    head.plain_hash = fmt::blake2b128(body);
    auto payload = fmt::checkPayloadBody(head, body);
    return payload ? std::move(*payload) : fmt::Bytes{};
}

QubEditViewModel::QubEditViewModel() = default;

// The destructor body runs while `saving` and the other members still exist, which `clearDerived`
// relies on.
QubEditViewModel::~QubEditViewModel()
{
    clearDerived();
}

// ---- Opening.

void QubEditViewModel::clearDerived()
{
    // Makes every analysis job prepared earlier stale: `applyAnalysis` compares this number and
    // drops the whole job when it differs.
    ++openGeneration;
    analysisCache.clear();
    // The sources go before the undo copy, because after `retainUndoSource` the active source is
    // opened on that very file, and releasing its last owner deletes it.
    fileSource.reset();
    legacySource.reset();
    retainedFileSource.reset();
    retainedLegacySource.reset();
    undoCopy.reset();
    undoCopyPath.clear();
    saveTargetPath.clear();
    addedOrder.clear();
    saveTargetKind = 0;
    writtenOnce = false;
    sourceLocked = false;
    addedAudio.clear();
    audioVersions.clear();
    saving.forgetOwnFiles();
    sourceStatus.reset();
}

// Every change of source must come through here or `adoptLegacySource`, so that `sourceStatus`
// describes the file of the active source. The path is read before the move empties `source`.
void QubEditViewModel::adoptFileSource(std::unique_ptr<FileDataSource> source)
{
    sourceStatus = fs::stat(source->path());
    fileSource = std::move(source);
}

void QubEditViewModel::adoptLegacySource(std::unique_ptr<LegacyModelDataSource> source)
{
    sourceStatus = fs::stat(source->path());
    legacySource = std::move(source);
}

// The previous set is dropped before the new file is tried, so a failed open does not leave the
// old source in place. If the file opens but the model cannot load from it, the state is `Failed`
// while `openError` keeps its zero code and `fileSource` stays set.
bool QubEditViewModel::openFile(const std::string& path, const fmt::Qub6ReaderPolicy& limits)
{
    openError = {static_cast<fmt::ErrorCode>(0), {}};
    clearDerived();
    OpenStatus status;
    auto source = FileDataSource::open(path, status, limits);
    if (!source) {
        openError = {static_cast<fmt::ErrorCode>(status.code), status.message};
        openState = OpenState::Failed;
        return false;
    }
    adoptFileSource(std::move(*source));
    saving.opened(path);
    const bool loaded = model.loadFrom(*fileSource);
    openState = loaded ? OpenState::Loaded : OpenState::Failed;
    return loaded;
}

// Works like `openFile`, but takes a model converted beforehand; a null `converted` means there
// was no conversion and ends in `Failed` with a message.
bool QubEditViewModel::openLegacy(std::shared_ptr<const fmt::Qub6Model> converted, std::string path)
{
    openError = {static_cast<fmt::ErrorCode>(0), {}};
    clearDerived();
    if (!converted) {
        openError = {static_cast<fmt::ErrorCode>(3), "legacy conversion unavailable for this qub"};
        openState = OpenState::Failed;
        return false;
    }
    // Must come before the next statement, which moves `path` away.
    saving.opened(path);
    adoptLegacySource(std::make_unique<LegacyModelDataSource>(std::move(converted), std::move(path)));
    const bool loaded = model.loadFrom(*legacySource);
    openState = loaded ? OpenState::Loaded : OpenState::Failed;
    return loaded;
}

// When the file cannot be opened again, nothing changes and the former source stays active. After
// a legacy set is saved, `legacySource` remains set beside the new `fileSource`; `dataSource` then
// picks the file source.
void QubEditViewModel::reopenWritten(const std::string& path)
{
    OpenStatus ignored;
    if (auto reopened = FileDataSource::open(path, ignored, standardReadLimits())) {
        adoptFileSource(std::move(*reopened));
        model.relinkAfterSave(fileSource->model());
    }
}

void QubEditViewModel::rememberWritten(const std::string& path)
{
    // Without the refreshed status, the editor's own write would look like an outside change, and
    // `sampleAudio` would refuse to decode from the file. Writes to other paths must not touch it,
    // since it belongs to the active source.
    if (const QubEditDataSource* source = dataSource(); source != nullptr && samePath(source->path(), path))
        sourceStatus = fs::stat(path);
}

// With no source left, `dataSource` is null, so sample audio can come only from memory and
// `retainUndoSource` has nothing to copy.
void QubEditViewModel::startNew()
{
    clearDerived();
    model.resetToNew();
    openState = OpenState::Loaded;
    openError = {static_cast<fmt::ErrorCode>(0), {}};
}

void QubEditViewModel::setSessionHits(std::span<const float> levels)
{
    sessionHits = {};
    for (const float level : levels) {
        // Rounds to the nearest step: 0.5 gives 63.5 + 0.5 = 64, and 1.0 gives 127.5, cut to 127.
        // Levels outside 0 to 1 land on the end steps through the clamp, so 2.0 counts in step 127
        // and -0.1 in step 0.
        const auto step = static_cast<std::int64_t>(level * 127.0f + 0.5f);
        const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(step, 0, histogramSteps - 1));
        // `peak` is the height of the tallest column, not the loudest level; the count is
        // incremented first so that the comparison includes this hit.
        sessionHits.peak = std::max(sessionHits.peak, ++sessionHits.counts[at]);
    }
}

// The file source must win, because both pointers can be set at once after a legacy set has been
// saved and reopened.
const QubEditDataSource* QubEditViewModel::dataSource() const
{
    if (fileSource)
        return fileSource.get();
    return legacySource.get();
}

// ---- Audio.

fmt::Result<SampleAudio> QubEditViewModel::sampleAudio(std::uint64_t uid) const
{
    const Sample* sample = model.findSample(uid);
    if (sample == nullptr)
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "no such sample");
    const auto copyOf = [](const AddedPcm& pcm) { return SampleAudio{pcm}; };
    const auto versions = audioVersions.find(uid);
    // Version 0 means audio that was not replaced, so it skips this branch even when later
    // versions exist.
    if (sample->audioVersion != 0 && versions != audioVersions.end() && versions->second.size() > sample->audioVersion)
        return copyOf(*versions->second[sample->audioVersion]);
    if (const auto added = addedAudio.find(uid); added != addedAudio.end())
        return copyOf(*added->second);
    // The list can exist and be empty: `replaceSampleAudio` creates it before it calls this method
    // to fetch the original.
    if (versions != audioVersions.end() && !versions->second.empty())
        return copyOf(*versions->second.front());

    const QubEditDataSource* source = dataSource();
    if (source == nullptr || source->path().empty())
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "this qub has no audio on disk");
    // The decoder numbers samples from 1, so the entry at index 4 is sample 5. The place is looked
    // up by uid in the source's own entries and replaces the one derived from `sourceIndex`.
    std::int32_t position = sample->sourceIndex + 1;
    const auto& entries = source->model().samples;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.uid == uid; });
    if (entry != entries.end())
        position = static_cast<std::int32_t>(entry - entries.begin()) + 1;
    // The decoder reads the file by its path: it must still be the file that the entries describe.
    if (!sourceStatus || !sameFileState(fs::stat(source->path()), *sourceStatus) || entry == entries.end() ||
        entry->plain_hash != sample->plainHash)
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, sourceChangedText);
    auto decoded = lib::decodeQubSample(source->path(), {.sampleNumber = position}, lib::editingBudgetBytes,
                                        lib::DecodeMode::Complete);
    if (!decoded)
        return std::move(decoded).error();
    return SampleAudio{std::move(decoded->samples), decoded->channels, decoded->rate};
}

// Builds the work for a measurement that may run elsewhere. Each item is a snapshot of what the
// measurement depends on, so the job needs no access to the model. Samples whose key is already in
// `analysisCache` are settled at once and do not enter the job.
AnalysisJob QubEditViewModel::prepareAnalysis()
{
    // Sharing `undoCopy` keeps the temporary file readable for the job even if the set is closed
    // meanwhile.
    AnalysisJob job{.generation = openGeneration, .keepAlive = undoCopy};
    if (model.pendingAnalysis.empty())
        return job;
    if (const QubEditDataSource* source = dataSource())
        job.path = source->path();
    if (!job.path.empty())
        job.fileStatus = fs::stat(job.path);
    // Iterates over a copy, so the loop does not depend on `setAnalysis` leaving the pending set
    // untouched.
    const std::vector<std::uint64_t> pending(model.pendingAnalysis.begin(), model.pendingAnalysis.end());
    for (const std::uint64_t uid : pending) {
        const Sample* sample = model.findSample(uid);
        if (sample == nullptr)
            continue;
        if (const auto cached = analysisCache.find(AnalysisKey::of(*sample)); cached != analysisCache.end()) {
            model.setAnalysis(uid, cached->second);
            continue;
        }
        AnalysisItem item{.uid = uid,
                          .frames = sample->frames,
                          .playStart = sample->playStart,
                          .playEnd = sample->playEnd,
                          .audioVersion = sample->audioVersion,
                          .channels = static_cast<std::uint32_t>(sample->channels),
                          .sampleRate = static_cast<std::uint32_t>(sample->sampleRate),
                          .filePosition = sample->sourceIndex + 1,
                          .plainHash = sample->plainHash};
        const auto versions = audioVersions.find(uid);
        // Here slot 0 counts as well: after a replacement is undone, version 0 finds the original
        // audio in the list. If neither map has the sample, `audio` stays unset and the item is
        // described by its file position and hash.
        if (versions != audioVersions.end() && sample->audioVersion < versions->second.size())
            item.audio = versions->second[sample->audioVersion];
        else if (const auto added = addedAudio.find(uid); added != addedAudio.end())
            item.audio = added->second;
        job.items.push_back(std::move(item));
    }
    return job;
}

// Returns how many results were stored. A different set or a changed source file discards the
// whole job, whereas a sample edited meanwhile loses only its own item.
std::int64_t QubEditViewModel::applyAnalysis(const AnalysisJob& job)
{
    if (job.generation != openGeneration)
        return 0;
    if (!job.path.empty() && !sameFileState(fs::stat(job.path), job.fileStatus))
        return 0;
    std::int64_t stored = 0;
    for (const AnalysisItem& item : job.items) {
        const Sample* sample = model.findSample(item.uid);
        // The snapshot must still match in every field: if `playEnd` was moved from 48000 to 40000
        // while the job ran, the result describes a range that is no longer current and is
        // skipped.
        if (sample == nullptr || !item.analysis.measured || item.analysis.failed || !item.error.empty() ||
            sample->audioVersion != item.audioVersion || sample->frames != item.frames ||
            sample->playStart != item.playStart || sample->playEnd != item.playEnd ||
            sample->channels != item.channels || sample->sampleRate != item.sampleRate)
            continue;
        analysisCache[AnalysisKey::of(*sample)] = item.analysis;
        model.setAnalysis(item.uid, item.analysis);
        ++stored;
    }
    return stored;
}

// Refuses bad arguments before anything changes and returns 0. The PCM enters `addedAudio` only
// after the model has accepted the sample, so a refusal leaves no orphaned audio.
std::uint64_t QubEditViewModel::addSampleFromPcm(const std::string& name, std::vector<float> samples,
                                                 std::int32_t channels, std::int32_t sampleRate, double rms,
                                                 std::uint32_t layer, std::uint32_t articulation,
                                                 const Analysis& analysis)
{
    if (samples.empty() || channels <= 0 || sampleRate <= 0 || layer >= model.layers.size() ||
        articulation >= model.articulations.size())
        return 0;
    const fmt::Bytes encoded = encodePcmPayload(samples, channels, sampleRate);
    if (encoded.empty())
        return 0;
    // Everything derived from `samples` (peak, frames, hash) has to be taken here, because the
    // vector is moved into `addedAudio` below. The band starts in the middle: with 7 bands the
    // position is 3.
    const NewSample request{.name = name,
                            .layer = static_cast<std::int32_t>(layer),
                            .articulation = static_cast<std::int32_t>(articulation),
                            .bandPosition = static_cast<std::int32_t>(model.bands.size() / 2),
                            .rms = rms,
                            .peak = peakOf(samples),
                            .sampleRate = static_cast<std::uint64_t>(sampleRate),
                            .bits = 32,
                            .channels = static_cast<std::uint64_t>(channels),
                            .frames = samples.size() / static_cast<std::size_t>(channels),
                            .audioBytes = encoded.size(),
                            .analysis = analysis,
                            .plainHash = hashOf(samples)};
    if (!model.addNewSample(request))
        return 0;
    // Relies on `addNewSample` appending, so that the last sample is the new one.
    const std::uint64_t uid = model.samples.back().uid;
    addedOrder.push_back(uid);
    addedAudio[uid] = std::make_shared<const AddedPcm>(AddedPcm{std::move(samples), channels, sampleRate});
    return uid;
}

// Keeps every version of a sample's audio in a list indexed by `audioVersion`, with the original
// in slot 0. An older state of the sample can thus still find its audio by number.
bool QubEditViewModel::replaceSampleAudio(std::uint64_t uid, std::vector<float> samples, std::int32_t channels,
                                          std::int32_t sampleRate, std::int64_t playStart, std::int64_t playEnd)
{
    if (model.findSample(uid) == nullptr || samples.empty() || channels <= 0 || sampleRate <= 0)
        return false;
    auto& versions = audioVersions[uid];
    // The first replacement must fill slot 0 with the original; otherwise the new audio would
    // become version 0, which `sampleAudio` reads as not replaced.
    if (versions.empty()) {
        if (const auto added = addedAudio.find(uid); added != addedAudio.end()) {
            versions.push_back(added->second);
        } else {
            auto current = sampleAudio(uid);
            if (!current || encodePcmPayload(current->samples, current->channels, current->sampleRate).empty()) {
                // Removes the empty list that `operator[]` created above. `versions` is dangling
                // from here on, so the method has to return.
                audioVersions.erase(uid);
                return false;
            }
            versions.push_back(std::make_shared<const AddedPcm>(
                AddedPcm{std::move(current->samples), current->channels, current->sampleRate}));
        }
    }
    if (encodePcmPayload(samples, channels, sampleRate).empty())
        return false;
    double squares = 0.0;
    for (const float v : samples)
        squares += static_cast<double>(v) * static_cast<double>(v);
    // The mean runs over single values of all channels, so 0.5 and -0.5 give sqrt(0.5 / 2) = 0.5.
    // The vector is known to be non-empty here.
    const double rms = std::sqrt(squares / static_cast<double>(samples.size()));
    const double peak = peakOf(samples);
    const std::uint64_t frames = samples.size() / static_cast<std::size_t>(channels);
    const Digest128 hash = hashOf(samples);
    // Numbers grow with the list: the first replacement is version 1. If the sample has gone back
    // from version 2 to 1, the list still has 3 slots and the next replacement becomes 3, leaving
    // version 2 intact.
    const auto version = static_cast<std::uint32_t>(versions.size());
    versions.push_back(std::make_shared<const AddedPcm>(AddedPcm{std::move(samples), channels, sampleRate}));

    // Negative bounds become 0 before the cast, since -1 would turn into a huge unsigned number.
    // The analysis starts blank because the old measurement belongs to the old audio.
    const AudioState after{.sampleRate = static_cast<std::uint64_t>(sampleRate),
                           .bits = 32,
                           .channels = static_cast<std::uint64_t>(channels),
                           .frames = frames,
                           .rms = rms,
                           .audioVersion = version,
                           .playStart = static_cast<std::uint64_t>(std::max<std::int64_t>(0, playStart)),
                           .playEnd = static_cast<std::uint64_t>(std::max<std::int64_t>(0, playEnd)),
                           .plainHash = hash,
                           .analysis = Analysis{},
                           .peak = peak};
    if (!model.replaceAudio(uid, after)) {
        // Takes the unused version off again, so the next replacement gets the same number and no
        // slot exists without a state that refers to it.
        audioVersions[uid].pop_back();
        return false;
    }
    return true;
}

// Chooses between two players: `auditionFile` gets path and uid when the sample is as the source
// file holds it, and `auditionPcm` gets the cut range when audio or bounds were changed. It
// returns false when the needed callback is not set or the range does not fit the audio.
bool QubEditViewModel::auditionSample(std::uint64_t uid)
{
    const Sample* sample = model.findSample(uid);
    if (sample == nullptr)
        return false;
    // Compares with the whole sample at first; a matching source entry then replaces this with its
    // own bounds, where a missing start counts as 0 and a missing end as the full length.
    bool boundsDiffer = sample->playStart != 0 || sample->playEnd != sample->frames;
    const QubEditDataSource* source = dataSource();
    if (source != nullptr) {
        const auto& entries = source->model().samples;
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.uid == uid; });
        if (entry != entries.end())
            boundsDiffer = sample->playStart != entry->playback_start.value_or(0) ||
                           sample->playEnd != entry->playback_end.value_or(sample->frames);
    }
    if (sample->audioVersion == 0 && !addedAudio.contains(uid) && !boundsDiffer && !sample->boundsEdited) {
        if (!auditionFile || source == nullptr)
            return false;
        auditionFile(source->path(), uid);
        return true;
    }
    const auto audio = sampleAudio(uid);
    if (!audio || sample->playStart >= sample->playEnd || audio->channels < 1 ||
        audio->samples.size() / static_cast<std::size_t>(audio->channels) < sample->playEnd || !auditionPcm)
        return false;
    const auto stride = static_cast<std::size_t>(audio->channels);
    // Bounds are in frames and the span is in floats: stereo with bounds 100 to 300 starts at
    // float 200 and covers 400. The span points into the local `audio`, so the callback must copy
    // whatever it needs after returning.
    auditionPcm(std::span<const float>{audio->samples}.subspan(sample->playStart * stride,
                                                               (sample->playEnd - sample->playStart) * stride),
                audio->channels, audio->sampleRate);
    return true;
}

// Moves the editor onto a private temporary copy of its source, so later saves may replace the
// original file while its audio stays readable. It does this once per set; further calls, or calls
// without a source, succeed and do nothing. Each failure removes the temporary file and leaves
// source and undo fields as they were, so the call can be repeated.
fmt::Result<fmt::Unit> QubEditViewModel::retainUndoSource()
{
    if (!undoCopyPath.empty() || dataSource() == nullptr)
        return fmt::Unit{};
    const std::string temporary = fs::makeTempFile("qub");
    if (temporary.empty())
        return fmt::failWith(fmt::ErrorCode::WriteIo, "Cannot create the editor's undo file");
    // Path and kind are read before the source is swapped, because they become the save target
    // below; otherwise the set could lose the place it was saving to.
    const std::string path0 = currentPath();
    const std::int32_t kind0 = currentKind();
    std::optional<fs::FileStatus> copiedStatus;
    if (fileSource) {
        // The copy is made from the source by its path, so the file must still be the one that was opened.
        if (auto unchanged = checkSourceUnchanged(fileSource->path(), sourceStatus); !unchanged) {
            fs::removeFile(temporary);
            return std::move(unchanged).error();
        }
        // Writes the copy from the already parsed model and the source's own policy, and reopens
        // it with that same policy, so limits other than the standard ones carry over. The legacy
        // branch copies the file as it is.
        const fmt::RewriteSource from{
            .path = fileSource->path(), .model = fileSource->model(), .policy = fileSource->opened().policy()};
        if (auto copied = fmt::rewriteQub6Metadata(temporary, from); !copied) {
            fs::removeFile(temporary);
            return std::move(copied).error();
        }
        OpenStatus ignored;
        auto reopened = FileDataSource::open(temporary, ignored, fileSource->opened().policy());
        if (!reopened) {
            fs::removeFile(temporary);
            return std::move(reopened).error();
        }
        // The old source is moved aside first, since adopting the new one would destroy it; it
        // lives on until `clearDerived`.
        retainedFileSource = std::move(fileSource);
        adoptFileSource(std::move(*reopened));
    } else {
        if (auto unchanged = checkSourceUnchanged(legacySource->path(), sourceStatus); !unchanged) {
            fs::removeFile(temporary);
            return std::move(unchanged).error();
        }
        if (!fs::copyFile(legacySource->path(), temporary)) {
            fs::removeFile(temporary);
            return fmt::failWith(fmt::ErrorCode::WriteIo, "Cannot preserve the source for undo");
        }
        // Built while `legacySource` is still set, because it takes the converted model from it;
        // the model is shared, not converted again.
        auto copy = std::make_unique<LegacyModelDataSource>(legacySource->shared(), temporary);
        retainedLegacySource = std::move(legacySource);
        adoptLegacySource(std::move(copy));
    }
    // The file gets its owner only after all steps that can fail, which is why the failure paths
    // above remove it by hand.
    undoCopy = ownUndoCopy(temporary);
    sourceLocked = isVendorKind(kind0);
    undoCopyPath = temporary;
    saveTargetPath = path0;
    saveTargetKind = kind0;
    return fmt::Unit{};
}

// ---- Samples from recorded audio.

std::int32_t QubEditViewModel::addSamplesFromAudio(std::span<const float> audio, std::int32_t channels,
                                                   std::int32_t sampleRate, const std::string& prefix,
                                                   const std::optional<lib::trim::Thresholds>& trims,
                                                   std::int64_t& lastHitEnd, std::int32_t* duplicates,
                                                   SampleTarget target)
{
    // This and the following adding methods hold no logic of their own; they pass the caller's
    // references through, so `lastHitEnd` and `duplicates` are the caller's own variables.
    return adding.addSamplesFromAudio(audio, channels, sampleRate, prefix, trims, lastHitEnd, duplicates, target);
}

std::int32_t QubEditViewModel::addCapturedHits(std::span<const float> mono, std::int32_t sampleRate,
                                               const std::string& prefix, std::int64_t fromFrame, std::int64_t toFrame,
                                               std::int64_t& lastHitEnd, SampleTarget target)
{
    return adding.addCapturedHits(mono, sampleRate, prefix, fromFrame, toFrame, lastHitEnd, target);
}

std::int32_t QubEditViewModel::addFoundHits(std::span<const float> mono, std::int32_t sampleRate,
                                            std::span<const FoundHit> hits, const std::string& prefix,
                                            std::int64_t fromFrame, std::int64_t toFrame, std::int64_t& lastHitEnd,
                                            SampleTarget target)
{
    return adding.addFoundHits(mono, sampleRate, hits, prefix, fromFrame, toFrame, lastHitEnd, target);
}

bool QubEditViewModel::addSingleSample(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                                       const std::string& name, const std::optional<lib::trim::Thresholds>& trims,
                                       bool* duplicate, SampleTarget target)
{
    return adding.addSingleSample(audio, channels, sampleRate, name, trims, duplicate, target);
}

std::vector<float> QubEditViewModel::cutClip(std::span<const float> audio, std::int32_t channels,
                                             std::int32_t sampleRate, std::int64_t start, std::int64_t end,
                                             std::int32_t& clipRate) const
{
    return adding.cutClip(audio, channels, sampleRate, start, end, clipRate);
}

std::vector<float> QubEditViewModel::resampleToSetRate(std::vector<float> values, std::int32_t channels,
                                                       std::int32_t& sampleRate) const
{
    // `sampleRate` is passed by reference and may change, so callers must use its value after the
    // call together with the returned audio.
    return adding.resampleToSetRate(std::move(values), channels, sampleRate);
}

std::int32_t QubEditViewModel::commonSampleRate() const
{
    return adding.commonSampleRate();
}

std::int32_t QubEditViewModel::nextNumberFor(const std::string& prefix) const
{
    return adding.nextNumberFor(prefix);
}

std::set<Digest128> QubEditViewModel::liveSampleHashes() const
{
    return adding.liveSampleHashes();
}

// ---- Saving.

fmt::Result<SaveOutcome> QubEditViewModel::save(const std::string& folder, const std::string& stem, Replacing replacing)
{
    return saving.save(folder, stem, replacing);
}

fmt::Result<SaveOutcome> QubEditViewModel::saveToPath(const std::string& path, Replacing replacing)
{
    return saving.saveToPath(path, replacing);
}

fmt::Result<SaveOutcome> QubEditViewModel::saveAs(const std::string& path, const std::string& fallbackFolder,
                                                  Replacing replacing)
{
    return saving.saveAs(path, fallbackFolder, replacing);
}

fmt::Result<SaveOutcome> QubEditViewModel::commitSave(const std::string& folder, const std::string& stem)
{
    // Unlike `save`, `saveToPath` and `saveAs`, this call and `writeNewSet` carry no `Replacing`
    // choice.
    return saving.commitSave(folder, stem);
}

fmt::Result<SaveOutcome> QubEditViewModel::writeNewSet(const std::string& folder, const std::string& stem)
{
    return saving.writeNewSet(folder, stem);
}

std::string QubEditViewModel::suggestCopyName(const std::string& folder) const
{
    return saving.suggestCopyName(folder);
}

std::string QubEditViewModel::defaultSaveFolder() const
{
    return saving.defaultSaveFolder();
}

void QubEditViewModel::setSaveFolders(std::string cache, std::string library, std::string name)
{
    saving.setSaveFolders(std::move(cache), std::move(library), std::move(name));
}

void QubEditViewModel::setSaveTarget(std::string path, std::int32_t kind)
{
    saving.setSaveTarget(std::move(path), kind);
}

std::string QubEditViewModel::currentPath() const
{
    // `retainUndoSource` reads this before it swaps sources, so the result must not be taken for
    // the path of `dataSource`, which is the temporary copy afterwards.
    return saving.currentPath();
}

std::int32_t QubEditViewModel::currentKind() const
{
    return saving.currentKind();
}

std::vector<fmt::PayloadBlob> QubEditViewModel::inMemoryPayloads() const
{
    return saving.inMemoryPayloads();
}

} // namespace bt6::ui::qubedit::logic
