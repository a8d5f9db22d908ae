#include "models/onset/OnsetNet.h"

#include "core/bytes/ByteCursor.h"
#include "models/ModelFile.h"
#include "models/ModelFormat.h"
#include "models/ShuffleStream.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace bt6::kitsense {

namespace {

constexpr std::uint32_t leastTextBytes = 2;
constexpr std::uint32_t mostTextBytes = 16 << 20;
constexpr int mostBins = 4096;
constexpr int mostChannels = 4096;
constexpr int mostWidth = 16384;
constexpr std::size_t mostTensorElements = 1 << 28;

std::size_t elementCount(const std::vector<int>& shape) noexcept
{
    return std::accumulate(shape.begin(), shape.end(), std::size_t{1}, std::multiplies<>());
}

bool countsUpTo(std::int64_t value, int most) noexcept
{
    return value >= 1 && value <= most;
}

/// The expected tensors in the order in which the header lists them.
std::vector<ExpectedTensor> matchEntries(const std::vector<HeaderText::TensorEntry>& entries, const OnsetLayout& layout)
{
    const auto expected = layout.tensors();
    std::vector<ExpectedTensor> listed;
    for (const auto& entry : entries) {
        const auto match = std::ranges::find(expected, entry.name, &ExpectedTensor::name);
        require(match != expected.end(), ModelError::OnsetTensorUnknown);
        require(std::ranges::count(listed, match->id, &ExpectedTensor::id) == 0, ModelError::OnsetTensorListedTwice);
        require(entry.shape == match->shape, ModelError::OnsetShapeMismatch);
        require(elementCount(entry.shape) <= mostTensorElements, ModelError::OnsetTensorTooLarge);
        listed.push_back(*match);
    }
    require(listed.size() == expected.size(), ModelError::OnsetTensorNotListed);
    return listed;
}

} // namespace

OnsetNet::OnsetNet(fmt::ByteSpan section)
{
    require(section.data() != nullptr, ModelError::NoOnsetSection);
    fmt::ByteCursor in(section);
    require(in.text(format::onset::magic.size()) == format::onset::magic, ModelError::OnsetWrongMagic);
    const auto textBytes = in.u32();
    require(in.ok(), ModelError::OnsetNoTextLength);
    require(textBytes >= leastTextBytes && textBytes <= mostTextBytes, ModelError::OnsetTextLengthInvalid);
    const auto text = in.bytes(textBytes);
    require(in.ok(), ModelError::OnsetTextCutShort);
    headerText.assign(text.begin(), text.end());

    readHyperparameters();
    const auto entries = header().tensorEntries();
    checkHyperparameters();
    readTensors(matchEntries(entries, sizes), in.bytes(in.remaining()));

    // The names would tell where each tensor came from.
    for (const auto& entry : entries)
        std::fill_n(headerText.begin() + (fmt::asBytes(entry.name).data() - headerText.data()), entry.name.size(), 0);
}

void OnsetNet::readHyperparameters()
{
    namespace key = format::onset;
    const HeaderText text = header();

    sizes.inputPlanes = text.integer(key::inputPlanes, sizes.inputPlanes);
    sizes.inputBins = text.integer(key::inputBins, sizes.inputBins);
    sizes.projWidth = text.integer(key::projWidth, sizes.projWidth);
    sizes.hiddenWidth = text.integer(key::hiddenWidth, sizes.hiddenWidth);
    sizes.gruLayers = text.integer(key::gruLayers, sizes.gruLayers);
    sizes.convOutBins = text.integer(key::convOutBins, sizes.convOutBins);
    sizes.streaming = text.boolean(key::streaming);

    if (auto channels = wholeNumbers(text.numbers(key::convChannels)); !channels.empty())
        sizes.convChannels = std::move(channels);
    sizes.convLookahead = wholeNumbers(text.numbers(key::convLookahead));
    if (sizes.streaming && sizes.convLookahead.empty())
        sizes.convLookahead.resize(sizes.convChannels.size());

    std::ranges::copy(text.numbers(key::planeMean), std::back_inserter(planeMeans));
    std::ranges::copy(text.numbers(key::planeScale), std::back_inserter(planeScales));
}

void OnsetNet::checkHyperparameters() const
{
    require(sizes.inputPlanes == planeCount, ModelError::OnsetPlaneCount);
    require(countsUpTo(sizes.inputBins, mostBins) && countsUpTo(sizes.convOutBins, mostBins) &&
                countsUpTo(sizes.projWidth, mostWidth) && countsUpTo(sizes.hiddenWidth, mostWidth) &&
                countsUpTo(sizes.gruLayers, onsetTensor::mostLayers) &&
                countsUpTo(std::ssize(sizes.convChannels), onsetTensor::mostLayers),
            ModelError::OnsetSizeOutOfRange);
    for (const int channels : sizes.convChannels)
        require(countsUpTo(channels, mostChannels), ModelError::OnsetChannelsOutOfRange);
    require(planeMeans.size() == planeCount && planeScales.size() == planeCount, ModelError::OnsetPlaneStatistics);
    require(sizes.convLookahead.size() == (sizes.streaming ? sizes.convChannels.size() : 0),
            ModelError::OnsetLookaheadCount);
    for (const int frames : sizes.convLookahead)
        require(frames == 0 || frames == 1, ModelError::OnsetLookaheadValue);
    require(sizes.binsAfterStack() == sizes.convOutBins, ModelError::OnsetBinsMismatch);
}

void OnsetNet::readTensors(const std::vector<ExpectedTensor>& listed, fmt::ByteSpan data)
{
    std::size_t elements = 0;
    for (const ExpectedTensor& expected : listed)
        elements += elementCount(expected.shape);
    require(data.size() == elements * sizeof(float), ModelError::OnsetDataSizeMismatch);

    ShuffleStream random;
    slots.resize(onsetTensor::idCount);
    slotOfId = random.permutation(onsetTensor::idCount);
    std::map<int, WipedVector<int>> rowMaps;

    for (const ExpectedTensor& expected : listed) {
        auto& rowMap = rowMaps[expected.rowOwner];
        if (rowMap.empty())
            rowMap = random.permutation(expected.shape.front());

        TensorSlot& slot = slots[slotOfId[expected.id]];
        slot = {expected.shape, WipedVector<float>(elementCount(expected.shape)), rowMap};
        const std::size_t rowLength = slot.data.size() / rowMap.size();
        for (const int storedRow : rowMap) {
            std::memcpy(&slot.data[storedRow * rowLength], data.data(), rowLength * sizeof(float));
            data = data.subspan(rowLength * sizeof(float));
        }
    }
}

const OnsetNet::TensorSlot& OnsetNet::tensor(int id) const
{
    require(id >= 0 && id < onsetTensor::idCount && !slots[slotOfId[id]].data.empty(), ModelError::OnsetTensorMissing);
    return slots[slotOfId[id]];
}

double OnsetNet::thresholdFor(std::string_view stemName, double fallback) const
{
    return header().block(format::onset::thresholdsMarker, format::onset::tensorsMarker).number(stemName, fallback);
}

std::string_view OnsetNet::domain() const
{
    return header().quoted(format::onset::domain);
}

OnsetNet loadOnsetNetFile(const std::string& path)
{
    return OnsetNet(readModelFile(path, {.leastBytes = 8,
                                         .mostBytes = 1 << 30,
                                         .cannotOpen = ModelError::OnsetFileCannotOpen,
                                         .unknownSize = ModelError::OnsetFileCannotSeek,
                                         .wrongSize = ModelError::OnsetFileWrongSize,
                                         .cutShort = ModelError::OnsetFileCutShort}));
}

} // namespace bt6::kitsense
