/*
 * Measures recorded hits into one reference vector and orders the index's sounds by their distance
 * from it. rankClass does this for one class and may fall back to a loaded sound; rankLibrary
 * repeats it for each class, then places every measured sound on the map against the reference of
 * its class. Cancellation is polled between hits and after the longer steps, and a cancelled
 * ranking comes back as null rather than half done.
 */
#include "library/ranking/Ranking.h"

#include "format/head/Phdm.h"
#include "library/features/FeatureExtraction.h"
#include "library/similarity/Similarity.h"

#include <limits>

namespace bt6::lib {

namespace {

/// Calls `visit(articulation, features)` for each of a file's measured sounds.
void forEachSound(const IndexRecord& record, const auto& visit)
{
    // A file that lists no articulations counts as a single sound with id 0, made from its overall
    // features.
    if (record.articulations.empty() && record.hasFeatures)
        visit(0, record.features);
    for (const ArticulationMeasurement& row : record.articulations)
        if (row.kind == fmt::measuredRowKind)
            visit(row.id, row.features);
}

std::optional<FeatureVector> featuresOf(const IndexSnapshot& index, const SoundId& sound)
{
    const IndexRecord* record = index.find(sound.path);
    if (record == nullptr)
        return std::nullopt;

    // Starts from the file's overall features, so an articulation that has no measured row still
    // gets a reference if the file has one.
    auto found = record->hasFeatures ? std::optional(record->features) : std::nullopt;
    forEachSound(*record, [&](std::uint64_t articulation, const FeatureVector& features) {
        if (articulation == sound.articulation)
            found = features;
    });
    return found;
}

Psr6::Entry rank(SoundId sound, double distance, DrumType type, bool againstHits)
{
    const int percent = similarityPercent(distance, type);
    // Capped first, since a double beyond the range of float must not be narrowed directly.
    const auto narrowed = static_cast<float>(std::min<double>(distance, std::numeric_limits<float>::max()));
    // The match percentage stays at -1 when the reference is a loaded sound, while the similarity
    // is filled in either case.
    return {std::move(sound), narrowed, againstHits ? percent : -1, percent};
}

Bpsr6::Placement place(const FeatureVector& features, const std::optional<FeatureVector>& reference, DrumType type)
{
    // Without a reference only the point is known; closeness and percentage keep their unranked
    // defaults.
    if (!reference)
        return {projectFeaturesToMap(features)};
    const double distance = descriptorDistance(*reference, features, type);
    return {projectFeaturesToMap(features), closenessOf(distance, type),
            static_cast<std::uint32_t>(similarityPercent(distance, type))};
}

// Needs all of the batch's lanes to be filled, as it reads the reference of each sound's class
// from there.
void placeSounds(const IndexSnapshot& index, Bpsr6& batch)
{
    for (const IndexRecord& record : index.records()) {
        const DrumType type = isDrumClass(record.drumType) ? record.drumType : drumTypeOfLane(batch.lane);
        const auto& reference = batch.lanes[static_cast<int>(type)]->reference;
        forEachSound(record, [&](std::uint64_t articulation, const FeatureVector& features) {
            // The hint at the end makes insertion cheap when sounds arrive in ascending order.
            // Other orders still work, and a repeated id keeps its first placement.
            batch.placements.emplace_hint(batch.placements.end(), SoundId{record.path, articulation},
                                          place(features, reference, type));
        });
    }
}

} // namespace

std::optional<FeatureVector> measureHits(const RecordedHits& hits, DrumType type, const CancelCheck& cancelled)
{
    std::vector<FeatureVector> measured;
    for (const Pa6& hit : hits ? std::span(*hits) : std::span<const Pa6>{}) {
        if (isCancelled(cancelled))
            return std::nullopt;
        const FeatureVector features = featuresOfHit(hit.samples, hit.sampleRate, kindBandFor(type));
        // Hits with all-zero or non-finite features are dropped before averaging, so of three hits
        // with one unusable, the mean is that of the other two.
        if (features != FeatureVector{} && areFinite(features))
            measured.push_back(features);
    }
    return measured.empty() ? std::nullopt : std::optional(meanFeatures(measured));
}

std::shared_ptr<const Psr6> rankClass(const IndexSnapshot& index, DrumType type, const RecordedHits& hits,
                                      const SoundId& loaded, const CancelCheck& cancelled)
{
    const auto ofHits = measureHits(hits, type, cancelled);
    // Usable hits win over the loaded sound, which is looked up only when they give nothing.
    Psr6 ranking{ofHits ? ofHits : featuresOf(index, loaded)};
    const auto add = [&](SoundId sound, const FeatureVector& features) {
        // Such entries all keep distance 0, so the stable sort below leaves them in the index's
        // order.
        if (!ranking.reference)
            return ranking.entries.push_back({std::move(sound)});
        const double distance = descriptorDistance(*ranking.reference, features, type);
        ranking.entries.push_back(rank(std::move(sound), distance, type, ofHits.has_value()));
    };
    for (const IndexRecord& record : index.records())
        if (record.drumType == type)
            forEachSound(record, [&](std::uint64_t id, const auto& features) { add({record.path, id}, features); });

    // measureHits returns nothing both when cancelled and when no hit is usable. This check tells
    // the two apart, which requires a callback that stays true once it has been true.
    if (isCancelled(cancelled))
        return nullptr;
    std::ranges::stable_sort(ranking.entries, {}, &Psr6::Entry::distance);
    return std::make_shared<const Psr6>(std::move(ranking));
}

std::shared_ptr<Bpsr6> rankLibrary(const IndexSnapshot& index, int lane, const RecordedHits& hits,
                                   const CancelCheck& cancelled)
{
    auto batch = std::make_shared<Bpsr6>();
    batch->indexGeneration = index.generation;
    batch->lane = std::clamp(lane, 0, static_cast<int>(batch->lanes.size()) - 1);

    for (int each = 0; each < std::ssize(batch->lanes); ++each) {
        const DrumType type = drumTypeOfLane(each);
        // A type's number is also the first lane of that class and never exceeds the current lane,
        // so its slot is either the current one or already filled. Lanes past the cymbal number
        // share that ranking instead of computing it twice.
        const auto& ofClass = batch->lanes[static_cast<int>(type)];
        batch->lanes[each] = ofClass ? ofClass : rankClass(index, type, hits, {}, cancelled);
        if (!batch->lanes[each])
            return nullptr;
    }

    // The hits were measured once per class, each with its own band, so the reference of the
    // chosen lane's class is the one that counts here.
    batch->reference = batch->lanes[batch->lane]->reference;
    if (batch->reference)
        batch->centre = projectFeaturesToMap(*batch->reference);
    placeSounds(index, *batch);
    // Placing does not poll for cancellation, so a request dropped meanwhile is caught here.
    return isCancelled(cancelled) ? nullptr : batch;
}

} // namespace bt6::lib
