/*
 * Fills a record from the head of a set, derives the map point and character mask from its
 * features, and looks records up by path in a snapshot. The drum type has to be settled before the
 * features, since both derived values depend on it.
 */
#include "library/index/IndexRecord.h"

#include "format/head/Phdm.h"
#include "library/similarity/CharacterRules.h"
#include "library/similarity/Similarity.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

#include <algorithm>

namespace bt6::lib {

namespace {

constexpr std::uint64_t summaryFeaturesVersion = 2;

std::uint16_t countOf(const auto& list)
{
    // Limits instead of wrapping: 70000 entries give 65535, not 4464.
    return static_cast<std::uint16_t>(std::min<std::size_t>(list.size(), UINT16_MAX));
}

} // namespace

void IndexRecord::fillFromHead(AudioMeasurement head, const std::string& guessPath)
{
    kind = IndexKind::Set;
    publisherKind = head.provenance.kind;
    label = head.provenance.badge;
    previewCount = head.previewCount;
    articulations = std::move(head.articulations);
    // `path` must already be set, as its stem stands in for a missing name.
    name = head.mtad.name.value_or(fs::fileStem(path));
    drumType = parseDrumType(head.mtad.drum_type.value_or(""));
    if (drumType == DrumType::Unknown && !guessPath.empty())
        drumType = guessDrumTypeFromPath(guessPath);

    dynamicsCount = head.hasSummary ? countOf(head.summary.band_histogram) : countOf(head.mtad.dynamics);
    articulationCount = head.hasSummary ? countOf(head.summary.articulation_histogram) : countOf(head.mtad.articulations);

    const auto standIn = std::ranges::find_if(
        articulations, [](const auto& each) { return each.isDefault && each.kind == fmt::measuredRowKind; });
    // A summary of the expected version wins; otherwise the default measured row is used. With
    // neither, the features stay as they were.
    if (head.summaryKey10 && head.summaryKey10->version == summaryFeaturesVersion) {
        setFeatures(head.summaryKey10->features);
        // Follows `setFeatures`, which overwrites the point. Without a stored point the projected
        // one stays.
        mapPoint = head.summaryKey11.value_or(mapPoint);
    } else if (standIn != articulations.end()) {
        setFeatures(standIn->features);
        mapPoint = {standIn->x, standIn->y};
    }
}

void IndexRecord::setFeatures(const FeatureVector& measured)
{
    hasFeatures = true;
    features = measured;
    // Changing `drumType` later does not update these two; the features must then be set again.
    mapPoint = projectClassFeatures(features, drumType);
    articulationMask = characterBits(features, drumType);
}

std::span<const IndexRecord> IndexSnapshot::records() const noexcept
{
    return shared ? std::span(*shared) : std::span<const IndexRecord>{};
}

const IndexRecord* IndexSnapshot::find(std::string_view path) const noexcept
{
    // Needs the records sorted by path. The search gives the first path not less than the wanted
    // one, hence the test for equality. The pointer holds while a snapshot shares the list.
    const auto found = std::ranges::lower_bound(records(), path, std::less{}, &IndexRecord::path);
    return found != records().end() && found->path == path ? &*found : nullptr;
}

} // namespace bt6::lib
