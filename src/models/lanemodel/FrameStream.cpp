/*
 * Turns a mono signal into class probabilities, one frame per hop. `push` fills a sliding window
 * and runs `step` whenever it is full: band energies, then the convolutions, each over its own
 * ring of three frames, then a dense layer, a GRU and a sigmoid. `activations` is overwritten from
 * stage to stage, so the order of the calls matters. The rings and the GRU's hidden state carry
 * over from frame to frame.
 */
#include "models/lanemodel/FrameStream.h"

#include "models/kernels/Activations.h"
#include "models/kernels/Lanes.h"

namespace bt6::kitsense {

namespace {

/// Computes blocks of `Vectors` times eight outputs from `column` on, while they fit; returns where it stopped.
template <int Vectors>
int multiplyBlocks(const FrameMatrix& matrix, const float* input, float* output, int column) noexcept
{
    for (; column + Vectors * lanes::width <= matrix.outputs; column += Vectors * lanes::width) {
        lanes::Floats sums[Vectors];
        std::memcpy(sums, &matrix.bias[column], sizeof sums);
        for (int k = 0; k < matrix.inputs; ++k) {
            const float* row = &matrix.weights[k * matrix.outputs + column];
#pragma GCC unroll 4
            for (int v = 0; v < Vectors; ++v)
                sums[v] += input[k] * lanes::load(row + v * lanes::width);
        }
        std::memcpy(output + column, sums, sizeof sums);
    }
    return column;
}

void multiplyAsStored(const FrameMatrix& matrix, const float* input, float* output) noexcept
{
    // With 44 outputs, the first call covers columns 0 to 31, the second 32 to 39, and the loop
    // computes 40 to 43 one by one.
    int column = multiplyBlocks<4>(matrix, input, output, 0);
    for (column = multiplyBlocks<1>(matrix, input, output, column); column < matrix.outputs; ++column) {
        output[column] = matrix.bias[column];
        for (int k = 0; k < matrix.inputs; ++k)
            output[column] += input[k] * matrix.weights[k * matrix.outputs + column];
    }
}

void rectify(std::span<float> values) noexcept
{
    for (float& value : values)
        value = std::max(0.0f, value);
}

} // namespace

// The window starts half full of zeros, so the first frame is centred on the first sample pushed.
FrameStream::FrameStream(const FrameNetwork& frameNetwork)
    : network(&frameNetwork), frame(network->fftSize), frameFill(network->fftSize / 2), spectrum(network->fftSize),
      hidden(network->gruWidth), denseOutput(network->denseWidth), gateInput(3 * network->gruWidth),
      gateHidden(gateInput), logits(network->outputCount)
{
    int mostActivations = network->bandCount;
    int mostInputs = 0;
    for (const FrameConvLayer& layer : network->layers) {
        layerStates.push_back({std::vector<float>(taps * (layer.inLength + 2) * layer.inChannels)});
        mostActivations = std::max(mostActivations, layer.outLength * layer.outChannels);
        mostInputs = std::max(mostInputs, layer.matrix.inputs);
    }
    activations.resize(mostActivations);
    patch.resize(mostInputs);
    // Room for the widest result that may be permuted; `logits` is left out because the reader
    // keeps the output matrix in place.
    shuffled.resize(std::max({activations.size(), denseOutput.size(), gateInput.size()}));

    const std::vector<float> silence(primingSamples);
    push(silence.data(), primingSamples, [](std::int64_t, const ClassValues&) {});
}

std::optional<ClassValues> FrameStream::step() noexcept
{
    measureBands();
    // `measureBands` needs the full window, so the shift comes after it; the overlap stays for the
    // next frame.
    std::shift_left(frame.begin(), frame.end(), network->hopSize);
    frameFill -= network->hopSize;

    std::int64_t time = framesRun++;
    for (auto state = layerStates.begin(); const FrameConvLayer& layer : network->layers) {
        // The copy starts one band in, so the zero bands at both ends are never overwritten.
        std::copy_n(activations.begin(), layer.inLength * layer.inChannels,
                    &state->ring[(state->nextSlot * (layer.inLength + 2) + 1) * layer.inChannels]);
        state->nextSlot = (state->nextSlot + 1) % taps;
        // A layer with a `frameAdd` of 1 waits for the frame after the one it judges: on its first
        // input `time` is -1 and the step ends, on its second it is 0. `frameSpan` includes these
        // lags, so `push` does not read a missing result.
        time -= layer.frameAdd;
        if (time < 0)
            return std::nullopt;
        convolve(layer, *state++);
    }

    multiply(network->dense, activations.data(), denseOutput.data());
    rectify(denseOutput);
    multiply(network->recurrentInput, denseOutput.data(), gateInput.data());
    multiply(network->recurrentHidden, hidden.data(), gateHidden.data());
    stepGru(gateInput.data(), gateHidden.data(), hidden.data(), network->gruWidth);
    multiply(network->output, hidden.data(), logits.data());

    ClassValues values;
    std::ranges::transform(network->classOutput, values.begin(),
                           [this](int output) { return sigmoid(logits[output]); });
    return values;
}

void FrameStream::measureBands() noexcept
{
    spectrum.analyse(frame.data(), network->window.data());
    // The weights of all bands lie end to end: with widths 2 and 3, band 0 uses weights 0 and 1,
    // band 1 weights 2 to 4.
    std::span<const float> weights = network->bandWeights;
    for (int band = 0; band < network->bandCount; ++band) {
        const float logEnergy = spectrum.logEnergy(network->bandStarts[band], weights.first(network->bandWidths[band]));
        activations[band] = (logEnergy - network->bandMean[band]) * network->bandScale[band];
        weights = weights.subspan(network->bandWidths[band]);
    }
}

void FrameStream::convolve(const FrameConvLayer& layer, const LayerState& state) noexcept
{
    for (int band = 0; band < layer.outLength; ++band) {
        float* tapValue = patch.data();
        for (int timeTap = 0; timeTap < taps; ++timeTap) {
            // `step` has already advanced `nextSlot`, so it points to the oldest frame and the
            // patch runs from oldest to newest.
            const int slot = (state.nextSlot + timeTap) % taps;
            const float* bands = &state.ring[(slot * (layer.inLength + 2) + band * layer.stride) * layer.inChannels];
            for (int channel = 0; channel < layer.inChannels; ++channel)
                for (int bandTap = 0; bandTap < taps; ++bandTap)
                    *tapValue++ = bands[bandTap * layer.inChannels + channel];
        }
        multiply(layer.matrix, patch.data(), &activations[band * layer.outChannels]);
    }
    rectify(std::span(activations).first(layer.outLength * layer.outChannels));
}

void FrameStream::multiply(const FrameMatrix& matrix, const float* input, float* output) noexcept
{
    // Output i lies in column `permutation[i]`. With an empty permutation the result goes straight
    // to `output` and the transform below does nothing.
    float* asStored = matrix.permutation.empty() ? output : shuffled.data();
    lanes::runWidest([&] { multiplyAsStored(matrix, input, asStored); });
    std::ranges::transform(matrix.permutation, output, [asStored](int column) { return asStored[column]; });
}

} // namespace bt6::kitsense
