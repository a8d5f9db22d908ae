/*
 * Copies a lane's unmeasured strokes into a job, measures them from the source's audio through the
 * analysis runner, and writes the values back in a posted callback. `running` holds the current
 * job of each lane, and a result counts only while its job is still there, so a replaced or
 * cancelled job changes nothing.
 */
#include "map/analysis/MovedStrokeJobs.h"

#include "core/Lane.h"
#include "dsp/math/Rounding.h"
#include "map/analysis/HitBuilder.h"
#include "map/pcm/PreChainSource.h"

namespace bt6::map {
namespace {

/// Audio read on either side of a stroke's window: the attack is searched in the window, which ends at the stroke's
/// position, and the measure reads on from it; the pre-chain settles over what comes first.
constexpr double secondsBefore = 0.5;
constexpr double secondsAfter = 1.0;

bool measuresStrokes(int lane) noexcept
{
    return lane == core::lanes::Hat || lane == core::lanes::Toms;
}

} // namespace

/// One job, shared with the pool thread.
struct MovedStrokeJobs::Job {
    int lane = 0;
    std::vector<Stroke> strokes;
    std::shared_ptr<const finish::Fsa6> source;
    AnalysisInput input;
    // The one member written after the job is handed over; the others are filled before that and
    // then only read.
    std::atomic<bool> cancel{false};
};

void MovedStrokeJobs::start(int lane, std::shared_ptr<const finish::Fsa6> source,
                            const dsp::OnsetTrackerSettings& tracker)
{
    if (!core::isLane(lane) || !measuresStrokes(lane) || !source || source->isDelegated() || !source->pull ||
        !hooks.canRunJobs())
        return;

    auto job = std::make_shared<Job>();
    for (const Hit& hit : store.trackMap.lanes[lane].hits) {
        // A negative openness means not measured. Without a window there is nothing to search the
        // attack in.
        if (hit.openness >= 0.0f || !store.captureRing.holdsWindowOf(hit))
            continue;
        const auto window = store.captureRing.windowOf(hit.captureSerial);
        // The samples are copied here, so that the measuring never reads the ring, which later
        // windows go into.
        job->strokes.push_back({hit.position, {window.begin(), window.end()}, hit.onsetIndex, hit.strength});
    }
    if (job->strokes.empty())
        return;

    // The flag ends the old job's reading early, and taking its place in `running` makes its
    // posted result void.
    if (running[lane])
        running[lane]->cancel = true;
    running[lane] = job;
    job->lane = lane;
    job->input = {.detect = tracker, .hatThreshold = source->hatThreshold, .preChain = source->preChain};
    job->input.detect.sampleRate = static_cast<float>(store.sessionRate);
    job->source = std::move(source);

    // `measure` is static and `post` is a copy, so the work itself touches only the job and not
    // this object, which may be gone by then.
    hooks.analysisRunner([this, job, alive = lifetime.token(), post = hooks.jobHook] {
        auto values = job->cancel ? std::vector<float>() : measure(*job);
        post([this, job, alive, values = std::move(values)] {
            // The token comes first: `running` belongs to this object and must not be read once it
            // has been destroyed.
            if (alive.expired() || running[job->lane] != job)
                return;
            running[job->lane].reset();
            if (!job->cancel)
                apply(*job, values);
        });
    });
}

std::vector<float> MovedStrokeJobs::measure(const Job& job)
{
    const double rate = job.input.detect.sampleRate;
    const std::int64_t before = dsp::roundHalfUp(secondsBefore * rate), after = dsp::roundHalfUp(secondsAfter * rate);

    // One value for each stroke, in the same order. Those that could not be read, or were not
    // reached before a stop, stay `notMeasured`.
    std::vector<float> values(job.strokes.size(), Hit::notMeasured);
    std::vector<float> frames, left, right;
    for (std::size_t i = 0; i < job.strokes.size() && !job.cancel; ++i) {
        const auto& stroke = job.strokes[i];
        // At 44100 Hz, `before` is 22050 and `after` 44100. A stroke at 100000 is read from 77950;
        // one at 10000 is read from 0, for 54100 frames.
        const auto start = std::max<std::int64_t>(0, stroke.position - before);
        if (job.source->pull(start, stroke.position + after - start, frames, &job.cancel) != finish::PullStatus::Delivered)
            continue;
        // The frames hold left and right in turn, so half their number is the length of each
        // channel.
        const auto count = frames.size() / 2;
        left.resize(count);
        right.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            left[k] = frames[2 * k];
            right[k] = frames[2 * k + 1];
        }

        BufferPcmSource audio(left, right);
        auto input = job.input;
        input.start = start;
        // The audio starts at `start`, so the stroke's position is counted from there: 22050 for
        // the one at 100000. `input.start` keeps the offset into the track.
        const HitBuilder::Found found{stroke.position - start, stroke.window, stroke.onsetIndex, stroke.strength};
        if (!PreChainProcessor::isActive(input.preChain)) {
            values[i] = HitBuilder(audio, job.lane, input, nullptr).measureArticulation(found);
            continue;
        }
        PreChainSource heard(audio, input.preChain, rate, input.usableBlockSize());
        values[i] = HitBuilder(heard, job.lane, input, nullptr).measureArticulation(found);
    }
    return values;
}

void MovedStrokeJobs::apply(const Job& job, std::span<const float> values)
{
    int measured = 0;
    for (std::size_t i = 0; i < std::min(job.strokes.size(), values.size()); ++i) {
        // Hits are looked up again by position, as the lane may have changed meanwhile. One that
        // is gone or has since been measured is left alone.
        Hit* hit = store.trackMap.findHitAt(job.lane, job.strokes[i].position);
        if (hit == nullptr || hit->openness >= 0.0f || values[i] < 0.0f)
            continue;
        hit->openness = values[i];
        ++measured;
    }
    if (measured == 0)
        return;
    ++store.liveGeneration;
    store.requests.rebuildRequested = true;
}

void MovedStrokeJobs::cancel() noexcept
{
    // Emptying the slot makes `isRunning` false at once, while the job itself lives on in its
    // callbacks until they are done.
    for (auto& job : running)
        if (job)
            std::exchange(job, nullptr)->cancel = true;
}

bool MovedStrokeJobs::isRunning() const noexcept
{
    return std::ranges::any_of(running, [](const auto& job) { return job != nullptr; });
}

} // namespace bt6::map
