#pragma once

#include <string>
#include <vector>

namespace bt6::kitsense {

/// The onset network hears the mix and the seven separated outputs, each as 84 log-mel values per frame.
inline constexpr int planeCount = 8;
inline constexpr int melBandCount = 84;

/// The ids of the onset network's tensors. A weight's bias has the next id, but for the recurrent ones.
namespace onsetTensor {

inline constexpr int idCount = 92;
inline constexpr int mostLayers = 8;

constexpr int conv(int layer) noexcept
{
    return 2 * layer;
}

inline constexpr int projection = 16;

/// The rows are three gates: reset, update, candidate.
enum class Gru { InputWeights, HiddenWeights, InputBias, HiddenBias };

constexpr int gru(int layer, Gru tensor, int direction = 0) noexcept
{
    return 18 + 8 * layer + 4 * direction + static_cast<int>(tensor);
}

enum class Head { Onset, Velocity, Hat, Offset, Spare };

constexpr int head(Head which) noexcept
{
    return 82 + 2 * static_cast<int>(which);
}

} // namespace onsetTensor

/// A tensor that a network must have.
struct ExpectedTensor {
    int id = 0;
    std::string name;
    std::vector<int> shape;
    int rowOwner = 0; ///< The weight whose row order it shares; its own id for a weight.
};

/// The sizes of an onset network: strided convolutions, a projection, recurrent layers and five heads.
struct OnsetLayout {
    int inputPlanes = planeCount;
    int inputBins = melBandCount;
    int projWidth = 384;
    int hiddenWidth = 288;
    int gruLayers = 2;
    int convOutBins = 11;
    std::vector<int> convChannels{48, 96, 96};
    bool streaming = false;         ///< The recurrent layers run forward only.
    std::vector<int> convLookahead; ///< Per conv layer, 0 or 1 frames; streaming networks only.

    static constexpr int binsAfterConv(int bins) noexcept { return (bins - 1) / 2 + 1; }
    int binsAfterStack() const noexcept;

    /// In the order of their ids.
    std::vector<ExpectedTensor> tensors() const;
};

} // namespace bt6::kitsense
