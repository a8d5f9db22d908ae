/*
 * Turns the playback regions of a song's timeline into samples of a block, reading each source
 * through a JUCE buffering reader that one shared background thread fills. planRegionReads works
 * ahead: it finds where each source is first needed and moves that source's buffering there.
 * readRegionAudio then maps the block to source positions, and readSourceInto copies or resamples
 * the audio into the destination. Both look readers up in a ReaderMap without adding to it, so a
 * source stays silent until an entry from openHostReader is there. Buffered host reads are timed
 * into process-wide atomic counters, while fallback reads only raise the counts.
 * readReaderInChunks stands apart and reads one long range with progress and cancellation.
 */
#include "ara/read/HostReaders.h"

#include "core/Clock.h"
#include "dsp/resample/InterpKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::ara {

namespace {

constexpr int bufferBlockSamples = 32768;
constexpr double defaultRate = 44100;
constexpr int realtimeTimeoutMs = 0;
constexpr int offlineTimeoutMs = 1000;
// A step this close to 1 counts as 1, so a rounding error in the ratio of two rates does not send
// equal rates through the resampler.
constexpr double unityStepTolerance = 1e-9;
constexpr double stretchTolerance = 1e-6;
constexpr int tapsBefore = 7;
// The 16 taps reach 7 samples before the whole position and 8 after it, so 8 extra samples on
// either side cover both.
constexpr int resampleMargin = 8;

constexpr auto nowMs = core::monotonicMillis;

/// A reader of the host that counts and times every read.
class TimedSourceReader : public juce::AudioFormatReader {
public:
    // The base class is built before `inner`, so the format name is read while `source` still owns
    // the reader; only then is it moved.
    explicit TimedSourceReader(std::unique_ptr<SourceReader> source)
        : juce::AudioFormatReader(nullptr, source->getFormatName()), inner(std::move(source))
    {
        // JUCE callers read these public fields directly, so they have to mirror the inner
        // reader's; the buffering reader takes its own format from them.
        sampleRate = inner->sampleRate;
        bitsPerSample = inner->bitsPerSample;
        lengthInSamples = inner->lengthInSamples;
        numChannels = inner->numChannels;
        usesFloatingPointData = inner->usesFloatingPointData;
    }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        const double started = nowMs();
        const bool ok =
            inner->readSamples(destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
        hostReadStats().record(started, nowMs(), startSampleInFile, !ok);
        return ok;
    }

private:
    std::unique_ptr<SourceReader> inner;
};

// Nearest sample to a time, with halves going up: 2.5 gives 3 and -2.5 gives -2. A time that has
// no 64-bit sample gives the smallest value.
std::int64_t toSamples(double seconds, double rate) noexcept
{
    const double samples = std::floor(seconds * rate + 0.5);
    // This is 2 to the power of 63, the first double past the range. Casting such a value, or NaN,
    // would be undefined, so the test must come before the cast.
    constexpr double limit = 9.2233720368547758e18;
    if (!std::isfinite(samples) || samples >= limit || samples < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(samples);
}

struct RegionSpan {
    std::int64_t start;
    std::int64_t end;
};

// A negative duration gives an empty span. An end too large for toSamples comes back as the
// smallest value, thus before the start, which is why the callers take the larger of start and
// end.
RegionSpan spanOf(const PlaybackRegion& region, double rate) noexcept
{
    const double start = region.startInPlaybackSeconds;
    return {toSamples(start, rate), toSamples(std::max(start, start + region.durationInPlaybackSeconds), rate)};
}

} // namespace

void HostReadStats::record(double startMs, double endMs, std::int64_t startSample, bool failed) noexcept
{
    if (failed)
        failures.fetch_add(1, std::memory_order_relaxed);
    // The count before the increment picks the slot, so simultaneous writers get different slots
    // until the ring wraps: read 10 goes to slot 2 of 8.
    const auto index = reads.fetch_add(1, std::memory_order_relaxed) % ringSize;
    const auto duration = static_cast<float>(endMs - startMs);
    auto& slot = ring[index];
    slot.startMs.store(startMs, std::memory_order_relaxed);
    slot.durationMs.store(duration, std::memory_order_relaxed);
    slot.startSample.store(startSample, std::memory_order_relaxed);
    // A failed exchange reloads `longest`, so the loop ends either when this duration is stored or
    // when another thread has stored one at least as long. A plain store could replace a longer
    // time with a shorter one.
    for (float longest = longestMs.load(std::memory_order_relaxed);
         duration > longest && !longestMs.compare_exchange_weak(longest, duration, std::memory_order_relaxed);)
        ;
}

HostReadRecord HostReadStats::recorded(std::uint32_t read) const noexcept
{
    const auto& slot = ring[read % ringSize];
    return {slot.startMs.load(std::memory_order_relaxed), slot.durationMs.load(std::memory_order_relaxed),
            slot.startSample.load(std::memory_order_relaxed)};
}

HostReadStats& hostReadStats() noexcept
{
    static HostReadStats stats;
    return stats;
}

std::atomic<double>& lastRenderReadMs() noexcept
{
    static std::atomic<double> stamp{0};
    return stamp;
}

// Only a weak pointer is kept here, so the thread ends with its last holder and the next call
// starts a new one. The lock spans both the check and the creation; without it two first callers
// could each start a thread.
std::shared_ptr<juce::TimeSliceThread> SharedTimeSliceThread6::acquire()
{
    static juce::SpinLock guard;
    static std::weak_ptr<juce::TimeSliceThread> holder;
    const juce::SpinLock::ScopedLockType hold(guard);
    if (auto live = holder.lock())
        return live;
    auto made = std::make_shared<juce::TimeSliceThread>("Brontal6 ARA Reader");
    made->startThread(juce::Thread::Priority::normal);
    holder = made;
    return made;
}

// At 44100 Hz against a host at 48000 Hz with blocks of 512, two seconds are 88200 samples and
// four blocks about 1882. The larger needs 2.69 buffer blocks, so 3 are taken: 98304 samples. An
// unknown source rate falls back to the host's, then to the default.
int readAheadSamples(double sourceRate, int blockSize, double hostRate) noexcept
{
    const double rate = sourceRate > 0 ? sourceRate : hostRate > 0 ? hostRate : defaultRate;
    const double scale = hostRate > 0 ? rate / hostRate : 1.0;
    const double want = std::max(2.0 * rate, std::max(blockSize, 0) * 4.0 * scale);
    const double blocks = std::max(1.0, std::ceil(std::ceil(want) / bufferBlockSamples));
    return bufferBlockSamples * static_cast<int>(blocks);
}

SourceReaders openHostReader(const AudioSource& source, juce::TimeSliceThread& thread, int blockSize, double hostRate,
                             double creatorValue)
{
    auto timed = std::make_unique<TimedSourceReader>(std::make_unique<SourceReader>(source.access));
    SourceReaders readers;
    // The buffering reader takes ownership of the released pointer and calls it from `thread`, so
    // the timing covers the host reads made there and not the copies that the audio thread takes
    // from the buffer.
    readers.buffered = std::make_unique<juce::BufferingAudioReader>(
        timed.release(), thread, readAheadSamples(source.sampleRate, blockSize, hostRate));
    readers.buffered->setReadTimeout(realtimeTimeoutMs);
    readers.sourceRate = source.sampleRate > 0 ? source.sampleRate : defaultRate;
    readers.creatorValue = creatorValue;
    return readers;
}

// Position 10.25 weighs values 3 to 18 with the kernel row a quarter of the way through the
// phases. `count` must be at least 1, or the clamp's bounds would be out of order.
float interpolate16(const float* values, int count, double position) noexcept
{
    const double whole = std::floor(position);
    // A fraction just below 1 rounds up to `phaseCount` itself, so the table is asked for that row
    // too.
    const auto phase = std::clamp<long>(std::lround((position - whole) * dsp::InterpKernelTable::phaseCount), 0,
                                        dsp::InterpKernelTable::phaseCount);
    const auto taps = dsp::kInterpKernel.row(static_cast<int>(phase));
    const auto first = static_cast<std::int64_t>(whole) - tapsBefore;
    double sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k)
        sum += values[std::clamp<std::int64_t>(first + static_cast<std::int64_t>(k), 0, count - 1)] * taps[k];
    return static_cast<float>(sum);
}

int readSourceInto(SourceReaders& readers, juce::AudioBuffer<float>& dest, int destStart, int count,
                   double sourcePosition, double step, juce::AudioBuffer<float>& scratch, bool useFallback)
{
    juce::AudioFormatReader* reader = nullptr;
    if (useFallback) {
        // A missing fallback is no failed read: it returns before either counter is raised.
        if (!readers.fallback || !readers.fallback->reader)
            return 0;
        reader = readers.fallback->reader.get();
    } else {
        reader = readers.buffered.get();
    }
    if (!reader || count <= 0)
        return 0;
    // The fallback is a bare SourceReader without the timing wrapper, so its reads are counted
    // here, with no ring record.
    if (useFallback)
        hostReadStats().reads.fetch_add(1, std::memory_order_relaxed);

    const bool stereo = reader->numChannels > 1;
    // Destination channels wrap around this number, so a mono source feeds every one of them.
    const int readerChannels = std::max(1, std::min(static_cast<int>(reader->numChannels), scratch.getNumChannels()));
    // Buffered failures are not counted here: with a zero timeout they may only mean that the
    // buffer has not filled yet. The destination is untouched at this point.
    const auto failed = [&] {
        if (useFallback) {
            readers.fallback->failures.fetch_add(1, std::memory_order_relaxed);
            hostReadStats().failures.fetch_add(1, std::memory_order_relaxed);
        }
        return 0;
    };

    // Equal rates need no interpolation: the position is rounded to a whole source sample. A block
    // longer than `scratch` is cut, and the return value tells how much was written.
    if (std::abs(step - 1.0) < unityStepTolerance) {
        count = std::min(count, scratch.getNumSamples());
        scratch.clear(0, count);
        const auto start = static_cast<juce::int64>(std::floor(sourcePosition + 0.5));
        if (!reader->read(&scratch, 0, count, start, true, stereo))
            return failed();
        if (scratch.hasBeenCleared())
            return count;
        for (int channel = 0; channel < dest.getNumChannels(); ++channel) {
            const int from = channel % readerChannels;
            // The first copy drops the cleared flag, so later channels are added instead, onto
            // zeros and with the same result.
            if (dest.hasBeenCleared())
                dest.copyFrom(channel, destStart, scratch, from, 0, count);
            else
                dest.addFrom(channel, destStart, scratch, from, 0, count);
        }
        return count;
    }

    // Position 100.5 with 512 samples at step 0.91875 ends at 570.9, so the read starts at 92 and
    // spans 488 samples. Taking the smaller and larger of both ends also covers a negative step.
    const double end = sourcePosition + count * step;
    const auto first = static_cast<juce::int64>(std::floor(std::min(end, sourcePosition))) - resampleMargin;
    const auto span = static_cast<juce::int64>(std::ceil(std::max(end, sourcePosition))) - first + resampleMargin + 1;
    // Unlike the plain copy, this path does not shorten the block: if `scratch` cannot hold the
    // whole span, nothing is written.
    if (span <= 0 || span > scratch.getNumSamples())
        return 0;
    const int n = static_cast<int>(span);
    if (!reader->read(&scratch, 0, n, first, true, stereo))
        return failed();
    for (int channel = 0; channel < dest.getNumChannels(); ++channel) {
        const float* values = scratch.getReadPointer(channel % readerChannels);
        float* out = dest.getWritePointer(channel, destStart);
        // Subtracting `first` turns the source position into an index into `scratch`. Output is
        // added, so overlapping regions mix.
        for (int j = 0; j < count; ++j)
            out[j] += interpolate16(values, n, sourcePosition + j * step - static_cast<double>(first));
    }
    return count;
}

// The tolerance grows with the length but not below that of one second: 10 microseconds for a
// region of 10 seconds, 1 microsecond for a short one.
bool isStretched(const PlaybackRegion& region) noexcept
{
    const double modification = region.durationInModificationSeconds;
    return std::abs(region.durationInPlaybackSeconds - modification) >
           std::max(std::abs(modification), 1.0) * stretchTolerance;
}

void readRegionAudio(const std::vector<PlaybackRegion*>& regions, ReaderMap& readers, double rate,
                     juce::AudioBuffer<float>& dest, std::int64_t position, int count, bool realtime,
                     juce::AudioBuffer<float>& scratch, ObjectId excluded, bool useFallback)
{
    // Stamped on every call, even when no region overlaps the block.
    lastRenderReadMs().exchange(nowMs());
    const std::int64_t blockEnd = std::max(position, position + count);
    for (const auto* region : regions) {
        const auto span = spanOf(*region, rate);
        const std::int64_t from = std::max(position, span.start);
        // For a block of 1000 to 1512 and a region of 1200 to 5000 this gives 1200 to 1512: 312
        // samples, written from offset 200. `to` never falls below `from`, so a region outside the
        // block gives an empty part.
        const std::int64_t to = std::max(from, std::min(std::max(span.start, span.end), blockEnd));
        const auto* source = region->source();
        if (from == to || isStretched(*region) || !source || (excluded != noObject && source->id == excluded))
            continue;
        const auto found = readers.find(source->id);
        if (found == readers.end())
            continue;
        auto& rec = found->second;
        // Set before every buffered read, because the same reader serves both kinds of render: in
        // real time it must not wait, offline it may wait for the buffer to fill.
        if (!useFallback && rec.buffered)
            rec.buffered->setReadTimeout(realtime ? realtimeTimeoutMs : offlineTimeoutMs);
        // Song time becomes time in the source, then source samples. At 2 s, in a region that
        // starts at 1.5 s and plays from 0.25 s, the source time is 0.75 s, or sample 33075 at
        // 44100 Hz.
        const double sourcePosition =
            (static_cast<double>(from) / rate - region->startInPlaybackSeconds + region->startInModificationSeconds) *
            rec.sourceRate;
        readSourceInto(rec, dest, static_cast<int>(from - position), static_cast<int>(to - from), sourcePosition,
                       rec.sourceRate / rate, scratch, useFallback);
    }
}

int planPrefetch(const std::vector<PlaybackRegion*>& regions, double rate, std::int64_t from, std::int64_t to,
                 PrefetchPlan& plan) noexcept
{
    if (to <= from)
        return 0;
    int size = 0;
    // Shifts later entries up by one, so `size` must be below the plan's capacity on entry. Equal
    // positions keep the order of their regions. The plan is a fixed array, so nothing is
    // allocated.
    const auto insertSorted = [&](PrefetchEntry entry) {
        int at = size;
        while (at > 0 && plan[static_cast<std::size_t>(at - 1)].position > entry.position)
            --at;
        for (int i = size; i > at; --i)
            plan[static_cast<std::size_t>(i)] = plan[static_cast<std::size_t>(i - 1)];
        plan[static_cast<std::size_t>(at)] = entry;
        ++size;
    };
    const auto removeAt = [&](int index) {
        for (int i = index; i + 1 < size; ++i)
            plan[static_cast<std::size_t>(i)] = plan[static_cast<std::size_t>(i + 1)];
        --size;
    };

    for (std::size_t i = 0; i < regions.size(); ++i) {
        const auto& region = *regions[i];
        const auto span = spanOf(region, rate);
        const auto* source = region.source();
        if (!source || !(span.start < to) || !(from < std::max(span.start, span.end)) || isStretched(region))
            continue;
        const PrefetchEntry entry{static_cast<int>(i), std::max(from, span.start), source->id};
        const auto same = std::find_if(plan.begin(), plan.begin() + size,
                                       [&](const PrefetchEntry& each) { return each.source == entry.source; });
        // One reader can buffer only one place at a time, so a source keeps its earliest position.
        // The old entry is removed first, which keeps the order and frees the room for the new
        // one.
        if (same != plan.begin() + size) {
            if (entry.position < same->position) {
                removeAt(static_cast<int>(same - plan.begin()));
                insertSorted(entry);
            }
            continue;
        }
        if (size < static_cast<int>(plan.size())) {
            // With the plan full, its last entry is the latest position; an earlier one pushes it
            // out, and a later or equal one is dropped.
            insertSorted(entry);
        } else if (entry.position < plan.back().position) {
            --size;
            insertSorted(entry);
        }
    }
    return size;
}

void planRegionReads(const std::vector<PlaybackRegion*>& regions, ReaderMap& readers, double rate, std::int64_t from,
                     std::int64_t to, ObjectId excluded)
{
    PrefetchPlan plan;
    const int entries = planPrefetch(regions, rate, from, to, plan);
    for (int i = 0; i < entries; ++i) {
        const auto& entry = plan[static_cast<std::size_t>(i)];
        if (excluded != noObject && entry.source == excluded)
            continue;
        const auto found = readers.find(entry.source);
        if (found == readers.end() || !found->second.buffered)
            continue;
        auto& rec = found->second;
        const auto& region = *regions[static_cast<std::size_t>(entry.regionIndex)];
        // The read below is made only to move the buffering, so it must not wait, and its result
        // and samples are ignored.
        rec.buffered->setReadTimeout(realtimeTimeoutMs);
        auto at = static_cast<juce::int64>(std::max(
            0.0, (static_cast<double>(entry.position) / rate - region.startInPlaybackSeconds +
                  region.startInModificationSeconds) *
                     rec.sourceRate));
        // A resampled read begins this many samples before its position, so buffering from the
        // position itself would miss the first taps.
        if (std::abs(rec.sourceRate - rate) >= unityStepTolerance)
            at = std::max<juce::int64>(0, at - resampleMargin);
        float left = 0, right = 0;
        float* channels[] = {&left, &right};
        (void)rec.buffered->read(channels, 2, at, 1);
    }
}

bool readReaderInChunks(juce::AudioFormatReader& reader, std::int64_t start, std::int64_t length,
                        juce::AudioBuffer<float>& buffer, const std::atomic<bool>* cancel,
                        const std::function<void(std::int64_t)>& progress, int chunk)
{
    constexpr int defaultChunk = 65536;
    // The buffer's length is an int, so longer ranges are refused before the cast.
    if (length <= 0 || start < 0 || length > std::numeric_limits<int>::max())
        return false;
    const int channels = std::max(1, static_cast<int>(reader.numChannels));
    const int frames = static_cast<int>(length);
    // A buffer of the right shape is kept as it is. Resizing neither keeps nor clears the
    // contents, so after a failure the part not yet read is undefined.
    if (buffer.getNumSamples() != frames || buffer.getNumChannels() != channels)
        buffer.setSize(channels, frames, false, false, true);
    const int step = chunk > 0 ? chunk : defaultChunk;
    std::vector<float*> at(static_cast<std::size_t>(channels));
    // `cancel` is looked at before each chunk, the first included, but not after the last, so a
    // finished read counts as done. 150000 frames in default chunks are read as 65536, 65536 and
    // 18928.
    for (int done = 0; !cancel || !cancel->load();) {
        const int n = std::min(step, frames - done);
        for (int channel = 0; channel < channels; ++channel)
            at[static_cast<std::size_t>(channel)] = buffer.getWritePointer(channel, done);
        if (!reader.read(at.data(), channels, start + done, n))
            return false;
        done += n;
        if (progress)
            progress(done);
        if (done >= frames)
            return true;
    }
    return false;
}

} // namespace bt6::ara
