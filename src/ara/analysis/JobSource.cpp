/*
 * Describes what an analysis job reads and condenses that into fingerprints for comparing jobs. A
 * plan entry and its source become a JobSourceInfo, which is hashed on its own and then again
 * together with the audio that leads into it. The source's change count goes into both, so new
 * audio under the same id gives a new fingerprint.
 */
#include "ara/analysis/JobSource.h"

#include "ara/controller/AraDocumentController6.h"

#include <bit>

namespace bt6::ara {

namespace {

/// FNV-1a over bytes, with this system's start value.
class ByteMix {
public:
    ByteMix& bytes(std::string_view text) noexcept
    {
        for (const char c : text)
            byte(static_cast<std::uint8_t>(c));
        return *this;
    }
    ByteMix& word(std::uint64_t value) noexcept
    {
        // Low byte first by shifting, so the result does not depend on the machine's byte order.
        for (int shift = 0; shift < 64; shift += 8)
            byte(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    ByteMix& word(std::int64_t value) noexcept { return word(static_cast<std::uint64_t>(value)); }
    ByteMix& word(double value) noexcept { return word(std::bit_cast<std::uint64_t>(value)); }
    ByteMix& byte(std::uint8_t value) noexcept
    {
        hash = (hash ^ value) * 0x100000001b3;
        return *this;
    }
    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = 0x14650fb0739d0383;
};

std::uint64_t generationOf(AraDocumentController6* controller, const AudioSource& source)
{
    return controller ? controller->sourceChanges().changeCount(source.id) : 0;
}

} // namespace

const AudioSource* entrySource(const CollectedRegions& collected, std::int32_t index) noexcept
{
    // The sign is tested before the cast; -1, the default index, would otherwise become a huge
    // position.
    return index >= 0 && index < std::ssize(collected.sources) ? collected.sources[static_cast<std::size_t>(index)]
                                                               : nullptr;
}

JobSourceInfo makeJobSourceInfo(const PlanEntry& entry, const AudioSource* source, AraDocumentController6* controller,
                                double sessionRate)
{
    JobSourceInfo info{.sourceStart = entry.sourceStart,
                       .sourceEnd = entry.sourceEnd,
                       .timelineStart = entry.timelineStart,
                       .lane = entry.lane,
                       .sourceIndex = entry.sourceIndex,
                       .timelineEnd = entry.timelineEnd,
                       .source = source,
                       .sessionRate = sessionRate};
    // Without a document the id, count, length and rate keep their defaults, even if a source is
    // given.
    if (source != nullptr && controller != nullptr) {
        info.persistentId = source->persistentId;
        info.sourceGeneration = generationOf(controller, *source);
        info.sampleCount = source->sampleCount;
        info.sourceRate = source->sampleRate;
    }
    return info;
}

std::uint64_t jobSourceFingerprint(const JobSourceInfo& info) noexcept
{
    // The source's address is hashed, so the value means something only while that object lives.
    // Lane and source index are left out.
    return ByteMix{}
        .bytes(info.persistentId)
        .word(info.sourceStart)
        .word(info.sourceEnd)
        .word(info.timelineStart)
        .word(info.sourceGeneration)
        .word(info.sampleCount)
        .word(info.timelineEnd)
        .word(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info.source)))
        .word(info.sourceRate)
        .word(info.sessionRate)
        .value();
}

std::uint64_t planEntryFingerprint(const PlanEntry& entry, const CollectedRegions& collected,
                                   AraDocumentController6* controller, double sessionRate)
{
    ByteMix mix;
    mix.word(jobSourceFingerprint(
        makeJobSourceInfo(entry, entrySource(collected, entry.sourceIndex), controller, sessionRate)));
    // The lane is added here, so two lanes over the same audio differ.
    mix.byte(entry.lane)
        .word(entry.leadGap)
        .byte(static_cast<std::uint8_t>(entry.leadFromStart))
        .word(entry.leadSourceStart)
        .word(entry.leadSourceEnd)
        .word(entry.leadRateRatio);
    // The lead source's index is not hashed, only its id and change count, so reordering the
    // sources does not matter.
    if (const auto* lead = entrySource(collected, entry.leadSourceIndex)) {
        mix.bytes(lead->persistentId);
        if (controller != nullptr)
            mix.word(generationOf(controller, *lead));
    }
    // A hash of 0 becomes 1, which leaves 0 free to mean no fingerprint.
    return mix.value() != 0 ? mix.value() : 1;
}

} // namespace bt6::ara
