/*
 * Turns a whole track into six stems, the kit model's hits and an analysis of each lane.
 * `separate` waits for the worker's reset, then streams the track through it in blocks, keeping
 * the input ahead of the output and cutting the worker's latency off the front. Each block of
 * stems goes into `stems` and, with a kit model, through `listen` into `seeds`. `analyseStems`
 * uses up both, so it comes second and runs once. A cancelled job ends the streaming early without
 * recording a failure.
 */
#include "processor/standalone/StemPass.h"

#include "core/Utf8.h"
#include "models/modelset/KitModelSet.h"
#include "processor/standalone/FileLoader.h"

namespace bt6 {
namespace {

// Six lanes of two float channels make 48 bytes a frame, so a minute at 48 kHz takes about 131 MB.
// The 64-bit type keeps the product with an `int` length from overflowing.
constexpr std::int64_t stemBytesPerFrame = core::laneCount * 2 * sizeof(float);
constexpr int leadFrames = 16384; ///< by which the worker's input may run ahead of its output
// Together these give the worker about ten seconds for one block.
constexpr int attemptMs = 200, mostAttempts = 50;
constexpr double listeningTailSeconds = 0.4;

} // namespace

bool StemPass::fail(KitProblem problem, const juce::String& detail)
{
    // Cancelling makes the waits below fail as well; this check keeps that from being recorded as
    // a problem.
    if (!job.cancel)
        result.failure = {problem, detail};
    return false;
}

bool StemPass::separate(kitsense::Rsc6& worker)
{
    if (const auto bytes = length * stemBytesPerFrame; bytes > audioLimitMegabytes << 20)
        return fail(KitProblem::TooLong, "the six stems would need " + juce::String(bytes >> 20) +
                                             " MB; the limit is " + juce::String(audioLimitMegabytes) + " MB");
    if (!awaitReset(worker))
        return fail(KitProblem::StoppedPartWay, "the stream never finished its reset");

    // Read once the reset is over. It serves as a frame count from here on, so a negative value
    // becomes zero.
    latency = std::max(worker.latencySamples(), 0);
    mixBlock.resize(setup.blockSize);
    aheadBlock.resize(setup.blockSize);
    separatorInput.prepare(setup.sampleRate, setup.blockSize);
    modelInput.prepare(setup.sampleRate, setup.blockSize);
    for (auto& block : stemBlocks)
        block.resize(setup.blockSize);
    for (auto& stem : stems)
        stem.resize(length);

    primeKitSense();
    return stream(worker) && finishListening();
}

bool StemPass::awaitReset(const kitsense::Rsc6& worker)
{
    // At most 2000 polls of 5 ms, about ten seconds. The state is read again after the loop, which
    // also ends on a time-out or a cancel.
    constexpr int pollMs = 5, mostPolls = 2000;
    for (int poll = 0; poll < mostPolls && worker.isResyncing() && !job.cancel; ++poll)
        juce::Thread::sleep(pollMs);
    return !worker.isResyncing() && !job.cancel;
}

/// Silent outside the track. A mono track fills both channels.
engine::ConstStereoSpan StemPass::trackAt(std::int64_t position, int frames, engine::StereoBuffer& scratch) const
{
    const auto block = scratch.first(frames);
    block.clear();
    // At or past the end of the track `count` is zero or negative and the block stays silent; a
    // block across the end is filled in part. Callers pass positions from 0 up.
    if (const auto count = std::min<std::int64_t>(frames, length - position); count > 0) {
        const auto& audio = *setup.audio;
        std::copy_n(audio.getReadPointer(0) + position, count, block.left.begin());
        std::copy_n(audio.getReadPointer(audio.getNumChannels() - 1) + position, count, block.right.begin());
    }
    return block;
}

// In playback the model hears the input as much earlier as the stems are late, and it is to judge the same here.
void StemPass::primeKitSense()
{
    if (!setup.kitSense)
        return;
    // Feeds track frames 0 to `latency` - 1, so that the `ahead` blocks of `takeStems`, which
    // start at `written + latency`, follow without a gap. A latency of 1000 in blocks of 512 is
    // fed as 512 and 488.
    setup.kitSense->setPreRoll(latency);
    for (int start = 0; start < latency; start += setup.blockSize) {
        const auto block = trackAt(start, std::min(setup.blockSize, latency - start), aheadBlock);
        setup.kitSense->feedSide(block.left.data(), block.right.data(), block.frames());
    }
}

bool StemPass::retry(const kitsense::Rsc6& worker, const std::function<bool()>& attempt)
{
    // A worker that stops or starts to resync ends the wait at once, not after all the attempts.
    for (int count = 0; count < mostAttempts && !job.cancel && worker.isRunning() && !worker.isResyncing(); ++count)
        if (attempt())
            return true;
    return fail(KitProblem::StoppedPartWay, core::utf8(worker.statusText()));
}

bool StemPass::stream(kitsense::Rsc6& worker)
{
    std::array<kitsense::StemTarget, kitsense::separatedCount> targets;
    std::ranges::transform(stemBlocks, targets.begin(), [this](engine::StereoBuffer& buffer) {
        const auto block = buffer.first(setup.blockSize);
        return kitsense::StemTarget{block.left.data(), block.right.data()};
    });

    // The output begins with `latency` frames of pre-roll, so it must run that much past the track
    // to yield its end. The input goes on for `leadFrames` more, as silence, so that its lead
    // holds up to the last read.
    const int readTotal = length + latency, pushTotal = readTotal + leadFrames;
    int pushed = 0, dropped = 0;
    for (int read = 0; read < readTotal;) {
        // With blocks of 512 this pushes 33 blocks (16896 frames) before the first read, then one
        // block for each read until the input ends.
        while (pushed < pushTotal && pushed - read < setup.blockSize + leadFrames) {
            const auto block =
                separatorInput.process(trackAt(pushed, std::min(setup.blockSize, pushTotal - pushed), mixBlock));
            if (!retry(worker, [&] {
                    return worker.pushInputWaiting(block.left.data(), block.right.data(), block.frames(), attemptMs);
                }))
                return false;
            pushed += block.frames();
        }

        const int wanted = std::min(setup.blockSize, readTotal - read);
        if (!retry(worker, [&] { return worker.waitForOutput(wanted, attemptMs); }))
            return false;
        if (worker.readAllStems(targets, wanted) != kitsense::separatedCount)
            return fail(KitProblem::StoppedPartWay, core::utf8(worker.statusText()));

        // Pre-roll may end inside a block: with a latency of 300 and blocks of 512, the first read
        // skips 300 frames and keeps 212. The cap at `length - written` keeps a pre-roll count
        // that is too small from writing past the stems.
        const int preRoll = worker.takePreRoll(wanted);
        takeStems(preRoll, std::min(wanted - preRoll, length - written));
        dropped += preRoll;
        read += wanted;
        job.progress = static_cast<double>(read) / readTotal;
    }

    // A pre-roll count that is off would shift the stems against the track, so the pass fails even
    // if the stems are full.
    return (dropped == latency && written == length) ||
           fail(KitProblem::StoppedPartWay, "the stream's own pre-roll count (" + juce::String(dropped) +
                                                ") did not match its stated latency (" + juce::String(latency) + ")");
}

void StemPass::takeStems(int skipped, int frames)
{
    if (frames <= 0)
        return;
    for (int lane = 0; lane < core::laneCount; ++lane)
        stems[lane]
            .first(length)
            .slice(written, frames)
            .copyFrom(stemBlocks[lane].first(setup.blockSize).slice(skipped, frames));
    // The two views are in use at once and so need separate scratch buffers. `written` is the
    // track position of these frames and moves on only afterwards.
    if (setup.kitSense)
        listen(written, modelInput.process(trackAt(written, frames, mixBlock)),
               trackAt(written + latency, frames, aheadBlock), skipped);
    written += frames;
}

/// The stems are those of `stemBlocks` from `offset` on.
void StemPass::listen(std::int64_t position, engine::ConstStereoSpan mix, engine::ConstStereoSpan ahead, int offset)
{
    std::array<const float*, kitsense::separatedCount> left, right;
    for (std::size_t stem = 0; stem < stemBlocks.size(); ++stem) {
        const auto block = stemBlocks[stem].first(setup.blockSize);
        left[stem] = block.left.data() + offset;
        right[stem] = block.right.data() + offset;
    }

    auto& model = *setup.kitSense;
    model.processBlock(mix.left.data(), mix.right.data(), left.data(), right.data(), mix.frames(), position,
                       ahead.left.data(), ahead.right.data());
    // Events are taken up to the end of this block; those placed outside the track, as in the
    // silent tail, are dropped.
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& event : model.takeEvents(lane, position + mix.frames()))
            if (event.position >= 0 && event.position < length)
                seeds[lane].push_back({event.position, event.probability, event.threshold(model.laneThreshold(lane)),
                                       event.velocity, event.decided});
}

// The model reports a hit some time after it, so silence follows the track.
bool StemPass::finishListening()
{
    if (!setup.kitSense)
        return true;

    for (auto& block : stemBlocks)
        block.first(setup.blockSize).clear();
    const auto silence = trackAt(length, setup.blockSize, mixBlock);
    // At 48 kHz the tail is 19200 frames, which blocks of 512 cover in 38 rounds.
    const auto end = length + static_cast<std::int64_t>(listeningTailSeconds * setup.sampleRate);
    for (std::int64_t position = length; position < end; position += setup.blockSize)
        listen(position, silence, silence, 0);

    return !setup.kitSense->counters().analysisIncomplete() ||
           fail(KitProblem::StoppedPartWay, "Part of the track was not analyzed.");
}

void StemPass::analyseStems()
{
    const auto models = setup.kitSense ? setup.kitSense->modelSet() : nullptr;
    result.archive = std::make_shared<engine::AuditionArchive>();
    job.enter(JobStage::Analysing);

    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& input = setup.inputs[lane];
        if (setup.kitSense)
            input.seeds = std::make_shared<std::vector<map::SeedCandidate>>(std::move(seeds[lane]));
        input.hatModel = models ? models->articulationModels() : nullptr;

        const auto stem = stems[lane].first(length);
        map::BufferPcmSource source(stem.left, stem.right);
        const auto progress = [this, lane](double done) { job.progress = (lane + done) / core::laneCount; };
        // Returning here leaves `result.ok` false, even when earlier lanes have their results.
        if (!map::renderLanePreChain(source, lane, input, {.cancel = &job.cancel, .progress = progress},
                                     result.lanes[lane]))
            return;

        // A stem that cannot be stored costs only the archive: it is dropped whole, later lanes
        // skip it and the analysis goes on.
        if (result.archive &&
            !result.archive->writeWhole(lane, stem.left.data(), stem.right.data(), length, &job.cancel))
            result.archive.reset();
        // Frees the stem before the next lane is analysed. `stem` and `source` are views of it, so
        // this comes last.
        stems[lane] = {};
    }
    result.ok = true;
}

} // namespace bt6
