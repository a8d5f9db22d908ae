#pragma once

#include "models/Stems.h"
#include "models/kernels/PowerSpectrum.h"
#include "models/lanemodel/FrameNetwork.h"

#include <algorithm>
#include <optional>

namespace bt6::kitsense {

/// Runs a frame network over a mono stream at 44.1 kHz. It starts out settled on 0.2 s of silence.
///
/// One thread at a time. Only construction allocates: assigning one stream to another of the same network does not.
class FrameStream {
public:
    /// The network outlives the stream.
    explicit FrameStream(const FrameNetwork& frameNetwork);

    /// Calls `onFrame(frame, classValues)` for every frame that the samples complete. Frame k judges sample 441 k.
    template <class OnFrame>
    void push(const float* samples, int count, const OnFrame& onFrame) noexcept
    {
        while (count > 0) {
            const int piece = std::min(count, network->fftSize - frameFill);
            std::copy_n(samples, piece, &frame[frameFill]);
            samples += piece;
            count -= piece;
            frameFill += piece;
            if (frameFill < network->fftSize)
                return;

            const std::int64_t index = framesRun - network->frameSpan - primingFrames;
            if (const auto values = step(); index >= 0)
                onFrame(index, *values);
        }
    }

private:
    static constexpr int taps = 3;

    /// A layer's last three input frames, each ordered by band, channel, with a zero band at either end.
    struct LayerState {
        std::vector<float> ring;
        int nextSlot = 0;
    };

    /// Nothing while the convolutions still wait for frames.
    std::optional<ClassValues> step() noexcept;
    void measureBands() noexcept;
    void convolve(const FrameConvLayer& layer, const LayerState& state) noexcept;
    void multiply(const FrameMatrix& matrix, const float* input, float* output) noexcept;

    const FrameNetwork* network;
    std::vector<float> frame;
    int frameFill;
    std::int64_t framesRun = 0;
    PowerSpectrum spectrum;
    std::vector<LayerState> layerStates;
    std::vector<float> hidden;

    std::vector<float> activations, patch, shuffled, denseOutput, gateInput, gateHidden, logits;
};

} // namespace bt6::kitsense
