#include "models/onset/OnsetNetRunner.h"

#include "models/ModelError.h"
#include "models/kernels/Activations.h"

#include <numeric>

namespace bt6::kitsense {

namespace {

using onsetTensor::Gru;
using onsetTensor::Head;

constexpr int ringSize = 8192;
constexpr int halfFrame = MelFrontEnd::frameSize / 2;
/// A longer piece would overwrite samples that a frame still needs.
constexpr int longestPiece = ringSize - MelFrontEnd::frameSize;
constexpr int leastFramesBetweenHits = 2;
constexpr std::int64_t longAgo = -1000;
/// A peak of one cymbal stem this soon after the other's hit belongs to the same stroke.
constexpr std::int64_t sameCymbalStrokeFrames = 1;
/// The mix comes first, then the stems in their order.
constexpr int firstStemPlane = 1;
/// A kick whose stem holds this much less of its frame than the toms' stem, 9 dB, is a tom's low end. A kick struck
/// under a tom keeps more than that in its own stem.
constexpr float tomOverKickEnergy = 8.0f;

std::int64_t checkedLatency(const OnsetLayout& layout)
{
    require(layout.streaming, ModelError::RunnerNeedsStreaming);
    require(layout.inputBins == melBandCount, ModelError::OnsetSizeOutOfRange);
    const int lookaheadFrames = std::accumulate(layout.convLookahead.begin(), layout.convLookahead.end(), 0);
    const int latency = (lookaheadFrames + 1) * frameHop + halfFrame;
    require(latency <= OnsetNetRunner::latencyBudget, ModelError::RunnerTooSlow);
    return latency;
}

} // namespace

OnsetNetRunner::OnsetNetRunner(const OnsetNet& network, const StemValues& stemThresholds)
    : net(&network), latency(checkedLatency(network.layout())), thresholds(stemThresholds),
      projection(network, onsetTensor::projection), onsetHead(network, onsetTensor::head(Head::Onset)),
      velocityHead(network, onsetTensor::head(Head::Velocity)), hatHead(network, onsetTensor::head(Head::Hat)),
      offsetHead(network, onsetTensor::head(Head::Offset)), projected(network.layout().projWidth),
      gateInput(3 * network.layout().hiddenWidth), gateHidden(gateInput)
{
    const OnsetLayout& layout = network.layout();
    rings.fill(std::vector<float>(ringSize));
    lastHitFrame.fill(longAgo);

    for (int layer = 0, bins = melBandCount; layer < std::ssize(layout.convChannels); ++layer) {
        convLayers.emplace_back(network, layer, bins);
        bins = OnsetLayout::binsAfterConv(bins);
    }
    for (int layer = 0; layer < layout.gruLayers; ++layer) {
        const auto id = [=](Gru tensor) { return onsetTensor::gru(layer, tensor); };
        recurrentLayers.push_back({OnsetDense(network, id(Gru::InputWeights), id(Gru::InputBias)),
                                   OnsetDense(network, id(Gru::HiddenWeights), id(Gru::HiddenBias)),
                                   std::vector<float>(layout.hiddenWidth)});
    }
}

void OnsetNetRunner::prime() noexcept
{
    static constexpr std::array<float, frameHop> silence{};
    std::array<const float*, planeCount> planes;
    planes.fill(silence.data());
    for (int hop = 0; hop < primingFrames; ++hop)
        push(planes.data(), frameHop);
    clearHits();
}

void OnsetNetRunner::clearHits() noexcept
{
    found.clear();
    overflowed = false;
}

void OnsetNetRunner::push(const float* const planes[planeCount], int count, FrameListener* listener) noexcept
{
    for (int done = 0; done < count;) {
        const auto at = static_cast<int>(samplesPushed % ringSize);
        const int piece = std::min({count - done, ringSize - at, longestPiece});
        for (int plane = 0; plane < planeCount; ++plane)
            std::copy_n(planes[plane] + done, piece, &rings[plane][at]);
        done += piece;
        samplesPushed += piece;

        for (; samplesPushed >= nextHop * frameHop + halfFrame; ++nextHop)
            runHop(listener);
    }
}

void OnsetNetRunner::analyseHop() noexcept
{
    const std::int64_t start = nextHop * frameHop - halfFrame;
    for (int plane = 0; plane < planeCount; ++plane) {
        // Before its start the stream is its own reflection.
        for (int i = 0; i < MelFrontEnd::frameSize; ++i)
            frame[i] = rings[plane][static_cast<std::size_t>(std::abs(start + i)) % ringSize];
        if (const int stem = plane - firstStemPlane; stem >= 0 && stem < stemCount)
            stemEnergies[static_cast<std::size_t>(nextHop) % stemEnergies.size()][stem] =
                std::inner_product(frame.begin(), frame.end(), frame.begin(), 0.0f);

        const std::span logMel(&features[plane * melBandCount], melBandCount);
        frontEnd.analyse(frame.data(), logMel.data());
        for (float& value : logMel)
            value = (value - net->planeMean(plane)) / net->planeScale(plane);
    }
}

void OnsetNetRunner::runHop(FrameListener* listener) noexcept
{
    analyseHop();
    std::span<const float> values = features;
    for (OnsetConv& layer : convLayers) {
        values = layer.push(values);
        if (values.empty())
            return;
    }

    const OnsetFrame current = runRecurrent(values);
    if (listener != nullptr)
        listener->onFrame(current);
    pickPeaks(current);
}

OnsetFrame OnsetNetRunner::runRecurrent(std::span<const float> convOutput) noexcept
{
    projection.apply(convOutput.data(), projected.data());
    for (float& value : projected)
        value = std::max(0.0f, value);

    const float* state = projected.data();
    for (RecurrentLayer& layer : recurrentLayers) {
        layer.fromInput.apply(state, gateInput.data());
        layer.fromHidden.apply(layer.hidden.data(), gateHidden.data());
        stepGru(gateInput.data(), gateHidden.data(), layer.hidden.data(), net->layout().hiddenWidth);
        state = layer.hidden.data();
    }

    OnsetFrame result{.index = framesRun++};
    onsetHead.apply(state, result.probabilities.data());
    std::ranges::transform(result.probabilities, result.probabilities.begin(), sigmoid);
    velocityHead.apply(state, result.velocities.data());
    offsetHead.apply(state, result.offsets.data());
    hatHead.apply(state, &result.hatValue);
    return result;
}

/// The previous frame is a hit when it tops both its neighbours; of a plateau, the first frame is.
void OnsetNetRunner::pickPeaks(const OnsetFrame& current) noexcept
{
    std::array<bool, stemCount> peaks{};
    for (int stem = 0; stem < stemCount; ++stem) {
        const float peak = previous.probabilities[stem];
        peaks[stem] = peak >= thresholds[stem] && peak > beforePrevious[stem] && peak >= current.probabilities[stem] &&
                      previous.index - lastHitFrame[stem] >= leastFramesBetweenHits;
    }
    keepOneCymbal(peaks);
    peaks[kickStem] = peaks[kickStem] && !kickIsTomsLowEnd(peaks[tomsStem], current);

    for (int stem = 0; stem < stemCount; ++stem)
        if (peaks[stem]) {
            lastHitFrame[stem] = previous.index;
            overflowed |= !found.push({stem, previous.hitSample(stem), previous.probabilities[stem],
                                       previous.hitVelocity(stem), stem == hatStem ? previous.hatValue : 0.0f});
        }
    beforePrevious = previous.probabilities;
    previous = current;
}

/// A floor tom's low end lifts the kick's stem, and the network may hear it as a kick too. Where a tom's hit lies
/// within a frame of the kick's and the toms' stem holds far more of the kick's frame than the kick's stem, the stroke
/// is the tom's alone.
bool OnsetNetRunner::kickIsTomsLowEnd(bool tomPeak, const OnsetFrame& current) const noexcept
{
    const float tomNext = current.probabilities[tomsStem];
    const bool tomStroke = tomPeak || previous.index - lastHitFrame[tomsStem] <= 1 ||
                           (tomNext >= thresholds[tomsStem] && tomNext > previous.probabilities[tomsStem]);
    const StemValues& energy = stemEnergies[static_cast<std::size_t>(previous.index) % stemEnergies.size()];
    return tomStroke && energy[tomsStem] > tomOverKickEnergy * energy[kickStem];
}

/// One cymbal stroke often lifts both cymbal stems. Of two peaks in one frame the crash is the stroke, since a crash
/// lifts the ride's stem more often than a ride the crash's; a peak just after the other cymbal's hit is that hit
/// again.
void OnsetNetRunner::keepOneCymbal(std::array<bool, stemCount>& peaks) const noexcept
{
    const auto followsHitOf = [this](int other) {
        return previous.index - lastHitFrame[other] <= sameCymbalStrokeFrames;
    };
    peaks[crashStem] = peaks[crashStem] && !followsHitOf(rideStem);
    peaks[rideStem] = peaks[rideStem] && !peaks[crashStem] && !followsHitOf(crashStem);
}

} // namespace bt6::kitsense
