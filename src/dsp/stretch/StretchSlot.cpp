/*
 * Sizes a voice's stretch buffers from the configuration, then runs the stretchers on them in
 * groups. A voice takes a slot from the pool, calls `start`, fills `inputs`, sets `request` and
 * reads `outputs` after `processGroup`. The first slot's request, speed and buffer sizes steer the
 * whole group, so the slots in it must agree on them.
 */
#include "dsp/stretch/StretchSlot.h"

#include <algorithm>

namespace bt6::dsp {
namespace {

constexpr int minBlockSamples = 256, minIntervalSamples = 64;
/// The speed that the input buffers are sized for.
constexpr int fastestSpeed = 2;
constexpr int spareSamples = 8;

} // namespace

StretchSlot::StretchSlot(const StretchConfig& config)
{
    const auto samplesIn = [&](double seconds, int atLeast) {
        return static_cast<std::size_t>(std::max(atLeast, static_cast<int>(config.sampleRate * seconds)));
    };
    stretch.configureBlocks(samplesIn(config.blockSeconds, minBlockSamples),
                            samplesIn(config.intervalSeconds, minIntervalSamples));

    // Holds the pre-roll and one full block at double speed: with `maxBlockSamples` at 4096, the
    // block alone takes 2 * 4096 = 8192 input samples.
    inputCapacity =
        stretch.inputLatency() + spareSamples + fastestSpeed * (config.maxBlockSamples + stretch.outputLatency());
    for (std::size_t channel = 0; channel < 2; ++channel) {
        inputs[channel].resize(static_cast<std::size_t>(inputCapacity + spareSamples));
        outputs[channel].resize(static_cast<std::size_t>(config.maxBlockSamples + spareSamples));
        scratch[channel].resize(outputs[channel].size());
    }
}

void StretchSlot::start(double pitchRatio, double speed, std::uint32_t seed) noexcept
{
    rate = speed;
    // An empty request asks for no output, so a group led by this slot stays idle until the voice
    // fills it in.
    request = {};
    stretch.reset();
    stretch.setTransposeFactor(static_cast<float>(pitchRatio));
    stretch.seedRandom(seed);
}

int StretchSlot::preRollLength() const noexcept
{
    const float length = static_cast<float>(stretch.outputLatency()) * static_cast<float>(rate) +
                         static_cast<float>(stretch.inputLatency());
    return std::min(inputCapacity, static_cast<int>(length));
}

void StretchSlot::processGroup(std::span<StretchSlot* const> slots) noexcept
{
    if (slots.empty())
        return;
    slots = slots.first(std::min(slots.size(), SpectralStretch::maxGroupSize));
    const StretchSlot& first = *slots.front();

    std::array<SpectralStretch::Member, SpectralStretch::maxGroupSize> members;
    // Both uses below fill the same `members`, so a span from one call is overwritten by the next.
    const auto groupFrom = [&](int inputStart) {
        std::ranges::transform(slots, members.begin(), [inputStart](StretchSlot* slot) {
            return SpectralStretch::Member{&slot->stretch,
                                           {slot->inputs[0].data() + inputStart, slot->inputs[1].data() + inputStart},
                                           {slot->outputs[0].data(), slot->outputs[1].data()}};
        });
        return std::span(members).first(slots.size());
    };

    // The flag is only read here. Left set, it makes the next block seek again.
    if (first.request.seekPending)
        SpectralStretch::outputSeekGroup(groupFrom(0), first.preRollLength());

    const auto inputLength = static_cast<int>(first.inputs[0].size());
    // The start is clamped first because the count may only run from there to the end: of 100
    // samples, a start of 90 and a count of 20 leave 10.
    const int inputStart = std::clamp(first.request.inputStart, 0, inputLength);
    const int inputCount = std::clamp(first.request.inputCount, 0, inputLength - inputStart);
    const int outputCount = std::min(first.request.outputCount, static_cast<int>(first.outputs[0].size()));
    if (outputCount > 0)
        SpectralStretch::processGroup(groupFrom(inputStart), inputCount, outputCount);
}

void StretchSlotPool::rebuild(std::size_t count, const StretchConfig& config)
{
    freeSlots.clear();
    slots.clear();
    // `freeSlots` points into `slots`, so a reallocation while filling would leave its pointers
    // dangling.
    slots.reserve(count);
    while (slots.size() < count)
        freeSlots.push_back(&slots.emplace_back(config));
}

StretchSlot* StretchSlotPool::take() noexcept
{
    if (freeSlots.empty())
        return nullptr;
    StretchSlot* slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
}

} // namespace bt6::dsp
