/*
 * Reduces a document to one 64-bit number in two rounds. The first gathers sources and covered
 * regions in document order; the second hashes the active ones, sources before regions, and ends
 * with the edit count. Order matters throughout, so reordering the same content also alters the
 * sequence that is hashed.
 */
#include "ara/analysis/DocumentSignature.h"

#include <bit>
#include <string_view>
#include <vector>

namespace bt6::ara {

namespace {

constexpr std::uint64_t signatureStart = 0x14650fb0739d0383;
constexpr std::uint64_t signaturePrime = 0x100000001b3;

/// FNV over whole 64-bit words, with the bytes of a text where the document's ids are folded in.
class WordMix {
public:
    WordMix& mix(std::uint64_t word) noexcept
    {
        hash = (hash ^ word) * signaturePrime;
        return *this;
    }
    WordMix& mix(double value) noexcept { return mix(std::bit_cast<std::uint64_t>(value)); }
    // Going through `unsigned char` keeps bytes above 127 from being sign-extended where `char` is
    // signed: 0xC3 is mixed as 195.
    WordMix& fold(std::string_view text) noexcept
    {
        for (const char c : text)
            mix(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
        return *this;
    }
    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = signatureStart;
};

} // namespace

std::uint64_t documentSignature(const Document& document, std::uint64_t editEventCount, bool filtered,
                                const RegionFilter& covers)
{
    struct RegionRecord {
        std::uint64_t sourceIndex;
        const PlaybackRegion* region;
        bool deactivated;
    };
    std::vector<const AudioSource*> sources;
    std::vector<RegionRecord> regions;
    for (const auto& source : document.sources) {
        std::vector<RegionRecord> own;
        // `sources.size()` is the place this source takes if it is kept. When a filtered
        // document's first source has no covered region, the second one therefore gets index 0.
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions)
                if (region && covers(*region))
                    own.push_back({sources.size(), region.get(), modification->deactivated || source->deactivated});
        if (filtered && own.empty())
            continue;
        sources.push_back(source.get());
        regions.insert(regions.end(), own.begin(), own.end());
    }

    WordMix hash;
    for (const AudioSource* source : sources) {
        // A deactivated source adds nothing to the hash but keeps its place, so the indices of
        // later sources do not shift.
        if (source->deactivated)
            continue;
        hash.mix(std::uint64_t{0x5352}).fold(source->persistentId);
        hash.mix(static_cast<std::uint64_t>(source->persistentId.size()))
            .mix(source->sampleRate)
            .mix(static_cast<std::uint64_t>(source->sampleCount));
    }
    for (const auto& [sourceIndex, region, deactivated] : regions) {
        if (deactivated)
            continue;
        hash.mix(std::uint64_t{0x5052}).mix(sourceIndex);
        hash.mix(region->startInPlaybackSeconds)
            .mix(region->durationInPlaybackSeconds)
            .mix(region->startInModificationSeconds)
            .mix(region->durationInModificationSeconds);
        hash.mix(static_cast<std::uint64_t>(region->sequence ? region->sequence->id : noObject));
    }
    // The count is mixed even when nothing else differs, so going from 7 to 8 edits alone gives a
    // new signature.
    return hash.mix(std::uint64_t{0x4550}).mix(editEventCount).value();
}

} // namespace bt6::ara
