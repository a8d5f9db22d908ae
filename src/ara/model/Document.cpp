/*
 * Finds a document's sources and sequences by a linear scan over their ids, and a region's source
 * through its modification; what is missing comes back as null.
 */
#include "ara/model/Document.h"

#include <algorithm>

namespace bt6::ara {

AudioSource* PlaybackRegion::source() const noexcept
{
    return modification ? modification->source : nullptr;
}

const AudioSource* Document::findSource(ObjectId id) const noexcept
{
    // The pointer handed out is borrowed: the document keeps ownership.
    const auto found = std::ranges::find(sources, id, [](const auto& source) { return source->id; });
    return found == sources.end() ? nullptr : found->get();
}

const RegionSequence* Document::findSequence(ObjectId id) const noexcept
{
    const auto found = std::ranges::find(sequences, id, [](const auto& sequence) { return sequence->id; });
    return found == sequences.end() ? nullptr : found->get();
}

} // namespace bt6::ara
