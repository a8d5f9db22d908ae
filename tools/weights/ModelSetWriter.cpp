/*
 * Flattens a drafted model set into one little-endian byte section, and joins such a section with
 * an onset section into a payload. `modelSetSection` writes the identifying words first, then the
 * network through `putNetwork`, then tree ensembles through `putEnsemble`. Each helper appends to
 * the same buffer and no offsets are stored, so the order of the calls is the format: moving one
 * write shifts what follows it.
 */
#include "weights/ModelSetWriter.h"

#include "models/ModelFormat.h"

namespace bt6::weights {

namespace {

using namespace kitsense;

// The default type is what lets callers pass a braced list, from which a template argument cannot
// be deduced.
template <class List = std::initializer_list<int>>
void putInts(fmt::Bytes& out, const List& values)
{
    for (const int value : values)
        fmt::putI32LE(out, value);
}

void putNetwork(fmt::Bytes& out, const FrameNetwork& net)
{
    putInts(out, {net.frameSpan, net.frameBase, net.denseWidth, net.gruWidth, net.outputCount, net.bandCount,
                  net.fftSize, net.hopSize, static_cast<int>(net.layers.size())});
    putInts(out, net.classOutput);
    for (const FrameConvLayer& layer : net.layers)
        putInts(out,
                {layer.inChannels, layer.outChannels, layer.inLength, layer.outLength, layer.stride, layer.frameAdd});
    putInts(out, net.bandStarts);
    putInts(out, net.bandWidths);

    // Weights take a second pass over the layers, so the shape records of all layers stand
    // together ahead of the first float.
    for (const FrameConvLayer& layer : net.layers) {
        putFloats(out, layer.matrix.weights);
        putFloats(out, layer.matrix.bias);
    }
    // Here both recurrent weight matrices precede both recurrent biases, unlike the convolutions,
    // where each bias follows its own weights.
    for (const auto* block :
         {&net.bandMean, &net.bandScale, &net.window, &net.bandWeights, &net.dense.weights, &net.dense.bias,
          &net.recurrentInput.weights, &net.recurrentHidden.weights, &net.recurrentInput.bias,
          &net.recurrentHidden.bias, &net.output.weights, &net.output.bias})
        putFloats(out, *block);
}

void putEnsemble(fmt::Bytes& out, const dsp::TreeEnsemble& ensemble, float passThreshold)
{
    fmt::putF64LE(out, ensemble.base);
    fmt::putF32LE(out, passThreshold);
    fmt::putI32LE(out, static_cast<int>(ensemble.trees.size()));
    for (const auto& tree : ensemble.trees) {
        fmt::putI32LE(out, static_cast<int>(tree.size()));
        for (const auto& node : tree) {
            fmt::putF64LE(out, node.threshold);
            fmt::putF64LE(out, node.value);
            // Node links are 16-bit indices, which limits a tree to 32768 addressable nodes.
            for (const std::int16_t index : {node.feature, node.left, node.right})
                fmt::putLE<std::int16_t>(out, index);
            fmt::putU8(out, node.isLeaf);
            fmt::putU8(out, node.missingGoesLeft);
        }
    }
}

} // namespace

fmt::Bytes modelSetSection(const ModelSetDraft& draft)
{
    namespace layout = format::modelSet;
    // The presence of articulation models decides both the version word and whether the auxiliary
    // block follows, so the two cannot disagree.
    const bool withAux = !draft.articulationModels.empty();

    fmt::Bytes out;
    fmt::putU32LE(out, layout::magic);
    fmt::putU32LE(out, withAux ? layout::versionWithAux : layout::plainVersion);
    fmt::putText(out, layout::networkIdentifier);
    putNetwork(out, draft.network);

    fmt::putU32LE(out, layout::ensembleFormat);
    for (const auto* judges : {&draft.peakJudges, &draft.candidateJudges})
        for (int drumClass = 0; drumClass < classCount; ++drumClass)
            putEnsemble(out, judges->ensembles[drumClass], judges->passThresholds[drumClass]);

    if (withAux) {
        fmt::putU32LE(out, layout::ensembleFormat);
        putInts(out, layout::auxFeatureCounts);
    }
    // `putEnsemble` has a threshold slot to fill for every ensemble, so the value trees carry
    // their model's gate threshold too.
    for (const dsp::ArticulationModel& model : draft.articulationModels) {
        putEnsemble(out, model.gate, model.gateThreshold);
        putEnsemble(out, model.value, model.gateThreshold);
    }
    return out;
}

fmt::Bytes kitSensePayload(fmt::ByteSpan onsetSection, fmt::ByteSpan modelSetSection)
{
    fmt::Bytes out;
    fmt::putU32LE(out, format::payload::magic);
    fmt::putU32LE(out, format::payload::version);
    // Both sizes come before either section, so the header is 24 bytes long: an onset section of
    // 1000 bytes starts at 24 and the model set at 1024.
    fmt::putU64LE(out, onsetSection.size());
    fmt::putU64LE(out, modelSetSection.size());
    fmt::putBytes(out, onsetSection);
    fmt::putBytes(out, modelSetSection);
    return out;
}

} // namespace bt6::weights
