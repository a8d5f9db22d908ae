/*
 * Reads a stretch of a source through the host and analyses it for one lane, giving way to
 * playback when the request asks for that. A prepare call opens the readers and keeps the request;
 * run then builds a Run, which holds the state of that one attempt. The Run passes a gate, looks
 * at the audio just before the range, and feeds the detectors either from a full load or chunk by
 * chunk. Stops, refusals and failed reads meet in one flag, and separate tests at the end tell
 * them apart.
 */
#include "ara/analysis/ReaderJob.h"

#include "ara/read/HostReaders.h"
#include "ara/read/SourceReader.h"
#include "core/Clock.h"
#include "map/analysis/AnalyzeLane.h"
#include "map/pcm/AnalysisRateSource.h"
#include "map/pcm/ChunkedReadSource.h"

#include <cmath>

namespace bt6::ara {

namespace {

// A job that gives way reads in smaller chunks, so the stop test comes round more often.
constexpr int politeChunk = 8192;
constexpr int plainChunk = 65536;
// At 4 bytes a sample, a stereo range fits up to 33,554,432 frames, which is about 11.6 minutes at
// 48000 Hz.
constexpr std::int64_t wholeLoadBytes = 268'435'456;
constexpr std::int64_t streamCacheFrames = 262'144;
constexpr std::uint64_t windowCap = 29'127;
// How far back sound before the range matters: 6000 samples at 48000 Hz.
constexpr double leadSeconds = 0.125;

constexpr auto nowMs = core::monotonicMillis;

bool readable(const AudioSource* source) noexcept
{
    return source != nullptr && source->sampleRate > 0 && source->channelCount > 0 && source->access != nullptr;
}

} // namespace

// The prepared flag is dropped first and set last, so after a failure run reports NotPrepared even
// though a reader from an earlier job may still be there.
bool ReaderJob::prepare(const AudioSource* source, const Request& request)
{
    job = request;
    prepared = false;
    if (source == nullptr || request.entry.sourceStart >= request.entry.sourceEnd || !readable(source))
        return false;
    sourceId = source->id;
    sourceRate = source->sampleRate;
    reader = std::make_unique<SourceReader>(source->access);
    prepared = true;
    return true;
}

// Clears the former lead before anything can fail, so that no job listens to the lead of another.
// The lead is optional: if it cannot be read, the job is still prepared.
bool ReaderJob::prepareWithLead(const AudioSource* source, const Request& request, const AudioSource* leadSource)
{
    leadReader.reset();
    leadIsSource = false;
    if (!prepare(source, request))
        return false;
    if (leadSource == nullptr || request.entry.leadSourceIndex < 0)
        return true;
    // When the lead comes from the same source, the job's own reader serves for both and no second
    // one is opened.
    if (leadSource == source)
        leadIsSource = true;
    else if (readable(leadSource))
        leadReader = std::make_unique<SourceReader>(leadSource->access);
    return true;
}

/// One run of a job: its stop test, the politeness towards playback and the reading of the host's audio.
class ReaderJob::Run {
public:
    // Refers to the request stored in the job, so the job must not be prepared again while a Run
    // exists.
    Run(ReaderJob& owner, const std::atomic<bool>* runnerCancel)
        : job(owner), request(owner.job), runner(runnerCancel), lastRead(lastRenderReadMs())
    {}

    // Withdraws the reading notice on whichever path execute leaves.
    ~Run() { revoke(); }

    AraAnalysisJob6::Result execute();

private:
    using Result = AraAnalysisJob6::Result;

    // Once set, the flag stays set. A render read since the start stops the job only while the
    // reading notice is out; audio already in memory can be analysed during playback.
    bool shouldStop() noexcept
    {
        if (runner != nullptr && runner->load())
            stop = true;
        if (request.cancel) {
            if (request.cancel->load())
                stop = true;
            if (engaged && reporting && lastRead.load() >= startMs)
                stop = true;
        }
        return stop.load();
    }

    void tell(bool reading)
    {
        reporting = reading;
        request.onReading(reading);
    }

    // Does nothing when no notice is out, so a second call does no harm.
    void revoke()
    {
        if (engaged && reporting)
            tell(false);
    }

    // Does not ask whether the notice is out, unlike shouldStop. It is therefore fit to name the
    // cause of a stop, not to decide on one.
    bool playbackInterrupted() const noexcept { return engaged && startedIdle && lastRead.load() >= startMs; }

    /// A stop that the owner or playback asked for, as opposed to a failed read.
    bool stopRequested() const noexcept
    {
        return (runner != nullptr && runner->load()) || (request.cancel && request.cancel->load()) ||
               playbackInterrupted();
    }

    Result stopped(bool deferred)
    {
        Result result;
        result.status = JobStatus::Stopped;
        result.gaveWayToPlayback = deferred;
        return result;
    }

    static Result failed(JobStatus status)
    {
        Result result;
        result.status = status;
        return result;
    }

    /// Whether the job may start now; with the politeness that its owner asked for.
    bool passGate();
    void decideLeadIn(map::AnalysisInput& input);
    /// The count of silent frames at the end of the lead window, or -1 when it could not be read.
    std::int64_t trailingSilence(std::int64_t from, std::int64_t to, bool& stoppedWhileReading);
    bool mayLoad();
    void loaded(bool ok, std::int64_t newSamples);
    bool readChunk(float* const* dests, int channels, std::int64_t offset, int count);

    ReaderJob& job;
    const Request& request;
    const std::atomic<bool>* runner;
    std::atomic<double>& lastRead;
    std::atomic<bool> stop{false};
    bool engaged = false;
    bool reporting = false;
    bool startedIdle = false;
    bool wholeLoad = false;
    bool readFailed = false;
    double startMs = 0.0;
    int chunk = plainChunk;
    int channels = 1;
    double rateRatio = 1.0;
    std::int64_t readTotal = 0;
    std::int64_t readMarked = 0;
};

// A request without both a cancel flag and a reading callback starts at once and never yields.
// Otherwise the job looks for recent playback, gives notice, and looks again, because a render
// read may come between the first look and the notice.
bool ReaderJob::Run::passGate()
{
    if (!request.cancel || !request.onReading)
        return true;
    engaged = true;
    const double now = nowMs();
    const double last = lastRead.load();
    // A time of 0 means that no render read has happened yet.
    if (last > 0 && now - last < playbackQuietMs)
        return false;
    // Set before the notice, so a render read during the callback already counts as an
    // interruption.
    startMs = now;
    tell(true);
    const double again = lastRead.load();
    // Also true when the read is later than startMs, since the difference is then negative.
    if (again > 0 && startMs - again < playbackQuietMs) {
        tell(false);
        return false;
    }
    startedIdle = true;
    return true;
}

// Reads the window and counts back from its end until a frame has sound. In 1000 frames with the
// last sound at index 899 the result is 100; a fully silent window gives its whole length.
std::int64_t ReaderJob::Run::trailingSilence(std::int64_t from, std::int64_t to, bool& stoppedWhileReading)
{
    juce::AudioFormatReader* leadReader = job.leadIsSource ? job.reader.get() : job.leadReader.get();
    if (from >= to || from < 0 || leadReader == nullptr)
        return -1;
    juce::AudioBuffer<float> window;
    // The progress callback ignores its argument and only runs the stop test, which sets the flag
    // that the reader is given.
    const bool ok = readReaderInChunks(
        *leadReader, from, to - from, window, &stop, [this](std::int64_t) { shouldStop(); }, chunk);
    if (!ok) {
        // A failed read that nobody asked for is not an error here: the job goes on without
        // knowing the lead.
        stoppedWhileReading = shouldStop();
        return -1;
    }
    std::int64_t silent = 0;
    for (auto frame = window.getNumSamples() - 1; frame >= 0; --frame, ++silent) {
        bool zero = true;
        // Only exact zeros count as silence; the faintest noise ends the run.
        for (int channel = 0; channel < window.getNumChannels(); ++channel)
            zero = zero && window.getSample(channel, frame) == 0.0f;
        if (!zero)
            break;
    }
    return silent;
}

// Settles the guard from the plan alone. With a reach of 6000 a gap of 7000 sets it at 7000, while
// a gap of 2000 leaves it unset, and execute may then set it from the silence it measured.
void ReaderJob::Run::decideLeadIn(map::AnalysisInput& input)
{
    const PlanEntry& entry = request.entry;
    const auto reach = static_cast<std::int64_t>(std::ceil(request.sessionRate * leadSeconds));
    std::int64_t gap = entry.leadGap;
    input.guardInclusive = false;
    if (entry.leadFromStart != 0) {
        input.guardSet = input.guardInclusive = true;
        input.guardPosition = gap;
        return;
    }
    if (gap >= reach) {
        input.guardSet = true;
        input.guardPosition = gap;
        return;
    }
    input.guardSet = false;
    input.guardPosition = 0;
}

// Asked before the host is read for more audio. When streaming, the notice was withdrawn after the
// previous chunk, so it is given anew here.
bool ReaderJob::Run::mayLoad()
{
    if (shouldStop())
        return false;
    if (engaged) {
        if (reporting) {
            if (lastRead.load() >= startMs) {
                stop = true;
                return false;
            }
        } else {
            if (!startedIdle) {
                stop = true;
                return false;
            }
            tell(true);
            // Tested after the notice, so that a render read just before it is not missed.
            if (lastRead.load() >= startMs) {
                tell(false);
                stop = true;
                return false;
            }
        }
    }
    if (request.timer)
        request.timer->begin(map::finish::Stage::Read);
    return true;
}

// Called after each load. A streamed job withdraws its notice between chunks, while a whole load
// keeps it until the end.
void ReaderJob::Run::loaded(bool ok, std::int64_t newSamples)
{
    if (engaged && !wholeLoad && reporting)
        tell(false);
    if (!ok) {
        // Kept apart from the stop flag, which is set as well, so that execute can tell a failed
        // read from a stop.
        readFailed = true;
        stop = true;
    }
    if (request.timer) {
        readTotal += newSamples;
        // Rounds the running total and marks the difference, so rounding errors do not add up.
        // From 44100 to 48000 Hz, two chunks of 8192 frames mark 8916 and then 8917 samples.
        const auto converted = std::llround(static_cast<double>(readTotal) * rateRatio);
        request.timer->mark(map::finish::Stage::Read, converted - readMarked);
        readMarked = converted;
        request.timer->begin(map::finish::Stage::Analyse);
    }
}

bool ReaderJob::Run::readChunk(float* const* dests, int count, std::int64_t offset, int frames)
{
    return job.reader->read(dests, count, request.entry.sourceStart + offset, frames);
}

AraAnalysisJob6::Result ReaderJob::Run::execute()
{
    const PlanEntry& entry = request.entry;
    if (!job.prepared || !job.reader)
        return failed(JobStatus::NotPrepared);
    if (request.inputMode == InputModeCode::Kit && !request.curveFromSettings)
        return failed(JobStatus::KitWithoutCurveSizing);
    if (entry.sourceEnd <= entry.sourceStart || entry.sourceStart < 0)
        return failed(JobStatus::BadRange);

    const double t0 = nowMs();
    // A stop before the gate is not laid to playback; a refusal by the gate is.
    if (shouldStop())
        return stopped(false);
    if (!passGate())
        return stopped(true);

    chunk = engaged ? politeChunk : plainChunk;
    // At most two channels are read, even if the source has more.
    channels = std::clamp(static_cast<int>(job.reader->numChannels), 1, 2);
    const std::int64_t length = entry.sourceEnd - entry.sourceStart;
    // Only a job that gives way loads everything first: once the audio is in memory, playback no
    // longer has to stop it.
    wholeLoad = engaged && length * channels * 4 <= wholeLoadBytes;
    rateRatio = job.sourceRate > 0 ? request.sessionRate / job.sourceRate : 1.0;
    map::AnalysisInput input = request.input;
    input.start = entry.timelineStart;

    // The audio just before the range tells the detectors whether its first hit follows silence.
    const auto reach = static_cast<std::int64_t>(std::ceil(request.sessionRate * leadSeconds));
    std::int64_t leadFrom = 0, leadTo = 0;
    // With a gap of at least the reach, decideLeadIn needs no audio, so none is read.
    if (entry.leadSourceIndex >= 0 && entry.leadSourceStart < entry.leadSourceEnd && entry.leadGap < reach) {
        // Converts the part of the reach that the gap leaves open into source frames. With a reach
        // of 6000, a gap of 2000 and a ratio of 0.5 this gives 2000, and the extra frame below
        // covers rounding.
        const auto back =
            static_cast<std::int64_t>(std::ceil(static_cast<double>(reach - entry.leadGap) * entry.leadRateRatio));
        leadFrom = std::max(entry.leadSourceStart, entry.leadSourceEnd - (back + 1));
        leadTo = entry.leadSourceEnd;
    }
    bool stoppedInLead = false;
    const std::int64_t silent = trailingSilence(leadFrom, leadTo, stoppedInLead);
    if (stoppedInLead)
        return stopped(playbackInterrupted());
    decideLeadIn(input);
    // Measured silence lengthens the gap: at a ratio of 0.5, 500 silent frames are 1000 samples,
    // so a gap of 2000 becomes 3000.
    if (entry.leadFromStart == 0 && entry.leadGap < reach && entry.leadSourceIndex >= 0 && silent >= 0) {
        const double ratio = entry.leadRateRatio > 0 ? entry.leadRateRatio : 1.0;
        const std::int64_t gap =
            entry.leadGap + static_cast<std::int64_t>(std::floor(static_cast<double>(silent) / ratio));
        // The guard is set if the silence is long enough, if sound ended it, or if the window
        // stopped short of the lead's start. Otherwise the whole lead is silent yet too short, and
        // the guard stays unset.
        if (gap >= reach || silent < leadTo - leadFrom || leadFrom > entry.leadSourceStart) {
            input.guardSet = true;
            input.guardPosition = gap;
        }
    }

    // Between the lead and the first streamed chunk nothing is read, so the notice is withdrawn;
    // mayLoad gives it again.
    if (engaged && reporting && !wholeLoad)
        tell(false);

    map::ChunkedReadSource chunked([this](float* const* dests, int count, std::int64_t offset,
                                          int frames) { return readChunk(dests, count, offset, frames); },
                                   {[this] { return mayLoad(); },
                                    [this](bool ok, std::int64_t fresh) {
                                        loaded(ok, fresh);
                                        return true;
                                    }},
                                   length, channels, chunk, wholeLoad ? length : streamCacheFrames);

    if (wholeLoad) {
        if (request.timer)
            request.timer->begin(map::finish::Stage::Read);
        const bool all = chunked.loadAll();
        // With the notice withdrawn, shouldStop no longer reacts to playback, and the analysis can
        // run on beside it.
        wholeLoad = false;
        revoke();
        if (!all) {
            if (chunked.failed() && !stopRequested())
                return failed(JobStatus::HostReadFailed);
            return stopped(playbackInterrupted());
        }
    }

    if (request.timer)
        request.timer->begin(map::finish::Stage::Analyse);
    const auto expected = std::llround(static_cast<double>(length) * rateRatio);
    input.streamPreChain = true;
    input.maxPeakWindows = windowCap;
    // Holds at least one window, even when the budget is smaller than that.
    auto ring = std::make_shared<core::SerialRing>(
        std::max<std::size_t>(1, static_cast<std::size_t>(request.curveBudgetBytes) / core::SerialRing::windowBytes));
    std::int64_t analysedMarked = 0;
    // Returning false is how a stop reaches the analysis. Progress is capped at the expected
    // length, so the marks cannot exceed it.
    const map::AnalysisProgress progress = [&](double fraction) {
        if (request.timer) {
            const auto done = std::min<std::int64_t>(expected, static_cast<std::int64_t>(expected * fraction));
            request.timer->mark(map::finish::Stage::Analyse, done - analysedMarked);
            analysedMarked = done;
        }
        return !shouldStop();
    };

    // Rates that differ by less than one part in a billion count as equal, which spares the
    // conversion.
    const bool sameRate = std::abs(job.sourceRate / request.sessionRate - 1.0) < 1e-9;
    std::optional<map::AnalysisRateSource> converted;
    if (!sameRate)
        converted.emplace(chunked, job.sourceRate, request.sessionRate);
    map::PcmSource& analysed = sameRate ? static_cast<map::PcmSource&>(chunked) : *converted;
    map::LaneResults lane = map::analyzeLaneSource(analysed, entry.lane, input, ring.get(), progress);

    // Must come before the test below, because a failed read sets the stop flag too and would pass
    // for a plain stop. A stop that was asked for wins over the failure.
    if (readFailed || chunked.failed()) {
        if (stopRequested())
            return stopped(playbackInterrupted());
        return failed(JobStatus::HostReadFailed);
    }
    if (lane.cancelled || chunked.refused() || stop.load())
        return stopped(playbackInterrupted());

    // Marks what the progress calls left over, so the stage adds up to the expected length.
    if (request.timer)
        request.timer->mark(map::finish::Stage::Analyse, expected - analysedMarked);
    Result result;
    result.completed = true;
    result.status = JobStatus::Completed;
    result.lane = std::move(lane);
    result.windowRing = std::move(ring);
    result.wallSeconds = (nowMs() - t0) * 0.001;
    return result;
}

// Each call starts with fresh state and leaves the job prepared, so a run that gave way can be
// repeated without preparing again.
AraAnalysisJob6::Result ReaderJob::run(const std::atomic<bool>* runnerCancel)
{
    Run running(*this, runnerCancel);
    return running.execute();
}

} // namespace bt6::ara
