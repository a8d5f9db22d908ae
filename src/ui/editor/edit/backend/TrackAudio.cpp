/*
 * Reads a lane's audio from whichever source has it: the loaded file first, then, depending on the
 * call, the host's ARA audio, the windows captured around hits, or the audition cache. An empty
 * result from one source is the signal to try the next. Reads differ in how they treat gaps,
 * either marking them as NaN or turning them to silence. The articulation estimate builds on the
 * original audio, decimates it and hands it to a hit analyzer.
 */
#include "ui/editor/edit/backend/TrackAudio.h"

#include "dsp/articulation/HitAnalyzer.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/StereoDecimator.h"
#include "models/modelset/KitModelSet.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/standalone/StandaloneFilePlayer.h"
#include "sources/readers/ReadFrames.h"

namespace bt6::ui::editor {
namespace {

using map::finish::PullStatus;

// Room to look for the attack on either side of a hit, and the extra audio read before a hi-hat
// hit.
constexpr double attackSearchSeconds = 0.01;
constexpr double hatLookbackSeconds = 0.02;

/// Analysis samples read on either side for the decimator to settle in.
constexpr std::int64_t filterMargin = 512;

// Turns gaps marked as NaN, and infinite samples, into silence.
void silenceNonFinite(std::vector<float>& samples) noexcept
{
    std::ranges::replace_if(
        samples, [](float sample) { return !std::isfinite(sample); }, 0.0f);
}

/// Each value of a window stands for `decimation` frames.
void paintHitWindows(const map::MapStore& store, int lane, std::int64_t start, std::span<float> samples)
{
    // A window ends at its hit, so hits up to one window length past the end are searched too, as
    // their windows may reach back into the range. With a length of 1024, a hit at 5000 covers
    // 3977 to 5000.
    const std::int64_t end = start + std::ssize(samples), length = map::windowFrames(store.decimation);
    for (const auto& hit : store.trackMap.hitsIn(lane, {start, end + length})) {
        const auto window = store.captureRing.matchingWindow(hit.captureSerial, lane, hit.position);
        if (window.empty())
            continue;
        const auto first = hit.position - length + 1;
        // Clipped to the requested range on both sides. With a decimation of 4, frames 0 to 3 of
        // the window repeat its first value. Where windows overlap, the hit visited last wins.
        for (auto position = std::max(first, start); position < std::min(first + length, end); ++position)
            samples[position - start] = window[(position - first) / store.decimation];
    }
}

} // namespace

TrackAudio::TrackAudio(Brontal6AudioProcessor& owner) noexcept : processor(owner), context(owner.context()) {}

// Mixes to mono. A start outside the file gives an empty result, but a read past its end is filled
// with zeros: 300 samples from 900 in a file of 1000 are 100 real ones and 200 zeros. The count
// must not be negative.
std::vector<float> TrackAudio::readFile(std::int64_t start, std::int64_t count) const
{
    const auto file = processor.filePlayer().audio();
    if (!file || start < 0 || start >= file->getNumSamples())
        return {};

    const auto* left = file->getReadPointer(0, static_cast<int>(start));
    // For a mono file this is channel 0 again, so the average leaves its level unchanged.
    const auto* right = file->getReadPointer(std::min(1, file->getNumChannels() - 1), static_cast<int>(start));
    std::vector<float> mono(count);
    std::transform(left, left + std::min(count, file->getNumSamples() - start), right, mono.begin(),
                   [](float l, float r) { return 0.5f * (l + r); });
    return mono;
}

// Tries the file, then the ARA audio, then the captured hit windows. In the last case NaN marks
// the samples that no window covers, so a caller can tell a gap from silence.
std::vector<float> TrackAudio::readWithGaps(int lane, std::int64_t start, std::int64_t count) const
{
    if (!core::isLane(lane) || count < 1)
        return {};
    auto samples = readFile(start, count);
    if (samples.empty() && context.isAraBound())
        context.extensions.ara->readTrackAudio(start, count, samples, true);
    if (samples.empty()) {
        samples.assign(count, NAN);
        paintHitWindows(context.map.store, lane, start, samples);
    }
    return samples;
}

std::vector<float> TrackAudio::read(int lane, std::int64_t start, std::int64_t count) const
{
    auto samples = readWithGaps(lane, start, count);
    // Nothing but gaps counts as no audio and gives an empty result, while a partly covered range
    // keeps its length and has silence in its gaps.
    if (std::ranges::all_of(samples, [](float sample) { return std::isnan(sample); }))
        return {};
    silenceNonFinite(samples);
    return samples;
}

// The clip has one channel when it comes from the file and two interleaved ones when it comes from
// the cache, so callers must check the channel count. Kit mode skips the file and reads the lane's
// own source.
lib::PreviewClip TrackAudio::readOriginal(int lane, std::int64_t start, std::int64_t count) const
{
    const auto& store = context.map.store;
    lib::PreviewClip clip{.channels = 1, .rate = store.sessionRate};
    if (!core::isLane(lane) || start < 0 || count < 1)
        return clip;

    if (!store.kitMode)
        clip.samples = readFile(start, count);
    if (clip.samples.empty()) {
        clip.channels = 2;
        context.auditionCache.readRange(store.kitMode ? lane : engine::mainInputSource, start, count, clip.samples);
    }
    silenceNonFinite(clip.samples);
    return clip;
}

// Gives mono audio and tells a read worth repeating from one that failed.
PullStatus TrackAudio::readForSpectrum(int lane, bool fromStem, std::int64_t start, std::int64_t count,
                                       std::vector<float>& mono) const
{
    if (!fromStem) {
        mono = readFile(start, count);
        return mono.empty() ? context.map.readLaneAudio(lane, start, count, mono) : PullStatus::Delivered;
    }

    std::vector<float> stereo;
    // A cache that gave up this time is reported as NotYet, so the request is tried again later.
    if (context.auditionCache.readRange(lane, start, count, stereo) == OriginalAuditionCache::ReadResult::GaveUp)
        return PullStatus::NotYet;
    // Two values are needed for each frame, so a short read fails instead of running past the end
    // below.
    if (std::ssize(stereo) != 2 * count)
        return PullStatus::Failed;
    mono.resize(count);
    for (std::size_t frame = 0; frame < mono.size(); ++frame)
        mono[frame] = 0.5f * (stereo[2 * frame] + stereo[2 * frame + 1]);
    return PullStatus::Delivered;
}

// Gives notMeasurable for lanes without articulations and for negative positions.
float TrackAudio::estimateArticulation(int lane, std::int64_t position) const
{
    if (!engine::hasArticulations(lane) || position < 0)
        return dsp::HitAnalyzer::notMeasurable;

    const auto& store = context.map.store;
    const int factor = store.decimation;
    const double rate = static_cast<double>(store.sessionRate) / factor;
    const auto models = store.kitMode ? context.engine.kitSense().modelSet() : nullptr;

    dsp::HitAnalyzer analyzer;
    analyzer.prepare(rate);
    analyzer.setSensitivity(context.engine.laneBank().autoHatThreshold());
    analyzer.model = models ? models->articulationModels() : nullptr;

    const std::int64_t search = dsp::roundHalfUp(attackSearchSeconds * rate);
    const auto before = search + (lane == core::Lane::Hat ? dsp::roundHalfUp(hatLookbackSeconds * rate)
                                                          : dsp::HitAnalyzer::ringFor(rate, lane));
    const auto after = dsp::captureLength - search + dsp::HitAnalyzer::lengthFor(rate, core::Lane::Toms);
    // The spans count decimated samples, so they are multiplied by the factor. At 48000 Hz with a
    // factor of 4 a hi-hat needs 120 + 240 samples before the hit, plus 512 of margin, so a hit at
    // 48000 reads from 48000 - 4 * 872 = 44512.
    const auto start = std::max<std::int64_t>(0, position - factor * (before + filterMargin));
    auto audio = readOriginal(lane, start, position + factor * (after + filterMargin) - start);
    // The decimator takes interleaved stereo, so mono audio is doubled into both channels.
    if (audio.channels == 1)
        audio.samples = stream::interleave({audio.samples, audio.samples});

    const auto signal = dsp::StereoDecimator::run(audio.samples, start, static_cast<float>(store.sessionRate), factor);
    // Converts the hit from session frames to an index in the decimated signal, whose first sample
    // is number firstIndex.
    return analyzer.alignToAttack(lane, signal.samples, position / factor - signal.firstIndex);
}

} // namespace bt6::ui::editor
