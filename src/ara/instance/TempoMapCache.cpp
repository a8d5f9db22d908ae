/*
 * Keeps one time map with its key of context id, timing generation and sample rate, and builds the
 * map anew when a call brings a different key.
 */
#include "ara/instance/TempoMapCache.h"

namespace bt6::ara {

midi::HostTimeMap::Ptr TempoMapCache::mapFor(const MusicalContext* context, const TimingCache& timing,
                                             double sampleRate)
{
    const ObjectId id = context ? context->id : noObject;
    const auto timingGeneration = timing.generation();
    if (built && contextId == id && generation == timingGeneration && rate == sampleRate)
        return map;

    // The key is stored before the lookup, so a null result is kept too: with a single tempo
    // entry, later calls under the same key return null at once until the generation moves on.
    built = true;
    contextId = id;
    generation = timingGeneration;
    rate = sampleRate;
    map = nullptr;
    const TimingCache::Timing* found = context ? timing.find(id) : nullptr;
    if (found == nullptr || found->tempoEntries.size() < 2)
        return nullptr;
    std::vector<midi::TempoEntry> entries = found->tempoEntries;
    std::vector<midi::MeterEntry> bars;
    for (const BarSignature& bar : found->barSignatures)
        bars.push_back({bar.quarterPosition, bar.numerator, bar.denominator});
    map = midi::HostTimeMap::fromTempoEntries(std::move(entries), std::move(bars), sampleRate);
    return map;
}

} // namespace bt6::ara
