/*
 * Carries audio between the host's buffers and the worker's rings, converting the rate when the
 * host does not run at the model's rate. `prepare` sizes the buffers and raises the resampler
 * generation; `push`, `read` and `discard` first compare that generation with the last one applied
 * and restart the converters if it moved. On the way in, samples are filtered, wait in `filtered`,
 * and are converted into the input ring. On the way out, stem frames are peeked from the rings,
 * converted, and only the frames actually used are consumed.
 */
#include "models/stemworker/HostPort.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

/// A converter may take up to this many frames more than the ratio of the rates suggests.
constexpr int guardFrames = 2;
constexpr int bufferSlack = 16;

} // namespace

// Lays the channels end to end in one zeroed buffer. The pointers are rebuilt after `assign`,
// which may move the storage.
void HostPort::Channels::resize(int channels, int frames)
{
    length = frames;
    samples.assign(static_cast<std::size_t>(channels) * frames, 0.0f);
    pointers.clear();
    for (int channel = 0; channel < channels; ++channel)
        pointers.push_back(&samples[static_cast<std::size_t>(channel) * frames]);
}

void HostPort::prepare(double hostRate, int hostBlock)
{
    maxBlock = std::max(hostBlock, 1);
    const int modelFrames = framesAtModelRate(maxBlock, hostRate) + bufferSlack;
    // Up to two output frames' worth of input may be left waiting.
    const int waitingSamples = bufferSlack + 2 * static_cast<int>(std::ceil(hostRate / modelRate));

    for (FirFilter& filter : antiAlias)
        filter.prepare(designAntiAliasFilter(hostRate), maxBlock);
    // Room for a full block on top of the leftovers. At 96 kHz the ratio is about 2.18, rounded up
    // to 3, so 16 + 2 * 3 = 22 extra samples are kept.
    filtered.resize(2, maxBlock + waitingSamples);
    converted.resize(2, modelFrames);
    // `discard` reads up to `historyFrames` into this buffer, so it must hold that many even when
    // the host's block is small.
    stemFrames.resize(2 * separatedCount, std::max(modelFrames, StemResampler::historyFrames));
    stemSamples.resize(2 * separatedCount, maxBlock);
    // The converters are not reset here; the next `push`, `read` or `discard` sees the new number
    // and does it.
    ++link.resamplerGeneration;
}

double HostPort::conversionDelay(double hostRate) const noexcept
{
    // The input converter's delay is already in host samples, while the output converter's is in
    // model frames and is scaled by the ratio. At 88.2 kHz that makes 1 + 2 = 3 times
    // `delayFrames`, plus the filter's delay.
    return antiAlias[0].delay() + StemResampler::delayFrames * (1.0 + hostRate / modelRate);
}

void HostPort::followResamplerGeneration() noexcept
{
    // Read once, so that a raise arriving after this line still differs from `appliedGeneration`
    // and is acted on at the next call.
    const int generation = link.resamplerGeneration;
    if (generation == appliedGeneration)
        return;
    appliedGeneration = generation;
    restart();
}

void HostPort::restart() noexcept
{
    inputResampler.reset();
    outputResampler.reset();
    for (FirFilter& filter : antiAlias)
        filter.reset();
    pending = 0;
}

bool HostPort::push(const float* left, const float* right, int count) noexcept
{
    followResamplerGeneration();
    if (needsResampling(link.hostRate))
        return pushResampled(left, right, count);
    if (count > link.input.room())
        return false;
    link.input.write(left, right, 1, count);
    return true;
}

bool HostPort::pushResampled(const float* left, const float* right, int count) noexcept
{
    const double step = link.hostRate / modelRate;
    // All refusals come before the filters run, so a rejected block leaves their state and
    // `pending` untouched.
    if (count > maxBlock || pending + count > filtered.frames() ||
        framesAtModelRate(pending + count, link.hostRate) + guardFrames > link.input.room())
        return false;

    antiAlias[0].process(left, filtered[0] + pending, count);
    // A mono input runs through the second filter as well, which keeps both channels' filter
    // states in use.
    antiAlias[1].process(right != nullptr ? right : left, filtered[1] + pending, count);
    pending += count;

    // The guard frames are held back for the converter. At 88.2 kHz `step` is 2, so 512 waiting
    // samples give (512 - 2) / 2 = 255 frames.
    const int frames = std::min(static_cast<int>(std::max(pending - guardFrames, 0) / step), converted.frames());
    const int consumed = inputResampler.processAll(step, filtered.all(), converted.all(), frames);
    link.input.write(converted[0], converted[1], 1, frames);

    // Moves the samples not yet consumed to the front, where the next block is appended to them.
    for (const int channel : {0, 1})
        std::shift_left(filtered[channel], filtered[channel] + pending, consumed);
    pending -= consumed;
    return true;
}

// The emptiest ring decides. At 88.2 kHz, 1002 frames in it give (1002 - 2) * 2 = 2000 host
// samples; fewer than two frames give 0.
int HostPort::available() const noexcept
{
    int frames = link.stems.front().used();
    for (const StemRing& ring : link.stems)
        frames = std::min(frames, ring.used());

    const double hostRate = link.hostRate;
    if (!needsResampling(hostRate))
        return frames;
    return static_cast<int>(std::max(frames - guardFrames, 0) * hostRate / modelRate);
}

int HostPort::read(int firstStem, std::span<const StemTarget> targets, int count) noexcept
{
    followResamplerGeneration();
    const bool resampling = needsResampling(link.hostRate);
    const int framesNeeded = resampling ? framesAtModelRate(count, link.hostRate) + guardFrames : count;
    if (resampling && (count <= 0 || count > maxBlock || framesNeeded > stemFrames.frames()))
        return 0;

    // Counts stems in order and stops at the first that is short, so later targets stay unwritten
    // even if their rings are full. `firstStem` plus the number of targets must not exceed
    // `separatedCount`.
    int ready = 0;
    while (ready < std::ssize(targets) && link.stems[firstStem + ready].used() >= framesNeeded)
        ++ready;

    if (resampling) {
        readResampled(firstStem, targets.first(ready), count, framesNeeded);
    } else {
        for (int i = 0; i < ready; ++i) {
            link.stems[firstStem + i].peek(targets[i].left, targets[i].right, 1, count);
            link.stems[firstStem + i].consume(count);
        }
    }
    return ready;
}

bool HostPort::discard(int count) noexcept
{
    followResamplerGeneration();
    const int framesNeeded =
        needsResampling(link.hostRate) ? framesAtModelRate(count, link.hostRate) + guardFrames : count;
    // `skipAll` moves all the pairs together, so they must be in step. Everything is checked
    // before any ring is touched, which makes a refusal free of side effects.
    const bool held = std::ranges::all_of(link.stems, [&](const StemRing& ring) { return ring.used() >= framesNeeded; });
    if (count <= 0 || !held || (needsResampling(link.hostRate) && !outputResampler.pairsInStep()))
        return false;
    if (!needsResampling(link.hostRate)) {
        for (StemRing& ring : link.stems)
            ring.consume(count);
        return true;
    }

    // Only the newest input frames that the converter looks back on need be read.
    const int consumed = outputResampler.skipAll(modelRate / link.hostRate, count);
    // Older frames are dropped unread; the last `kept` ones are copied out and given to the
    // converter as its look-back.
    const int kept = std::min(consumed, StemResampler::historyFrames);
    for (int stem = 0; stem < separatedCount; ++stem) {
        StemRing& ring = link.stems[stem];
        ring.consume(consumed - kept);
        ring.peek(stemFrames[2 * stem], stemFrames[2 * stem + 1], 1, kept);
        ring.consume(kept);
    }
    outputResampler.remember(stemFrames.all(), kept);
    return true;
}

void HostPort::readResampled(int firstStem, std::span<const StemTarget> targets, int count, int framesNeeded) noexcept
{
    const double step = modelRate / link.hostRate;
    const int endStem = firstStem + static_cast<int>(targets.size());
    for (int stem = firstStem; stem < endStem; ++stem)
        link.stems[stem].peek(stemFrames[2 * stem], stemFrames[2 * stem + 1], 1, framesNeeded);

    // The joint conversion needs every stem and equal positions. Otherwise each pair advances by
    // itself, which can leave the pairs out of step for later calls.
    if (targets.size() == separatedCount && outputResampler.pairsInStep()) {
        const int consumed = outputResampler.processAll(step, stemFrames.all(), stemSamples.all(), count);
        for (StemRing& ring : link.stems)
            ring.consume(consumed);
    } else {
        // Consumes what the converter used rather than `framesNeeded`, so the unused guard frames
        // remain for the next read.
        for (int stem = firstStem; stem < endStem; ++stem)
            link.stems[stem].consume(
                outputResampler.processPair(stem, step, stemFrames.all(), stemSamples.all(), count));
    }

    for (int channel = 2 * firstStem; const StemTarget& target : targets) {
        std::copy_n(stemSamples[channel], count, target.left);
        if (target.right != nullptr)
            std::copy_n(stemSamples[channel + 1], count, target.right);
        channel += 2;
    }
}

} // namespace bt6::kitsense
