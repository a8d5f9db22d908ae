#include "models/onset/OnsetLayout.h"

#include "models/Stems.h"

namespace bt6::kitsense {

using onsetTensor::Gru;
using onsetTensor::Head;

int OnsetLayout::binsAfterStack() const noexcept
{
    int bins = inputBins;
    for (std::size_t layer = 0; layer < convChannels.size(); ++layer)
        bins = binsAfterConv(bins);
    return bins;
}

std::vector<ExpectedTensor> OnsetLayout::tensors() const
{
    std::vector<ExpectedTensor> list;
    const auto addLayer = [&](int id, const std::string& name, const std::vector<int>& shape) {
        list.push_back({id, name + ".weight", shape, id});
        list.push_back({id + 1, name + ".bias", {shape.front()}, id});
    };

    int channels = inputPlanes;
    for (int layer = 0; layer < std::ssize(convChannels); ++layer) {
        addLayer(onsetTensor::conv(layer), "conv" + std::to_string(layer), {convChannels[layer], channels, 3, 3});
        channels = convChannels[layer];
    }
    addLayer(onsetTensor::projection, "proj", {projWidth, convOutBins * channels});

    const int directions = streaming ? 1 : 2;
    const int gates = 3 * hiddenWidth;
    const int outputWidth = directions * hiddenWidth;
    for (int layer = 0; layer < gruLayers; ++layer)
        for (int direction = 0; direction < directions; ++direction) {
            const auto id = [=](Gru tensor) { return onsetTensor::gru(layer, tensor, direction); };
            const auto ending = "_l" + std::to_string(layer) + (direction == 0 ? "" : "_reverse");
            const int inputs = layer == 0 ? projWidth : outputWidth;
            list.push_back({id(Gru::InputWeights), "gru.weight_ih" + ending, {gates, inputs}, id(Gru::InputWeights)});
            list.push_back(
                {id(Gru::HiddenWeights), "gru.weight_hh" + ending, {gates, hiddenWidth}, id(Gru::HiddenWeights)});
            list.push_back({id(Gru::InputBias), "gru.bias_ih" + ending, {gates}, id(Gru::InputWeights)});
            list.push_back({id(Gru::HiddenBias), "gru.bias_hh" + ending, {gates}, id(Gru::HiddenWeights)});
        }

    addLayer(onsetTensor::head(Head::Onset), "head_onset", {stemCount, outputWidth});
    addLayer(onsetTensor::head(Head::Velocity), "head_velocity", {stemCount, outputWidth});
    addLayer(onsetTensor::head(Head::Hat), "head_hat", {1, outputWidth});
    addLayer(onsetTensor::head(Head::Offset), "head_offset", {stemCount, outputWidth});
    addLayer(onsetTensor::head(Head::Spare), "head_spare", {1, outputWidth});
    return list;
}

} // namespace bt6::kitsense
