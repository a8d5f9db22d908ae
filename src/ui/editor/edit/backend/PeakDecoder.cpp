/*
 * Turns drum samples into outlines for drawing, on a worker thread, and keeps them in a cache. A
 * request for an outline that is not cached is queued once, and the caller gets null meanwhile.
 * The worker decodes it, stores the result and posts a notice, upon which the results move to the
 * cache and the listener is told. The mutex guards only the two queues between the threads; the
 * cache, the pending set and the instrument ids are not touched by the worker.
 */
#include "ui/editor/edit/backend/PeakDecoder.h"

#include "dsp/math/Levels.h"
#include "sources/instrument/Instrument.h"

namespace bt6::ui::editor {
namespace {

constexpr int decodedSeconds = 3;
constexpr std::size_t framesPerBlock = 16;

} // namespace

edit::ReplacementPeaks makeReplacementPeaks(const stream::Channels& channels, int sampleRate)
{
    edit::ReplacementPeaks peaks;
    peaks.samplesPerBlock = framesPerBlock;
    peaks.sampleRate = sampleRate;
    peaks.magnitudes.resize(channels.empty() ? 0 : channels.front().size());
    for (const auto& channel : channels)
        std::ranges::transform(peaks.magnitudes, channel, peaks.magnitudes.begin(),
                               [](float largest, float sample) { return std::max(largest, std::abs(sample)); });

    // The last block may be short: 40 frames make blocks of 16, 16 and 8.
    for (std::span<const float> rest = peaks.magnitudes; !rest.empty();) {
        const auto block = rest.first(std::min(rest.size(), framesPerBlock));
        peaks.blockPeaks.push_back(dsp::peakAbs(block));
        rest = rest.subspan(block.size());
    }
    return peaks;
}

PeakCache::Peaks PeakDecoder::samplePeaks(int lane, int sample)
{
    followInstruments();
    const auto instrument = engine.laneInstrument(lane);
    if (!instrument || sample < 1 || sample > instrument->sampleCount)
        return nullptr;

    const PeakCache::Key key{instrument->id, sample};
    auto peaks = cache.find(key);
    // The insertion comes last in the test, so a sample that has no source is not marked as
    // pending and can be asked for again later.
    if (auto source = instrument->activeSource(); !peaks && source && pending.insert(key).second)
        enqueue({key, std::move(source), instrument->sampleCount, instrument->heads.nativeRate});
    return peaks;
}

void PeakDecoder::followInstruments()
{
    const auto former = instrumentIds;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto instrument = engine.laneInstrument(lane);
        instrumentIds[lane] = instrument ? instrument->id : 0;
    }
    // Counted over all lanes, so an instrument that is still in another lane keeps its outlines.
    for (const auto id : former)
        if (std::ranges::count(instrumentIds, id) == 0)
            cache.purge(id);
}

void PeakDecoder::collect()
{
    std::vector<Result> finished;
    {
        // The results are swapped out under the lock and handled after it, which keeps the
        // worker's wait short.
        const std::lock_guard lock(mutex);
        finished.swap(results);
    }

    followInstruments();
    for (auto& [key, peaks] : finished) {
        // The key is released even if its instrument has gone and the result is dropped; otherwise
        // that sample could never be requested again.
        pending.erase(key);
        if (std::ranges::count(instrumentIds, key.instrumentId) > 0)
            cache.insert(key, std::move(peaks));
    }
    notify();
}

void PeakDecoder::enqueue(Request request)
{
    if (!worker.isRunning())
        worker.start("bt6 peaks", [this] {
            // One wake may stand for several requests, so the queue is drained before the next
            // wait.
            while (worker.wait())
                while (const auto next = takeRequest())
                    decode(*next);
        });

    const std::lock_guard lock(mutex);
    requests.push_back(std::move(request));
    worker.wake();
}

std::optional<PeakDecoder::Request> PeakDecoder::takeRequest()
{
    const std::lock_guard lock(mutex);
    // A requested stop ends the draining even when requests are left.
    if (requests.empty() || worker.stopRequested())
        return std::nullopt;
    auto request = std::move(requests.front());
    requests.pop_front();
    return request;
}

void PeakDecoder::decode(const Request& request)
{
    // Decoding runs without the lock, so new requests can be queued meanwhile. The reader counts
    // samples from 0, and the limit is in frames: 144000 at a rate of 48000.
    const auto channels = stream::readWholeSample(request.source.get(), request.key.sample - 1, request.sampleCount,
                                                  decodedSeconds * request.sampleRate);
    auto peaks =
        std::make_shared<const edit::ReplacementPeaks>(editor::makeReplacementPeaks(channels, request.sampleRate));

    // A notice that is on its way covers this result too.
    const std::lock_guard lock(mutex);
    // Since collect empties the results under this same lock, a result that comes after it finds
    // the list empty and posts a new notice.
    if (results.empty())
        lifetime.post([this] { collect(); });
    results.push_back({request.key, std::move(peaks)});
}

} // namespace bt6::ui::editor
