/*
 * Walks a source block by block and gathers a lane's hits, feature columns, windows and tails into
 * one `LaneResults`. Each block goes through the onset tracker, whose analysis signal is kept so
 * that windows can be cut from it later. Hits come from the seeds, the lane model or the tracker's
 * own captures, in that order of preference; the first two pass through the confirmer. Tails are
 * read in a second step, once all hits are known. A refused progress call ends either step early.
 */
#include "map/analysis/AnalyzeLane.h"

#include "dsp/detect/OnsetTracker.h"
#include "dsp/detect/StrokeFoundAgain.h"
#include "map/analysis/CandidateConfirmer.h"
#include "map/analysis/HitTails.h"
#include "map/analysis/WindowCollector.h"
#include "map/pcm/PreChainSource.h"
#include "models/lanemodel/LaneModelRunner.h"

namespace bt6::map {
namespace {

/// The lane model reports a hit this much later.
constexpr double modelDelaySeconds = 0.1;

std::int64_t trackPosition(const AnalysisInput& input, std::int64_t frame) noexcept
{
    return input.alignToStart ? input.start + frame : dsp::OnsetTracker::unknownPosition;
}

std::unique_ptr<dsp::OnsetTracker> startTracker(const AnalysisInput& input)
{
    auto tracker = std::make_unique<dsp::OnsetTracker>();
    tracker->prepare(input.detect, input.usableBlockSize());
    tracker->levelHistoryOn = tracker->levelTestsOn = true;
    tracker->advance(0, trackPosition(input, 0));
    // `guardPosition` is in source frames but the tracker counts analysis samples: 4096 frames at
    // a factor of 4 become 1024.
    if (input.guardSet)
        tracker->startAfterSilence(std::max<std::int64_t>(input.guardPosition, 0) / input.detect.decimationFactor(),
                                   input.guardInclusive);
    return tracker;
}

/// Null unless a model is wanted and there is one: a runner without one would never find a hit.
std::unique_ptr<kitsense::LaneModelRunner> startLaneModel(const AnalysisInput& input)
{
    // Tests the pointer, not the list: an empty list of seeds still keeps both the model and the
    // tracker from making hits.
    if (input.seeds || input.modelIndex < 0)
        return nullptr;
    auto runner = std::make_unique<kitsense::LaneModelRunner>();
    runner->prepare(input.detect.sampleRate, input.usableBlockSize());
    runner->setLaneClass(input.modelIndex);
    // With null here and no seeds, `trackerDecides` is true, so a lane whose model is not
    // available falls back to the tracker.
    return runner->enabled() ? std::move(runner) : nullptr;
}

/// One walk over a source.
class LaneRun {
public:
    /// The tracker hears `rendered`, the lane model `unprocessed`; they may be the same.
    LaneRun(PcmSource& rendered, PcmSource& unprocessed, int laneIndex, const AnalysisInput& settings,
            core::SerialRing* ring)
        : source(rendered), raw(unprocessed), lane(laneIndex), input(settings), tracker(startTracker(input)),
          model(startLaneModel(input)), results{.seeded = input.seeds != nullptr,
                                                .firstColumn = input.start / columnFrames(factor)},
          signal(factor, tracker->gridOffset(), blockSize), builder(source, lane, input, ring),
          confirmer(input, signal, builder, results),
          collector(input, lane, ring, input.capturePeaks && trackerDecides(), results)
    {}

    // Moves the results out, so an object is good for one run. A cancelled walk skips the tails,
    // and the answer to the final 1.0 is ignored because nothing is left to stop.
    LaneResults run(const AnalysisProgress& progress)
    {
        const auto goOn = [&](double fraction) { return !progress || progress(fraction); };
        results.cancelled = !walk(goOn) || !collectTails(goOn);
        if (!results.cancelled)
            goOn(1.0);
        return std::move(results);
    }

private:
    bool trackerDecides() const noexcept { return !input.seeds && !model; }

    // Goes past the source's end so that late reports still arrive, then rounds up to whole
    // blocks. At factor 1, 100000 frames with a lead-out of 2048 and blocks of 256 give 102048,
    // rounded to 102144; a model at 48 kHz first adds 4800.
    std::int64_t walkLength() const noexcept
    {
        const auto modelDelay = model ? static_cast<std::int64_t>(modelDelaySeconds * input.detect.sampleRate) : 0;
        const auto length =
            source.lengthSamples() + factor * input.leadOut + (factor > 1 ? tracker->filterDelay() : 0) + modelDelay;
        return (length + blockSize - 1) / blockSize * blockSize;
    }

    bool walk(const auto& goOn)
    {
        const auto end = walkLength();
        const auto columnCount = std::max<std::int64_t>(results.firstColumn + end / columnFrames(factor), 0) + 2;
        results.columns.reserve(columnCount);
        results.bands.reserve(columnCount * bandsPerColumn);

        for (std::int64_t frame = 0; frame < end; frame += blockSize) {
            if (!goOn(static_cast<double>(frame) / static_cast<double>(end)))
                return false;
            scanBlock(frame);
        }
        // Done after the walk, when no more columns are added. Runs with seeds or with the
        // tracker's hits leave the mark unset.
        if (model)
            for (auto column = std::max<std::int64_t>(results.firstColumn, 0); column < std::ssize(results.columns);
                 ++column)
                results.columns[column].marks |= FeatureColumn::Masked;
        return true;
    }

    // The order matters: the signal must hold this block before the confirmer and the collector
    // cut windows from it, and the model's new hits must be queued before `confirmDue` looks for
    // those already due.
    void scanBlock(std::int64_t frame)
    {
        source.readStereo(frame, left, right);
        tracker->advance(frame, trackPosition(input, frame));
        const auto found = tracker->scan(left, right);
        signal.append(tracker->analysisBlock());

        for (const auto& hop : found.hops) {
            storeColumn(hop);
            collector.observe(hop);
        }
        if (model)
            feedModel(frame);
        confirmer.confirmDue();
        collector.collectDue(signal);
        if (trackerDecides())
            for (const auto& capture : found.captures)
                takeTrigger(capture);
    }

    void storeColumn(const dsp::HopRecord& hop)
    {
        const auto index = dsp::floorDivide(input.start + hop.position, columnFrames(factor)) - 1;
        if (index < 0)
            return;
        const auto measured = engine::frameOf(hop);
        FeatureColumn& column = growTo(results.columns, index);
        column.novelty = measured.novelty;
        column.level = measured.level;
        column.rms = measured.rms;
        // Or-ed, so that a mark which `judgeDetection` has already put on this column stays.
        column.marks |= measured.marks;
        std::ranges::copy(quantizeBands(hop.slicePeaks), growTo(results.bands, index).begin());
    }

    void feedModel(std::int64_t frame)
    {
        // Overwrites the buffers that the tracker has just scanned, so this must come after the
        // scan. When both sources are the same, the buffers already hold the right audio.
        if (&raw != &source)
            raw.readStereo(frame, left, right);
        model->pushBlock(left.data(), right.data(), blockSize, frame);
        for (const auto& hit : model->hits())
            confirmer.add({hit.position, hit.probability, hit.threshold});
        model->takeHits(static_cast<int>(model->hits().size()));
    }

    void takeTrigger(const dsp::CaptureRecord& capture)
    {
        if (!capture.accepted && !(capture.queued && input.keepSoftTriggers))
            return;
        Hit hit = builder.build({capture.position, capture.window, capture.onsetIndex, capture.level});
        hit.set(Hit::Flagged, capture.retested);
        hit.set(Hit::ClearOfRing, capture.clearOfRing);
        hit.set(Hit::WithSoft, input.keepSoftTriggers);
        // A queued capture bypasses `foundAgain`, so it replaces no earlier hit. Its position is
        // noted to keep it out of the tails.
        if (capture.queued) {
            results.hits.push_back(hit);
            softPositions.push_back(hit.position);
            return;
        }
        const auto retrigger =
            dsp::StrokeFoundAgain::retriggerSamples(input.detect.retriggerMs, input.detect.sampleRate);
        // The replaced position counts from the source, a hit's from the track: with a start of
        // 48000, 1024 erases the hit at 49024. Erasing comes before the push, or a new hit at the
        // same position would go too.
        if (const auto replaced = foundAgain.take(capture, factor, retrigger))
            std::erase_if(results.hits, [&](const Hit& found) { return found.position == input.start + *replaced; });
        results.hits.push_back(hit);
    }

    std::vector<TailWindow> tailWindows() const
    {
        if (input.tailWindows)
            return *input.tailWindows;
        auto firm = results.hits;
        // The binary search relies on `softPositions` being ascending, which holds while the
        // captures come in order.
        std::erase_if(firm, [this](const Hit& hit) { return std::ranges::binary_search(softPositions, hit.position); });
        auto windows = chooseTailWindows(firm, input.detect.sampleRate, factor);
        if (windows.empty() && input.crowdedTails)
            windows = crowdedTailWindows(firm, factor);
        return windows;
    }

    // Asks before each tail whether to go on, since reading them can take time after the walk has
    // reported its end. The limit of `maxTails` also holds for windows given by the input.
    bool collectTails(const auto& goOn)
    {
        if (!input.collectTails)
            return true;
        const auto windows = tailWindows();
        for (const auto& window : std::span(windows).first(std::min(windows.size(), maxTails))) {
            if (!goOn(1.0))
                return false;
            if (auto tail = captureTail(source, lane, input, window))
                results.tails.push_back(std::move(*tail));
        }
        return true;
    }

    PcmSource& source;
    PcmSource& raw;
    const int lane;
    const AnalysisInput& input;
    // Members are initialised in the order declared here: `factor` and `blockSize` must stay ahead
    // of the signal and the results, the tracker ahead of the signal, and the model ahead of the
    // collector, whose argument calls `trackerDecides`.
    const int factor = input.detect.decimationFactor();
    const int blockSize = input.usableBlockSize();
    std::unique_ptr<dsp::OnsetTracker> tracker;
    std::unique_ptr<kitsense::LaneModelRunner> model;
    LaneResults results;
    DetectionSignal signal;
    HitBuilder builder;
    CandidateConfirmer confirmer;
    WindowCollector collector;
    std::vector<float> left = std::vector<float>(blockSize);
    std::vector<float> right = std::vector<float>(blockSize);
    std::vector<std::int64_t> softPositions;
    dsp::StrokeFoundAgain foundAgain;
};

} // namespace

LaneResults analyzeLaneSource(PcmSource& source, int lane, const AnalysisInput& input, core::SerialRing* ring,
                              const AnalysisProgress& progress)
{
    if (!PreChainProcessor::isActive(input.preChain))
        return LaneRun(source, source, lane, input, ring).run(progress);

    // The model gets the source without the pre-chain, while the tracker, the articulation and the
    // tails get the rendered sound.
    PreChainSource rendered(source, input.preChain, input.detect.sampleRate, input.usableBlockSize(),
                            input.streamPreChain ? PreChainSource::defaultFramesToKeep : unknownLength);
    return LaneRun(rendered, source, lane, input, ring).run(progress);
}

} // namespace bt6::map
