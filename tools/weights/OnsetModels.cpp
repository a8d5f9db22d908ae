/*
 * Builds onset-network checkpoints and serialises them as a section made of a magic text, a header
 * length, a header text and raw floats. Sizes are not stored in the checkpoint: `layoutOf`
 * recovers them from tensor shapes, and both the header and the float data walk the tensor list of
 * that layout. This shared order ties each header entry to its floats. The builders work the other
 * way, from a given layout to a checkpoint of blank tensors, which `levelPeakOnsetNet` then fills
 * by hand.
 */
#include "weights/OnsetModels.h"

#include "models/ModelFormat.h"
#include "models/Stems.h"

#include <charconv>
#include <stdexcept>

namespace bt6::weights {

namespace {

using namespace kitsense;
using onsetTensor::Gru;
using onsetTensor::Head;

// Names the missing id in the error, where a plain `at` would only say that some key was absent.
const Tensor& required(const Checkpoint& network, std::uint32_t id)
{
    if (!network.contains(id))
        throw std::runtime_error("the onset network lacks tensor " + std::to_string(id));
    return network.at(id);
}

// The projection's row count gives its width, and the row length of the first layer's hidden
// weights gives the GRU width. A checkpoint without these, or without the look-ahead list, throws.
OnsetLayout layoutOf(const Checkpoint& network)
{
    const auto& lookahead = required(network, onsetSetting::convLookahead).values;
    OnsetLayout layout{.projWidth = required(network, onsetTensor::projection).rows(),
                       .hiddenWidth = required(network, onsetTensor::gru(0, Gru::HiddenWeights)).rowLength(),
                       .gruLayers = 0,
                       .convChannels = {},
                       .streaming = true,
                       .convLookahead = std::vector<int>(lookahead.begin(), lookahead.end())};
    // Presence of a tensor is what counts a layer: `contains` adds 0 or 1 to the GRU layers, and
    // each convolution adds its row count as a channel count.
    for (int layer = 0; layer < onsetTensor::mostLayers; ++layer) {
        if (network.contains(onsetTensor::conv(layer)))
            layout.convChannels.push_back(network.at(onsetTensor::conv(layer)).rows());
        layout.gruLayers += network.contains(onsetTensor::gru(layer, Gru::InputWeights));
    }
    // Comes after the loop because the stack's channels are complete only then.
    layout.convOutBins = layout.binsAfterStack();
    return layout;
}

std::string quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// `to_chars` without a precision writes the shortest digits that read back as the same value,
// whatever the locale. It adds no terminator, so the string is built from the two ends.
template <fmt::Number T>
std::string toText(T number)
{
    char digits[32];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr};
}

std::string toText(const std::string& text)
{
    return text;
}

// Items are told apart from the first by address, so equal values still get their commas: {3, 3}
// becomes [3, 3], and an empty list becomes just the brackets.
template <class T>
std::string toText(const std::vector<T>& items, std::string_view brackets = "[]")
{
    std::string text(1, brackets.front());
    for (const T& item : items)
        text.append(&item != items.data() ? ", " : "").append(toText(item));
    return text + brackets.back();
}

// Strings are inserted as they stand, so a caller that wants a text value must pass it through
// `quoted` first.
template <class T>
std::string field(std::string_view key, const T& value)
{
    return quoted(key) + ": " + toText(value);
}

} // namespace

Checkpoint blankOnsetNet(const OnsetLayout& layout)
{
    // A mean of 0 and a scale of 1 leave the features unchanged.
    Checkpoint network{
        {onsetSetting::planeMean, Tensor({planeCount})},
        {onsetSetting::planeScale, Tensor({planeCount}, 1.0f)},
        {onsetSetting::thresholds, Tensor({stemCount}, 0.5f)},
        {onsetSetting::convLookahead, Tensor::of({layout.convLookahead.begin(), layout.convLookahead.end()})}};
    for (const ExpectedTensor& tensor : layout.tensors())
        network[tensor.id] = Tensor(tensor.shape);
    return network;
}

Checkpoint levelPeakOnsetNet(int lookaheadFrames)
{
    constexpr int bins = OnsetLayout::binsAfterConv(melBandCount);
    constexpr int tapsPerPlane = 9;
    const int newestCentreTap = 7 - lookaheadFrames;
    Checkpoint network = blankOnsetNet({.projWidth = stemCount,
                                        .hiddenWidth = stemCount,
                                        .gruLayers = 1,
                                        .convOutBins = bins,
                                        .convChannels = {stemCount},
                                        .streaming = true,
                                        .convLookahead = {lookaheadFrames}});
    const auto tensor = [&](int id) -> Tensor& { return network[static_cast<std::uint32_t>(id)]; };

    // One path per stem: log-mel values above -2, their sum, then tanh of that with the unit's memory shut off.
    for (int stem = 0; stem < stemCount; ++stem) {
        // Plane 0 is skipped: stem 2 reads plane 3, whose nine weights start at column 27 of its
        // row.
        for (const int tap : {newestCentreTap, newestCentreTap + 1})
            tensor(onsetTensor::conv(0)).at(stem, (1 + stem) * tapsPerPlane + tap) = 1.0f;
        // Two taps of weight 1 on values of -2 sum to -4, which this bias brings to exactly zero.
        tensor(onsetTensor::conv(0) + 1).values[stem] = 4.0f;
        // The projection sees the channels one after another, `bins` columns each, so every row
        // sums the block of its own channel.
        std::fill_n(&tensor(onsetTensor::projection).at(stem, stem * bins), bins, 1.0f);
        // The second group of rows is the update gate. At -30 its sigmoid is about 1e-13, so
        // practically nothing of the previous state is kept.
        tensor(onsetTensor::gru(0, Gru::InputBias)).values[stemCount + stem] = -30.0f;
        // The third group makes the candidate state. The small weight keeps tanh from saturating,
        // so louder still means larger: a sum of 100 gives 0.38, one of 250 gives 0.76.
        tensor(onsetTensor::gru(0, Gru::InputWeights)).at(2 * stemCount + stem, stem) = 0.004f;
        // Together with the bias below, this crosses zero at a state of 0.01, which is a projected
        // sum of about 2.5.
        tensor(onsetTensor::head(Head::Onset)).at(stem, stem) = 10.0f;
        tensor(onsetTensor::head(Head::Onset) + 1).values[stem] = -0.1f;
        // The velocity weights stay zero, so the bias alone sets this output, whatever the input.
        tensor(onsetTensor::head(Head::Velocity) + 1).values[stem] = 0.8f;
    }
    // With the 0.25 that the runtime adds, the toms end up at the same 0.5 as the other stems.
    network[onsetSetting::thresholds].values[tomsStem] = 0.25f;
    return network;
}

std::string onsetHeaderText(const Checkpoint& network)
{
    namespace key = format::onset;
    const OnsetLayout layout = layoutOf(network);

    std::vector<std::string> thresholds;
    for (int stem = 0; stem < stemCount; ++stem)
        thresholds.push_back(field(stemNames[stem], required(network, onsetSetting::thresholds).values.at(stem)));

    std::vector<std::string> entries;
    for (const ExpectedTensor& tensor : layout.tensors())
        entries.push_back(std::string(key::entryMarker) + ' ' + quoted(tensor.name) + ", " +
                          std::string(key::shapeMarker) + ' ' + toText(required(network, tensor.id).shape) + '}');

    // The domain is quoted by hand while `true` goes in bare, since `field` adds quotes to the key
    // alone.
    return toText(std::vector{field(key::domain, quoted(key::realtimeDomain)),
                              field(key::inputPlanes, layout.inputPlanes), field(key::inputBins, layout.inputBins),
                              field(key::projWidth, layout.projWidth), field(key::hiddenWidth, layout.hiddenWidth),
                              field(key::gruLayers, layout.gruLayers), field(key::convOutBins, layout.convOutBins),
                              field(key::streaming, std::string("true")), field(key::convChannels, layout.convChannels),
                              field(key::convLookahead, layout.convLookahead),
                              field(key::planeMean, required(network, onsetSetting::planeMean).values),
                              field(key::planeScale, required(network, onsetSetting::planeScale).values),
                              std::string(key::thresholdsMarker) + ' ' + toText(thresholds, "{}"),
                              std::string(key::tensorsMarker) + ' ' + toText(entries)},
                  "{}");
}

fmt::Bytes onsetSection(const Checkpoint& network)
{
    return onsetSection(network, onsetHeaderText(network));
}

// The given text replaces the header only. Which floats follow, and in what order, still comes
// from the checkpoint, so a text that describes other shapes does not change the data behind it.
fmt::Bytes onsetSection(const Checkpoint& network, std::string_view headerText)
{
    fmt::Bytes section;
    fmt::putText(section, format::onset::magic);
    fmt::putU32LE(section, static_cast<std::uint32_t>(headerText.size()));
    fmt::putText(section, headerText);
    for (const ExpectedTensor& tensor : layoutOf(network).tensors())
        putFloats(section, required(network, tensor.id).values);
    return section;
}

} // namespace bt6::weights
