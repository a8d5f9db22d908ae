/*
 * Finds the hits of one drum class in a lane's audio. `pushBlock` mixes a block to mono, converts
 * it to 44.1 kHz and feeds it to the frame network, which hands each judged frame to `pickPeak`;
 * that puts local maxima that reach the class's threshold into a fixed list. The owner reads
 * `hits` and removes them with `takeHits`. Blocks are ignored unless `prepare` was given a
 * network.
 */
#include "models/lanemodel/LaneModelRunner.h"

#include "models/MonoMix.h"
#include "models/lanemodel/FrameStream.h"
#include "models/lanemodel/ToRate44k.h"

#include <utility>

namespace bt6::kitsense {

namespace {

constexpr ClassValues laneThresholds{0.9f, 0.9f, 0.78f, 0.92f, 0.96f};

} // namespace

struct LaneModelRunner::Stream {
    Stream(const FrameNetwork& network, double sampleRate, int blockSize)
        : primed(network), live(primed), resampler(sampleRate, blockSize, 1), mono(std::max(blockSize, 1))
    {}

    // Settled once at construction; `reset` copies it into `live`, which needs no allocation and
    // no second priming. It must be declared before `live`, which is initialised from it.
    const FrameStream primed;
    FrameStream live;
    ToRate44k resampler;
    std::vector<float> mono;
    std::optional<std::int64_t> firstBlockPosition;

    std::optional<std::array<float, 3>> recent; ///< The last three probabilities, oldest first.
    bool inPeak = false;
};

LaneModelRunner::LaneModelRunner() = default;
LaneModelRunner::LaneModelRunner(LaneModelRunner&&) noexcept = default;
LaneModelRunner& LaneModelRunner::operator=(LaneModelRunner&&) noexcept = default;
LaneModelRunner::~LaneModelRunner() = default;

void LaneModelRunner::prepare(double sampleRate, int blockSize)
{
    const ModelProvider provider = ModelProviderHook;
    const FrameNetwork* network = provider != nullptr ? provider(*this, sampleRate, blockSize) : nullptr;
    stream = network != nullptr ? std::make_unique<Stream>(*network, sampleRate, blockSize) : nullptr;
    reset();
}

void LaneModelRunner::setLaneClass(int index) noexcept
{
    // The three stored probabilities must belong to one class. The network's own state is kept,
    // since its frames cover all classes.
    if (std::exchange(classIndex, index) != index && stream) {
        stream->recent.reset();
        stream->inPeak = false;
    }
}

void LaneModelRunner::reset() noexcept
{
    hitCount = 0;
    lastPosition = -1;
    if (!stream)
        return;
    stream->live = stream->primed;
    stream->resampler.reset();
    stream->firstBlockPosition.reset();
    stream->recent.reset();
    stream->inPeak = false;
}

void LaneModelRunner::pushBlock(const float* left, const float* right, int n, std::int64_t blockPosition) noexcept
{
    if (!stream || classIndex < 0 || classIndex >= classCount || n <= 0 || n > std::ssize(stream->mono))
        return;
    // Hit positions count samples from this block on, so blocks must follow without gaps until the
    // next `reset`.
    if (!stream->firstBlockPosition)
        stream->firstBlockPosition = blockPosition;

    const float* mono = mixToMono(left, right, n, stream->mono.data());
    const int count = stream->resampler.process(&mono, n);
    stream->live.push(stream->resampler.outputs()[0], count,
                      [this](std::int64_t frame, const ClassValues& values) { pickPeak(frame, values[classIndex]); });
    lastPosition = blockPosition;
}

/// Judges the frame before this one. A plateau gives one hit, on its first frame.
void LaneModelRunner::pickPeak(std::int64_t frame, float probability) noexcept
{
    if (!stream->recent) {
        stream->recent = {probability, probability, probability};
        return;
    }

    const auto [oldest, older, candidate] = *stream->recent;
    const float threshold = laneThresholds[classIndex];
    // Kick probabilities 0.1, 0.5, 0.8, 0.8, 0.3 give one hit, for frame 2: it is found when frame
    // 3 arrives, and frame 3 itself is then still `inPeak`.
    const bool peak = candidate >= std::max({threshold, oldest, older, probability});
    if (peak && !stream->inPeak) {
        const auto position = *stream->firstBlockPosition + stream->resampler.hostSampleOf((frame - 1) * frameHop);
        if (hitCount < maxHits)
            hitList[hitCount++] = {position, candidate, threshold};
        else
            ++overflowCount;
    }
    stream->inPeak = peak;
    stream->recent = {older, candidate, probability};
}

void LaneModelRunner::takeHits(int count) noexcept
{
    count = std::clamp(count, 0, hitCount);
    // Taking all hits shifts nothing; the lower count alone empties the list.
    std::shift_left(hitList.begin(), hitList.begin() + hitCount, count);
    hitCount -= count;
}

} // namespace bt6::kitsense
