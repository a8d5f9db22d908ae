/*
 * Builds a `FrameNetwork` from a section: header, layer shapes, band ranges, then all floats in
 * one run. Later steps take their sizes from earlier ones, so the order is fixed by the code as
 * well as by the data. Matrices get their shapes first and their weights in `readFloats`. Last,
 * `shuffleColumns` reorders columns and stores the permutation with which `FrameStream` puts the
 * results back in order.
 */
#include "models/modelset/FrameNetworkReader.h"

#include "models/Stems.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace bt6::kitsense::kitmodels {

namespace {

constexpr int convTaps = 9;
constexpr int channelMultiple = 8;

bool within(int value, int least, int most) noexcept
{
    return value >= least && value <= most;
}

/// Returns the number of conv layers.
int readHeader(SectionReader& in, FrameNetwork& net)
{
    int layerCount = 0;
    for (int* field : {&net.frameSpan, &net.frameBase, &net.denseWidth, &net.gruWidth, &net.outputCount, &net.bandCount,
                       &net.fftSize, &net.hopSize, &layerCount})
        *field = in.read<std::int32_t>();
    for (int& output : net.classOutput)
        output = in.read<std::int32_t>();

    require(within(net.frameSpan, 0, 200) && within(net.frameBase, 0, 200) && within(net.denseWidth, 8, 2048) &&
                within(net.gruWidth, 8, 2048) && within(net.outputCount, classCount, 8) &&
                within(net.bandCount, 1, 512) && within(net.fftSize, 64, 16384) &&
                std::has_single_bit(static_cast<unsigned>(net.fftSize)) && within(net.hopSize, 1, net.fftSize) &&
                within(layerCount, 1, 8),
            ModelError::NetworkHeaderOutOfRange);
    // Each class needs an output of its own, but with up to 8 outputs some may serve no class. The
    // range keeps `FrameStream` inside `logits`.
    for (const int output : net.classOutput)
        require(within(output, 0, net.outputCount - 1) && std::ranges::count(net.classOutput, output) == 1,
                ModelError::ClassOutputInvalid);
    return layerCount;
}

void readLayers(SectionReader& in, int layerCount, FrameNetwork& net)
{
    int channels = 1;
    int length = net.bandCount;
    int lag = net.frameBase;
    net.layers.resize(layerCount);
    for (FrameConvLayer& layer : net.layers) {
        for (int* field :
             {&layer.inChannels, &layer.outChannels, &layer.inLength, &layer.outLength, &layer.stride, &layer.frameAdd})
            *field = in.read<std::int32_t>();
        // The stored output length must be the input length over the stride, rounded up: 5 bands
        // at stride 2 give (5 + 1) / 2 = 3.
        require(layer.inChannels == channels && layer.inLength == length &&
                    within(layer.outChannels, channelMultiple, 512) && layer.outChannels % channelMultiple == 0 &&
                    within(layer.stride, 1, 2) && within(layer.frameAdd, 0, 2) &&
                    layer.outLength == (length + layer.stride - 1) / layer.stride,
                ModelError::ConvLayerInvalid);

        // One row for each of 3 time taps, 3 band taps and input channel, so 16 channels make 144
        // inputs.
        layer.matrix = {convTaps * channels, layer.outChannels};
        channels = layer.outChannels;
        length = layer.outLength;
        lag += layer.frameAdd;
    }
    // `FrameStream` counts on this sum: from frame `frameSpan` on, each layer has the frames it
    // waits for, so a result exists.
    require(net.hopSize == frameHop && net.frameSpan == lag, ModelError::FrameTiming);

    net.dense = {length * channels, net.denseWidth};
    net.recurrentInput = {net.denseWidth, 3 * net.gruWidth};
    net.recurrentHidden = {net.gruWidth, 3 * net.gruWidth};
    net.output = {net.gruWidth, net.outputCount};
}

void readBands(SectionReader& in, FrameNetwork& net)
{
    net.bandStarts = in.readList<std::int32_t>(net.bandCount);
    net.bandWidths = in.readList<std::int32_t>(net.bandCount);
    // An FFT of 1024 has 513 bins, so a band that starts at bin 510 may be at most 3 wide. A width
    // of 0 passes.
    const int bins = net.fftSize / 2 + 1;
    for (int band = 0; band < net.bandCount; ++band)
        require(within(net.bandStarts[band], 0, bins) && within(net.bandWidths[band], 0, bins - net.bandStarts[band]),
                ModelError::BandOutOfRange);
}

void readFloats(SectionReader& in, FrameNetwork& net)
{
    using Block = std::pair<WipedVector<float>*, std::size_t>;
    const auto weightsOf = [](FrameMatrix& m) { return Block{&m.weights, std::size_t(m.inputs) * m.outputs}; };
    const auto biasOf = [](FrameMatrix& m) { return Block{&m.bias, m.outputs}; };

    // The list gives the order in the data, with both recurrent weight blocks ahead of their
    // biases. It holds pointers into `net`, so `layers` must not be resized while it is in use.
    std::vector<Block> blocks;
    for (FrameConvLayer& layer : net.layers)
        blocks.insert(blocks.end(), {weightsOf(layer.matrix), biasOf(layer.matrix)});
    blocks.insert(blocks.end(), {{&net.bandMean, net.bandCount},
                                 {&net.bandScale, net.bandCount},
                                 {&net.window, net.fftSize},
                                 {&net.bandWeights, std::accumulate(net.bandWidths.begin(), net.bandWidths.end(), 0)},
                                 weightsOf(net.dense),
                                 biasOf(net.dense),
                                 weightsOf(net.recurrentInput),
                                 weightsOf(net.recurrentHidden),
                                 biasOf(net.recurrentInput),
                                 biasOf(net.recurrentHidden),
                                 weightsOf(net.output),
                                 biasOf(net.output)});

    std::size_t total = 0;
    for (const auto& [values, count] : blocks)
        total += count;
    in.expect(total * sizeof(float));

    for (const auto& [values, count] : blocks) {
        *values = in.readList<float>(count);
        // Without this check a NaN weight in a conv layer could go unnoticed, as `rectify` turns
        // NaN into 0.
        require(std::ranges::all_of(*values, [](float x) { return std::isfinite(x); }), ModelError::WeightNotFinite);
    }
}

void shuffleColumns(FrameMatrix& matrix, ShuffleStream& random)
{
    if (!random.seeded() || matrix.outputs % channelMultiple != 0)
        return;
    matrix.permutation = random.permutation(matrix.outputs);

    WipedVector<float> scratch;
    for (auto* values : {&matrix.weights, &matrix.bias})
        for (auto row = values->begin(); row != values->end(); row += matrix.outputs) {
            // Column c moves to `permutation[c]`. With {2, 0, 1}, a b c is stored as b c a, and
            // reading columns 2, 0, 1 gives a b c again. The bias is a single row and moves the
            // same way.
            scratch.assign(row, row + matrix.outputs);
            for (int column = 0; column < matrix.outputs; ++column)
                row[matrix.permutation[column]] = scratch[column];
        }
}

} // namespace

FrameNetwork readFrameNetwork(SectionReader& in, ShuffleStream& random)
{
    FrameNetwork net;
    // `readHeader` runs first, as an argument, so `readLayers` finds the header's sizes in `net`.
    readLayers(in, readHeader(in, net), net);
    readBands(in, net);
    readFloats(in, net);

    for (FrameConvLayer& layer : net.layers)
        shuffleColumns(layer.matrix, random);
    // The output matrix is left out: `FrameStream` sizes its `shuffled` buffer without regard to
    // the logits.
    for (FrameMatrix* matrix : {&net.dense, &net.recurrentInput, &net.recurrentHidden})
        shuffleColumns(*matrix, random);
    return net;
}

} // namespace bt6::kitsense::kitmodels
