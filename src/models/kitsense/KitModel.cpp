/*
 * Turns payload bytes or a file into an immutable model and sets the hit threshold of each stem. A
 * magic number at the start tells a combined payload from a bare onset network. Loading throws if
 * the network cannot stream, so a model that is returned can be run block by block.
 */
#include "models/kitsense/KitModel.h"

#include "models/ModelFile.h"
#include "models/ModelFormat.h"
#include "models/modelset/SectionReader.h"
#include "platform/ReadDescriptor.h"

namespace bt6::kitsense {

namespace {

constexpr std::array<double, stemCount> fallbackThresholds{0.70, 0.65, 0.65, 0.70, 0.70, 0.70};
/// Toms have to be surer than their model says.
constexpr std::array<double, stemCount> thresholdBias{0.0, 0.0, 0.0, 0.25, 0.0, 0.0};

bool isPayload(fmt::ByteSpan bytes) noexcept
{
    return fmt::ByteCursor(bytes).u32() == format::payload::magic;
}

// A failed read counts as "not a payload", which leaves the file to the plain onset network
// loader.
bool isPayloadFile(const std::string& path) noexcept
{
    std::array<std::uint8_t, sizeof format::payload::magic> start;
    return fs::openReadDescriptor(path).preadAll(start, 0) && isPayload(start);
}

WipedBytes readPayloadFile(const std::string& path)
{
    // The caller has already found the magic number, so only the upper limit matters: 64 << 20 is
    // 67,108,864 bytes.
    return readModelFile(path, {.leastBytes = 0,
                                .mostBytes = 64 << 20,
                                .cannotOpen = ModelError::PayloadFileCannotOpen,
                                .unknownSize = ModelError::PayloadFileCannotSeek,
                                .wrongSize = ModelError::PayloadFileTooLarge,
                                .cutShort = ModelError::PayloadFileCutShort});
}

KitModel parse(fmt::ByteSpan bytes)
{
    // Without the magic number, all the bytes are the onset network and `modelSet` stays null.
    if (!isPayload(bytes))
        return {OnsetNet(bytes)};

    kitmodels::SectionReader in(bytes.subspan(sizeof format::payload::magic));
    require(in.read<std::uint32_t>() == format::payload::version, ModelError::PayloadVersion);
    const auto onsetBytes = in.read<std::uint64_t>();
    const auto modelSetBytes = in.read<std::uint64_t>();
    // The two sections must fill the rest exactly. With 100 bytes remaining, an onset length of 60
    // calls for a model set length of 40, while 100 is refused because nothing would be left for
    // the set. Testing the onset length first keeps the subtraction from wrapping below zero.
    require(onsetBytes > 0 && onsetBytes < in.remaining() && modelSetBytes == in.remaining() - onsetBytes,
            ModelError::PayloadLengths);
    return {OnsetNet(in.bytes(onsetBytes)), kitmodels::KitModelSet::parse(in.bytes(modelSetBytes))};
}

} // namespace

std::shared_ptr<const KitModel> KitModel::load(WipedBytes payload, const std::string& path)
{
    if (payload.empty() && isPayloadFile(path))
        payload = readPayloadFile(path);
    // A payload given by the caller wins, and `path` is then not opened. The object is created
    // non-const so that the thresholds can still be filled in before it is shared as const.
    auto model = std::make_shared<KitModel>(payload.empty() ? KitModel{loadOnsetNetFile(path)} : parse(payload));
    require(model->onsetNet.layout().streaming, ModelError::NotStreaming);

    for (int stem = 0; stem < stemCount; ++stem) {
        const double stated = model->onsetNet.thresholdFor(stemNames[stem], fallbackThresholds[stem]);
        // A tom threshold stated as 0.70 becomes 0.95; one stated as 0.80 would reach 1.05 and is
        // held at 0.999.
        model->thresholds[stem] = static_cast<float>(std::clamp(stated + thresholdBias[stem], 0.05, 0.999));
    }
    return model;
}

ModelKind KitModel::kind() const noexcept
{
    if (!modelSet)
        return ModelKind::OnsetNetOnly;
    return modelSet->shuffled ? ModelKind::ShuffledSet : ModelKind::PlainSet;
}

// A model that names no domain counts as fit.
bool KitModel::fitForRealTime() const
{
    return onsetNet.domain().empty() || onsetNet.domain() == format::onset::realtimeDomain;
}

} // namespace bt6::kitsense
