/*
 * Measures the items of a job, lane by lane, first those in focus and then the rest. In a
 * file-backed job, a lane without a polarity votes on one before its first measurement. Votes and
 * results gather in a batch that is delivered when it is full, when the focus is done or when the
 * early position is reached; what remains is returned. The run changes the job's measurers and
 * progress, so a job must not be run twice at once.
 */
#include "map/measure/MeasureJob.h"

#include "map/pass/SampleChooser.h"

#include <utility>

namespace bt6::map {
namespace {

/// Every batch costs the message thread a rebuild, so there are no more than about this many.
constexpr std::size_t batchesPerJob = 32;
// Keeps a small job from being cut too fine: without a focus, 100 items give a batch of 64 and a
// rest of 36.
constexpr std::size_t smallestBatch = 64;

class MeasureRun {
public:
    MeasureRun(MeasureJob& measureJob, const fn::Fn<void(MeasureBatch)>& deliverBatch)
        : job(measureJob), deliver(deliverBatch), earlyBatchDue(job.earlyPosition.has_value())
    {
        // One batch is set aside for the early delivery. The division rounds up, so 10000 items
        // make batches of 313, or of 323 when an early one is due.
        const auto batches = batchesPerJob - (earlyBatchDue ? 1 : 0);
        batchSize = std::max(smallestBatch, (job.items.size() + batches - 1) / batches);
        for (const Aw6& item : job.items) {
            focusLeft += job.isInFocus(item) ? 1 : 0;
            focusAhead |= job.isInFocus(item) && item.request.position >= job.earlyPosition;
        }
    }

    MeasureBatch run()
    {
        // With the focus as the outer loop, the last lane's hits in focus still come before the
        // first lane's other hits.
        for (const bool inFocus : {true, false})
            for (int lane = 0; lane < core::laneCount; ++lane)
                if (isUsable(job.instruments[lane].get()))
                    measureLane(lane, inFocus);
        return std::move(batch);
    }

private:
    bool mustStop() const noexcept
    {
        // An early finish waits until one hit has been measured, so that such a job still gets
        // something done. A cancel counts at once.
        return job.progress->cancel || (job.progress->finishEarly && job.progress->processed > 0);
    }

    void measureLane(int lane, bool inFocus)
    {
        for (const Aw6& item : job.items) {
            if (item.key.lane != lane || job.isInFocus(item) != inFocus)
                continue;
            if (job.fileBacked && !polarity[lane] && !mustStop())
                vote(lane, inFocus);
            // Asked again because a cancel during the vote leaves the polarity unset.
            if (mustStop())
                return;
            measure(item);
            if (completesBatch(item))
                deliver(std::exchange(batch, {}));
        }
    }

    // Hears all of the lane's hits on the same side of the focus, not just the next one. Only a
    // cancel breaks it off, and then no vote is noted.
    void vote(int lane, bool inFocus)
    {
        const auto& settings = job.laneSettings[lane];
        PolarityVote ballot(job.detectorSettings, *job.instruments[lane], settings.alignMode);
        std::vector<Arf6> voted;
        for (const Aw6& item : job.items) {
            if (job.progress->cancel)
                return;
            if (item.key.lane == lane && job.isInFocus(item) == inFocus) {
                ballot.measure(*item.window, item.request.sample, item.key.sourcePosition, item.request.trackedOnset);
                voted.push_back(item.key);
            }
        }
        // An undecided vote is measured as not inverted, which also keeps the lane from voting
        // again. The batch carries the tally itself, so the session can judge it anew.
        polarity[lane] = ballot.tally().decide().value_or(false);
        batch.votes.push_back({lane, ballot.tally(), std::move(voted)});
    }

    detect::Al6& detectorFor(const Arf6& key)
    {
        auto& [detector, lastHit] = job.measurers[key.lane];
        const bool quickAlign = job.laneSettings[key.lane].alignMode;
        if (!detector) {
            detector = std::make_shared<detect::Al6>();
            prepareMeasuringDetector(*detector, job.detectorSettings, *job.instruments[key.lane], quickAlign);
        }
        // A detector taken over from an earlier job may have been set to the other mode.
        detector->setQuickAlign(quickAlign);

        // The detector seeks each onset after the one before, so it starts afresh unless the hits are in order.
        if (!lastHit || key.sourcePosition <= lastHit->sourcePosition)
            detector->resetHitState();
        // Stays in the job with the detector, so that a following job can tell whether its first
        // hit comes later.
        lastHit = key;
        return *detector;
    }

    void measure(const Aw6& item)
    {
        const auto& [request, key, window] = item;
        const auto& settings = job.laneSettings[key.lane];
        const bool negated = polarity[key.lane].value_or(false);
        const auto found = measureWindow(detectorFor(key), *window, request.sample, key.sourcePosition, negated,
                                         request.trackedOnset, request.kitStem);
        const auto signature = laneSignature(request.instrumentHash, negated, settings.alignMode);
        batch.results.push_back({key, request.sample, signature, found.offset, found.fraction});
        ++job.progress->processed;
    }

    bool completesBatch(const Aw6& item) noexcept
    {
        const bool full = batch.results.size() >= batchSize;
        if (!job.isInFocus(item))
            return full;
        // If no hit in focus lies at or after the early position, the first one measured sets off
        // the early batch. With the position at 1000 and hits measured at 900, 1000 and 1100, the
        // batch goes out after the second.
        const bool early = earlyBatchDue && (!focusAhead || item.request.position >= job.earlyPosition);
        earlyBatchDue &= !early;
        // The count stands first because `||` would skip it after a true operand, and it has to
        // fall with every hit in focus.
        return --focusLeft == 0 || early || full;
    }

    MeasureJob& job;
    const fn::Fn<void(MeasureBatch)>& deliver;
    // A copy, so the votes of this run leave the job's own polarities as they were.
    core::PerLane<std::optional<bool>> polarity = job.polarity;
    MeasureBatch batch;
    std::size_t batchSize = 0;
    int focusLeft = 0;
    bool focusAhead = false; ///< some hit in focus is still to be played
    bool earlyBatchDue;
};

} // namespace

MeasureBatch runMeasureJob(MeasureJob& job, const fn::Fn<void(MeasureBatch)>& deliver)
{
    return MeasureRun(job, deliver).run();
}

} // namespace bt6::map
