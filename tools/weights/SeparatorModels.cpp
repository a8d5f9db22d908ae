/*
 * Makes separator checkpoints: blank, random, a fixed split by frequency, and a smaller network
 * grown to the standard shape. `layerShapes` is the common source of tensor ids and sizes, and
 * `blankSeparator` turns it into a full set of tensors that the other builders start from and
 * overwrite. For widening, the same list also says how each axis grows, which `sourceIndices`
 * turns into a lookup from wide to narrow indices.
 */
#include "weights/SeparatorModels.h"

#include "dsp/math/Rng.h"
#include "models/Stems.h"
#include "models/separator/TensorIds.h"

#include <numbers>
#include <optional>
#include <stdexcept>

namespace bt6::weights {

namespace {

using namespace kitsense;
using tensorId::Axis;
using tensorId::BandPiece;
using tensorId::BlockPiece;

/// How a smaller network's version of a tensor axis grows into the standard one.
enum class Growth {
    Repeat, ///< The channels of the tokens.
    Pad,    ///< With zeros at the end.
    // For axes that hold a run of features per bin: zeros go at the end of each bin's run, as
    // padding the whole axis would move features to other bins.
    PadEachBin,
};

struct Dimension {
    int size = 0;
    Growth growth = Growth::Pad;
};

/// A norm, or a matrix when it has inputs; either way with a bias under the next id.
struct LayerShape {
    std::uint32_t id = 0;
    Dimension outputs;
    std::optional<Dimension> inputs;
};

// A tensor left out here is neither created by `blankSeparator` nor accepted by `widenSeparator`,
// apart from the window, which both handle themselves.
std::vector<LayerShape> layerShapes(const SeparatorConfig& config)
{
    const Dimension token{config.modelWidth, Growth::Repeat};
    // As wide as a token but padded instead of repeated, so a network with fewer heads fills the
    // first ones and leaves the others zero.
    const Dimension heads{config.modelWidth};
    const Dimension hidden{config.hiddenWidth()};
    const Dimension features{config.binFeatures};

    std::vector<LayerShape> shapes{{tensorId::finalNorm, token},
                                   {tensorId::filterHead, {config.filterValues()}, features}};
    if (config.gainHead)
        shapes.push_back({tensorId::gainHead, {config.sources}, features});

    for (int band = 0; band < config.bands; ++band) {
        const Dimension spectrum{config.bandInputs(band)};
        // Only the output matrix pads within each bin, because its rows are `binFeatures` values
        // for every bin of the band.
        shapes.insert(
            shapes.end(),
            {{tensorId::ofBand(band, BandPiece::Norm), spectrum},
             {tensorId::ofBand(band, BandPiece::Input), token, spectrum},
             {tensorId::ofBand(band, BandPiece::Output), {config.bandOutputs(band), Growth::PadEachBin}, token}});
    }

    for (int layer = 0; layer < config.layers; ++layer)
        for (const Axis axis : {Axis::Bands, Axis::Time}) {
            const auto id = [=](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
            shapes.insert(shapes.end(), {{id(BlockPiece::AttentionNorm), token},
                                         {id(BlockPiece::Query), heads, token},
                                         {id(BlockPiece::Key), heads, token},
                                         {id(BlockPiece::Value), heads, token},
                                         {id(BlockPiece::AttentionOutput), token, heads},
                                         {id(BlockPiece::FeedForwardNorm), token},
                                         {id(BlockPiece::Expand), hidden, token},
                                         {id(BlockPiece::Contract), token, hidden}});
        }
    return shapes;
}

Tensor hannWindow(int size)
{
    Tensor window({size});
    // Dividing by the size, not by one less, makes the window periodic: a size of 4 gives 0, 0.5,
    // 1, 0.5.
    for (int i = 0; i < size; ++i)
        window.values[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size));
    return window;
}

/// For each index of the wide axis, the narrow one that it copies; -1 for a zero.
std::vector<int> sourceIndices(Dimension wide, int narrowSize, int featuresPerBin)
{
    const int groups = wide.growth == Growth::PadEachBin ? wide.size / featuresPerBin : 1;
    // Nothing can shrink, a repeated axis must fit a whole number of times, and a per-bin axis
    // must have the same number of features for every bin.
    if (narrowSize > wide.size || narrowSize % groups != 0 ||
        (wide.growth == Growth::Repeat && wide.size % narrowSize != 0))
        throw std::runtime_error("a size of " + std::to_string(narrowSize) + " cannot become " +
                                 std::to_string(wide.size));

    const int narrowGroup = narrowSize / groups;
    std::vector<int> indices;
    // Growing 4 values to 6 with 3 features per bin makes two groups and gives 0, 1, -1, 2, 3, -1.
    // Repeating 2 values to 4 gives 0, 1, 0, 1.
    for (int group = 0; group < groups; ++group)
        for (int i = 0; i < wide.size / groups; ++i)
            indices.push_back(wide.growth == Growth::Repeat ? i % narrowSize
                              : i < narrowGroup             ? group * narrowGroup + i
                                                            : -1);
    return indices;
}

void widenTensor(const Tensor& narrow, Dimension rows, Dimension columns, int featuresPerBin, Tensor& wide)
{
    const int narrowColumns = narrow.rowLength();
    const auto sourceRows = sourceIndices(rows, narrow.rows(), featuresPerBin);
    const auto sourceColumns = sourceIndices(columns, narrowColumns, featuresPerBin);
    // A channel that is there four times over must count a quarter each time.
    const float share = columns.growth == Growth::Repeat ? static_cast<float>(narrowColumns) / columns.size : 1.0f;

    // The wide tensor is filled row by row, and a zero appears wherever either its row or its
    // column has no source. Repeated rows are copied at full value, since only repeated inputs
    // would be summed more than once.
    auto value = wide.values.begin();
    for (const int row : sourceRows)
        for (const int column : sourceColumns)
            *value++ = row >= 0 && column >= 0 ? share * narrow.values[row * narrowColumns + column] : 0.0f;
}

} // namespace

Checkpoint blankSeparator(const SeparatorConfig& config)
{
    Checkpoint model{{tensorId::window, hannWindow(config.fftSize)}};
    for (const auto& [id, outputs, inputs] : layerShapes(config)) {
        // Entries without inputs are norms and start at a gain of 1; matrices start at zero.
        model[id] = inputs ? Tensor({outputs.size, inputs->size}) : Tensor({outputs.size}, 1.0f);
        model[tensorId::biasOf(id)] = Tensor({outputs.size});
    }
    return model;
}

int fixedSplitStemOf(double hz) noexcept
{
    // The first edge above the frequency wins, so the edges must stay in ascending order. An edge
    // belongs to the stem above it: exactly 130 Hz goes to the toms.
    constexpr std::pair<double, int> upperEdges[] = {
        {130.0, 0}, {400.0, tomsStem}, {3000.0, 1}, {5000.0, rideStem}, {7500.0, crashStem}};
    for (const auto& [edgeHz, stem] : upperEdges)
        if (hz < edgeHz)
            return stem;
    return hatStem;
}

// No matrix but the gain head's gets a weight, so the bin features come from biases alone and the
// split does not depend on the signal.
Checkpoint fixedSplitSeparator()
{
    const auto config = SeparatorConfig::standard();
    Checkpoint model = blankSeparator(config);

    // Every filter is its first tap alone, and every source's gain reads the bin feature of its own number.
    for (int source = 0; source < config.sources; ++source) {
        // The filter values come in pairs, and only the first of a pair is set. With two channels,
        // source 3 and channel 1 land at index 14.
        for (int channel = 0; channel < config.channels; ++channel)
            model[tensorId::biasOf(tensorId::filterHead)].values[2 * (source * config.channels + channel)] = 1.0f;
        model[tensorId::gainHead].at(source, source) = 1.0f;
        // A source is off unless its feature outweighs this. The feature of 60 set below gives a
        // logit of 30, a gain of 1; a feature left at zero gives -30, a gain of nearly nothing.
        model[tensorId::biasOf(tensorId::gainHead)].values[source] = -certainLogit;
    }

    for (int band = 0; band < config.bands; ++band) {
        Tensor& features = model[tensorId::biasOf(tensorId::ofBand(band, BandPiece::Output))];
        for (int i = 0; i < config.bandWidths[band]; ++i) {
            // Positions within a band are turned into bins of the whole spectrum before the
            // conversion to hertz.
            const int stem = fixedSplitStemOf((config.bandStarts[band] + i) * modelRate / config.fftSize);
            features.values[i * config.binFeatures + stemOfSeparatorOutput(stem)] = 2.0f * certainLogit;
        }
    }
    return model;
}

Checkpoint widenSeparator(const Checkpoint& narrow)
{
    const auto config = SeparatorConfig::standard();
    Checkpoint wide = blankSeparator(config);
    std::size_t used = 0;
    // Tensors absent from the narrow checkpoint are passed over, so the blank values stay in
    // place. Vectors take the default single column.
    const auto widen = [&](std::uint32_t id, Dimension rows, Dimension columns = {1}) {
        if (const auto found = narrow.find(id); found != narrow.end()) {
            widenTensor(found->second, rows, columns, config.binFeatures, wide[id]);
            ++used;
        }
    };

    widen(tensorId::window, {config.fftSize});
    for (const auto& [id, outputs, inputs] : layerShapes(config)) {
        widen(id, outputs, inputs.value_or(Dimension{1}));
        widen(tensorId::biasOf(id), outputs);
    }
    // Each id is looked up once, so a lower count means that some tensor matched nothing, such as
    // one of a layer beyond the standard depth. Without this check it would be dropped silently.
    if (used != narrow.size())
        throw std::runtime_error("the checkpoint has tensors that the separator does not");
    return wide;
}

SeparatorConfig smallSeparator()
{
    SeparatorConfig config;
    config.modelWidth = 16;
    config.layers = 2;
    config.heads = 2;
    config.feedForwardFactor = 2;
    config.binFeatures = 4;
    config.attentionFrames = 8;
    config.filterTaps = 2;
    config.sources = separatedCount;
    // The widths add up to 2049, the number of bins in the one-sided spectrum of a 4096-point
    // transform.
    config.setBands(std::array{256, 256, 512, 1025});
    return config;
}

Checkpoint randomSeparator(const SeparatorConfig& config, std::uint32_t seed)
{
    Checkpoint model = blankSeparator(config);
    // `perturb` changes every tensor it finds, so the window is taken out of the map meanwhile and
    // put back untouched.
    auto window = model.extract(tensorId::window);
    perturb(model, seed);
    model.insert(std::move(window));
    return model;
}

// Values are drawn in the checkpoint's iteration order from one generator, so adding or resizing a
// tensor changes the noise of those after it.
void perturb(Checkpoint& checkpoint, std::uint32_t seed)
{
    dsp::Rng random{.state = seed};
    for (auto& [id, tensor] : checkpoint) {
        // Vectors get a fixed reach. For matrices it falls with the root of the row length, which
        // keeps the spread of a row's sum about the same: rows of 225 get 0.1.
        const float reach = tensor.shape.size() == 1 ? 0.2f : 1.5f / std::sqrt(static_cast<float>(tensor.rowLength()));
        // The scaling centres the noise on zero: a draw of 0 becomes -1 and one of 2^31 becomes 0,
        // before the reach is applied.
        for (float& value : tensor.values)
            value += reach * (static_cast<float>(random.next()) * 0x1p-31f - 1.0f);
    }
}

} // namespace bt6::weights
