#include "sources/instrument/DetectorPreparation.h"

#include "dsp/detect/TriggerDetector.h"
#include "dsp/resample/Resampler.h"
#include "sources/instrument/Instrument.h"

namespace bt6::sources {
namespace {

using detect::Al6;

/// Interleaved stereo; a mono sample fills both sides.
std::vector<float> asStereo(const stream::Channels& channels, std::size_t mostFrames)
{
    if (channels.empty())
        return {};
    const std::vector<float>&left = channels.front(), &right = channels[channels.size() > 1 ? 1 : 0];
    std::vector<float> stereo;
    for (std::size_t frame = 0; frame < std::min(left.size(), mostFrames); ++frame)
        stereo.insert(stereo.end(), {left[frame], right[frame]});
    return stereo;
}

/// Converts straight from the recording, so that the sample is filtered once and not twice.
std::vector<float> readAtAnalysisRate(stream::TailReader& reader, std::uint32_t sample, int nativeRate,
                                      int analysisRate)
{
    const std::uint64_t wanted = stream::headFramesFor(0, Al6::headLength, nativeRate, analysisRate) + 1;
    auto channels = stream::readFrames(reader, sample, 0, std::min(reader.numFrames(sample), wanted)).channels;
    for (auto& channel : channels)
        channel = dsp::resampleBuffer(channel, nativeRate, analysisRate);
    return asStereo(channels, Al6::headLength);
}

/// Quick alignment is the lane's choice and no part of what was learned.
int restore(Al6& detector, const DetectorSnapshotCache::Snapshot& snapshot)
{
    const bool quickAlign = detector.quickAlign();
    detector = *snapshot.detector;
    detector.setQuickAlign(quickAlign);
    return snapshot.measured;
}

} // namespace

int DetectorPreparation::prepare(Al6& detector) const
{
    if (!detector.fresh)
        return analyse(detector);
    const auto referenceCount = static_cast<int>(detector.references().size());
    if (const auto snapshot = instrument.snapshots.find(detector.settings(), referenceCount))
        return restore(detector, snapshot);
    const int measured = analyse(detector);
    instrument.snapshots.store(detector, referenceCount, measured);
    return measured;
}

int DetectorPreparation::reconfigure(Al6& detector, const detect::DetectorSettings& settings) const
{
    if (const auto snapshot = instrument.findDetectorSnapshot(settings))
        return restore(detector, snapshot);
    detector.configure(settings, instrument.sampleCount);
    return prepare(detector);
}

int DetectorPreparation::analyse(Al6& detector) const
{
    const stream::SampleSource& heads = instrument.heads;
    const int decimation = detector.decimationFactor(), analysisRate = instrument.rate / decimation;
    const auto reader =
        decimation >= 2 && heads.nativeRate > 0 && analysisRate > 0 ? instrument.activeSource() : nullptr;
    const stream::Retained retained(reader.get());

    int measured = 0;
    for (std::uint32_t sample = 0; std::cmp_less(sample, instrument.sampleCount); ++sample) {
        if (sample < instrument.roomChannelOf.size() && instrument.roomChannelOf[sample] != 0)
            continue;
        // Audio that can no longer be read is still there in its head.
        std::vector<float> stereo;
        if (reader)
            stereo = readAtAnalysisRate(*reader, sample, heads.nativeRate, analysisRate);
        const bool atAnalysisRate = !stereo.empty();
        if (stereo.empty() && sample < heads.headCount())
            stereo = asStereo((*heads.headAudio)[sample], static_cast<std::size_t>(decimation * Al6::headLength));
        detector.learnReference(static_cast<int>(sample), stereo, atAnalysisRate);
        ++measured;
    }
    detector.resetHitState();
    return measured;
}

} // namespace bt6::sources
