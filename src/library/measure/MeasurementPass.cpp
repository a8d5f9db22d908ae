/*
 * Chooses samples for each articulation, turns their first seconds into features and a packed
 * descriptor, and stores the resulting rows as a chunk of the set's model. Rewriting a set runs
 * the chain of opening, measuring, attaching and replacing; the model changes only in memory, and
 * the set's file is touched last, by a move. Measuring reaches audio only through the
 * `PrefixReader` it is given, so it does not depend on where the audio lies.
 */
#include "library/measure/MeasurementPass.h"

#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "library/features/FeatureExtraction.h"
#include "library/features/SpectralDescriptor.h"
#include "platform/FileError.h"
#include "platform/FileReplace.h"

#include <map>
#include <set>

namespace bt6::lib {

using namespace fmt;

namespace {

enum Fault { ArticulationCount = 8250, NotReplaced = 8251, CopyNotWritten = 8253 };

bool isMeasurable(const SmplEntry& sample, const Mtad& mtad)
{
    constexpr std::uint64_t implicitLayer = 1;
    // A sample without a layer id belongs to layer 1, which is direct even if the model does not
    // list it. Other ids need an entry that is not a room layer.
    const std::uint64_t layerId = sample.layer_id.value_or(implicitLayer);
    bool isDirect = layerId == implicitLayer;
    for (const LayerEntry& layer : mtad.layers)
        if (layer.id == layerId)
            isDirect = !isRoomLayer(layer);
    return isDirect && !sample.muted.value_or(false) && !sample.unsigned21;
}

std::vector<const SmplEntry*> pickSamples(const Qub6Model& model, std::uint64_t articulation)
{
    std::map<std::uint64_t, std::vector<const SmplEntry*>> bands;
    for (const SmplEntry& sample : model.samples)
        if (sample.articulation_id.value_or(0) == articulation && isMeasurable(sample, model.mtad))
            bands[sample.dynamics_band.value_or(1)].push_back(&sample);
    if (bands.empty())
        return {};

    // The middle is taken among the bands that hold measurable samples, the upper one if their
    // number is even: bands 1, 2, 4 and 5 give 4.
    auto& takes = std::next(bands.begin(), std::ssize(bands) / 2)->second;
    // The uid breaks ties, so the choice does not depend on the order of the samples in the model.
    std::ranges::sort(takes, {}, [](const SmplEntry* take) { return std::pair(take->unsigned6.value_or(0), take->uid); });
    // Seven takes give those at 0 and 2; fewer than three give just the first.
    if (const std::size_t third = takes.size() / 3; third > 0)
        return {takes.front(), takes[third]};
    return {takes.front()};
}

MeasurementRow measureArticulation(const Qub6Model& model, std::uint64_t articulation, DrumType type,
                                   const PrefixReader& readPrefix)
{
    // The row keeps this kind, with no uids and no payload, unless a clip reaches the length of
    // one feature frame.
    MeasurementRow row{articulation, unmeasurableRowKind};
    std::array<std::vector<float>, 2> clips;
    std::vector<FeatureVector> features;
    for (const SmplEntry* sample : pickSamples(model, articulation)) {
        const Pa6 prefix = readPrefix(*sample);
        auto clip = prepareAnalysisInput(prefix.samples, prefix.sampleRate);
        if (clip.size() < featureFrameLength)
            continue;
        features.push_back(featuresOfAnalysisAudio(clip, type));
        // The number of uids is the next free slot, so the second sample moves up when the first
        // was too short. `pickSamples` returns at most two, which fits the array.
        clips[row.uids.size()] = std::move(clip);
        row.uids.push_back(sample->uid);
    }
    if (!features.empty()) {
        row.kind = measuredRowKind;
        row.payload = packSpectralDescriptor(
            buildSpectralDescriptor(clips[0], clips[1], measurementClassOf(type), meanFeatures(features)));
    }
    return row;
}

Error recordedWriteFailure(Fault fault)
{
    fs::recordErrorCode(fault);
    return numberedFailure(fault, ErrorCode::WriteIo);
}

Result<Unit> replaceMetadata(const std::string& path, const Qub6Model& model)
{
    // The new set is written in full beside the old one, which stays readable until the move.
    const std::string copy = path + ".physical";
    const auto written = rewriteQub6Metadata(copy, {path, model});
    if (written && fs::moveReplacing(copy, path))
        return Unit{};

    fs::removeFile(copy);
    if (written)
        return recordedWriteFailure(NotReplaced);
    // Only write errors get a recorded number; others pass through unchanged.
    return written.error().code == ErrorCode::WriteIo ? recordedWriteFailure(CopyNotWritten) : written.error();
}

} // namespace

Result<std::vector<MeasurementRow>> measureSamples(const Qub6Model& model, DrumType type,
                                                   const PrefixReader& readPrefix)
{
    // The ordered set gives one row for each id, in ascending order. Muted and room samples count
    // here too, so an articulation with nothing else still gets an unmeasurable row.
    std::set<std::uint64_t> articulations;
    for (const SmplEntry& sample : model.samples)
        articulations.insert(sample.articulation_id.value_or(0));
    if (articulations.empty() || articulations.size() > maxMeasuredArticulations)
        return numberedFailure(ArticulationCount);

    try {
        std::vector<MeasurementRow> rows;
        for (const std::uint64_t articulation : articulations)
            rows.push_back(measureArticulation(model, articulation, type, readPrefix));
        return rows;
    } catch (const std::exception& refusal) {
        return failure(ErrorCode::ModelInvalid, refusal.what());
    }
}

Result<Unit> attachMeasurements(Qub6Model& model, std::span<const MeasurementRow> rows)
{
    // Encoding comes before detaching, so rows that cannot be encoded leave the earlier
    // measurements in the model.
    BT6_TRY_VALUE(table, encodePhdm(rows, &descriptorInterpreter()));
    detachMeasurements(model);
    model.extra_chunks.push_back({.type = measurementChunkType, .length = table.size(), .bytes = table, .tail = true});
    model.summ.tally(model.samples);
    setExtra(model.summ.extras, measurementMarkerKey, encodeMeasurementMarker(static_cast<std::uint32_t>(rows.size())));
    return Unit{};
}

void detachMeasurements(Qub6Model& model)
{
    std::erase_if(model.extra_chunks, [](const ExtraChunk& chunk) { return chunk.type == measurementChunkType; });
    eraseExtra(model.summ.extras, measurementMarkerKey);
}

Result<Unit> rewriteWithMeasurements(const std::string& path, DrumType type)
{
    BT6_TRY_VALUE(file, Qub6File::open(path));
    Qub6Model model = file.model();
    // A set without samples stays as it is and counts as done; `measureSamples` would refuse it
    // for having no articulations.
    if (model.samples.empty())
        return Unit{};

    const auto readPrefix = [&file = file](const SmplEntry& sample) { return readStoredPrefix(sample, file); };
    BT6_TRY_VALUE(rows, measureSamples(model, type, readPrefix));
    BT6_TRY(attachMeasurements(model, rows));
    return replaceMetadata(path, model);
}

} // namespace bt6::lib
