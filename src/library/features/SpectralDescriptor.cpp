/*
 * Measures one or two clips into a descriptor, and turns a descriptor into bytes and back. Packing
 * and extraction walk the same fields in the same order, so a change to one needs the same change
 * to the other. Extraction checks the header before it reads the values, then settles once at the
 * end whether the bytes were complete. The interpreter offers extraction and the feature rules to
 * other code through an interface.
 */
#include "library/features/SpectralDescriptor.h"

#include "core/Result.h"
#include "core/bytes/ByteCursor.h"
#include "library/features/FeatureExtraction.h"
#include "library/similarity/CharacterRules.h"
#include "library/similarity/Similarity.h"

#include <stdexcept>

namespace bt6::lib {

namespace {

constexpr std::uint32_t descriptorTag = fmt::fourCc("BTSD");
constexpr std::uint16_t descriptorVersion = 1;
constexpr std::uint8_t highestClass = 5, mostSamples = 2;
constexpr int unknownClassFault = 8222;

SpectralDescriptor::SampleBlock blockOf(std::span<const float> clip)
{
    // The frame count is the clip's length: a clip of 4,800 values gives `frames` 4800.
    SpectralDescriptor::SampleBlock block{static_cast<std::uint32_t>(clip.size())};
    std::ranges::transform(melLevels(meanPower(magnitudeFrames(clip, clip.size()))), block.melLevels.begin(),
                           [](double level) { return static_cast<float>(level); });
    return block;
}

class Interpreter final : public DescriptorInterpreter {
public:
    std::optional<DescriptorOutline> extractDescriptor(fmt::ByteSpan packed) const override
    {
        // Without `lib::` the name would find this method instead of the free function.
        const auto descriptor = lib::extractDescriptor(packed);
        if (!descriptor)
            return std::nullopt;
        return DescriptorOutline{descriptor->measurementClass, descriptor->features, descriptor->samples.size()};
    }

    PlanePoint projectClassFeatures(const FeatureVector& features, DrumType type) const override
    {
        return lib::projectClassFeatures(features, type);
    }

    std::uint32_t characterBits(const FeatureVector& features, DrumType type) const override
    {
        return lib::characterBits(features, type);
    }
};

} // namespace

SpectralDescriptor buildSpectralDescriptor(std::span<const float> first, std::span<const float> second,
                                           std::uint8_t measurementClass, const FeatureVector& features)
{
    // Classes 0 to 5 pass; 6 throws before either clip is measured.
    if (measurementClass > highestClass)
        throw std::invalid_argument(fmt::errorWithCode(unknownClassFault));

    SpectralDescriptor descriptor{measurementClass, features, {blockOf(first)}};
    // An empty second clip adds no block, so the result has one or two samples, a count that
    // extraction accepts.
    if (!second.empty())
        descriptor.samples.push_back(blockOf(second));
    return descriptor;
}

fmt::Bytes packSpectralDescriptor(const SpectralDescriptor& descriptor)
{
    fmt::Bytes packed;
    fmt::putU32LE(packed, descriptorTag);
    fmt::putU16LE(packed, descriptorVersion);
    fmt::putU8(packed, descriptor.measurementClass);
    fmt::putU8(packed, static_cast<std::uint8_t>(descriptor.samples.size()));
    // Stored so that extraction can refuse bytes made with another feature count or analysis rate.
    fmt::putU32LE(packed, featureCount);
    fmt::putU32LE(packed, analysisRate);
    for (const double value : descriptor.features)
        fmt::putF64LE(packed, value);
    for (const auto& block : descriptor.samples) {
        fmt::putU32LE(packed, block.frames);
        for (const float level : block.melLevels)
            fmt::putF32LE(packed, level);
    }
    return packed;
}

std::optional<SpectralDescriptor> extractDescriptor(fmt::ByteSpan packed)
{
    fmt::ByteCursor in(packed);
    if (in.u32() != descriptorTag || in.u16() != descriptorVersion)
        return std::nullopt;

    SpectralDescriptor descriptor{in.u8()};
    // The count is a single byte, so at most 255 blocks are made before the next check refuses
    // more than two.
    descriptor.samples.resize(in.u8());
    if (descriptor.measurementClass > highestClass || descriptor.samples.size() > mostSamples ||
        in.u32() != featureCount || in.u32() != analysisRate)
        return std::nullopt;

    for (double& value : descriptor.features)
        value = in.f64();
    for (auto& block : descriptor.samples) {
        block.frames = in.u32();
        for (float& level : block.melLevels)
            level = in.f32();
    }
    // The reads above are not checked one by one: input that is too short shows up in `ok()`, and
    // bytes left over in `remaining()`.
    if (!in.ok() || in.remaining() != 0 || !areFinite(descriptor.features))
        return std::nullopt;
    return descriptor;
}

const DescriptorInterpreter& descriptorInterpreter() noexcept
{
    // Made on the first call, once even if several threads call together. It has no fields, so all
    // callers can share it.
    static const Interpreter interpreter;
    return interpreter;
}

} // namespace bt6::lib
