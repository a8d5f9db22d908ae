/*
 * Runs one of two trackers over a lane's input and turns its findings into a `LaneAnalysis`. `run`
 * resets on a gap between blocks, advances the chosen tracker, feeds it the block and lets
 * `describe` shift the onsets to the lane's clock. Detection overrides are kept in atomics and
 * merged with the defaults in `trackerSettings`, from where `applyDetection` hands them to the
 * trackers.
 */
#include "engine/scan/FrontEnd.h"

namespace bt6::engine {
namespace {

/// Neither tracker reports more onsets than one for this many frames, and a few more.
constexpr std::size_t framesPerOnset = 64;
constexpr std::size_t spareOnsets = 8;

} // namespace

void FrontEnd::prepare(const DetectorConfig& newConfig, int lane)
{
    config = newConfig;
    sampleRate = config.sampleRate;
    spectral.prepare(config.laneTrackerSettings(lane), config.blockSize);
    spectral.levelTestsOn = true;
    envelopeOn = false;
    // Reserved here so that `describe` can copy onsets without allocating: a block size of 512
    // gives room for 512 / 64 + 8 = 16.
    onsets.reserve(static_cast<std::size_t>(config.blockSize) / framesPerOnset + spareOnsets);
    applyDetection();
    reset();
}

void FrontEnd::setPreChainMode(bool useEnvelopeTrigger, std::int64_t lookahead, int drumClass)
{
    config.lookahead = lookahead;
    spectral.levelHistoryOn = dsp::runsLevelTests(dsp::drumOfLane(drumClass));
    // Staying with the spectral tracker keeps what it has heard. Choosing the envelope trigger
    // prepares and resets it even where it was already on.
    if (!useEnvelopeTrigger && !envelopeOn)
        return;
    envelopeOn = useEnvelopeTrigger;
    if (envelopeOn)
        envelope.prepare(config.envelopeSettings(drumClass), config.blockSize);
    applyDetection();
    reset();
}

void FrontEnd::applySettings(const DetectParams& params) noexcept
{
    floorOverride = params.detectFloor;
    retriggerOverrideMs = params.retriggerMs;
    detailOverride = params.detectDetail;
    envelope.useRms = params.levelMatch;
    applyDetection();
}

dsp::OnsetTrackerSettings FrontEnd::trackerSettings() const noexcept
{
    // Built from the atomic rate and not from `config`, which `prepare` overwrites, so that any
    // thread can call this.
    auto settings = DetectorConfig{.sampleRate = sampleRate}.trackerSettings();
    // A negative override leaves the default standing; 0 is a value like any other and replaces
    // it.
    const auto take = [](float& setting, float override) { setting = override >= 0.0f ? override : setting; };
    take(settings.threshold, floorOverride);
    take(settings.retriggerMs, retriggerOverrideMs);
    take(settings.peakRatio, detailOverride);
    return settings;
}

void FrontEnd::applyDetection() noexcept
{
    const auto settings = trackerSettings();
    spectral.setDetection(settings.threshold, settings.retriggerMs, settings.peakRatio);
    if (envelopeOn) {
        envelope.setThreshold(settings.threshold);
        // Passed on unmerged, so the envelope trigger receives the negative value itself where
        // nothing overrides the retrigger time, not the spectral tracker's default.
        envelope.setRetriggerMs(retriggerOverrideMs);
    }
}

void FrontEnd::reset() noexcept
{
    if (envelopeOn)
        envelope.reset();
    else
        spectral.reset();
    originPos.reset();
    heardSince.reset();
}

void FrontEnd::jump() noexcept
{
    if (envelopeOn)
        return reset();
    spectral.jump();
    originPos.reset();
    heardSince.reset();
}

void FrontEnd::reprime() noexcept
{
    if (envelopeOn)
        return reset();
    // Unlike `jump`, this keeps `heardSince`, as the analysis signal goes on unbroken; only the
    // clock's origin is taken anew from the next block.
    spectral.reprime();
    originPos.reset();
}

FrontEnd::Result FrontEnd::run(ConstStereoSpan input, std::int64_t blockStart, std::int64_t gridOrigin,
                               bool inputSilent) noexcept
{
    // The trackers count only what they have heard, so they cannot go on after the lane has been without a sound.
    if (blockStart != nextBlockStart)
        reset();
    nextBlockStart = blockStart + input.frames();
    // The first block after a reset sets the origin, and later blocks keep it. With an origin of
    // 4800, an onset that the tracker puts at 100 lies at 4900 on the lane's clock.
    originPos = originPos.value_or(blockStart);

    if (envelopeOn) {
        envelope.advance(blockStart);
        const auto found = envelope.process(input.left, input.right);
        return {describe(envelope.analysisBlock(), 0, found.hops, found.captures), found.hits, found.levels};
    }
    spectral.advance(blockStart, gridOrigin);
    const auto found = spectral.scan(input.left, input.right, inputSilent);
    auto analysis = describe(spectral.analysisBlock(), spectral.gridOffset(), found.hops, found.captures);
    analysis.signalSilent = spectral.analysisBlockSilent();
    return {analysis};
}

LaneAnalysis FrontEnd::describe(dsp::AnalysisStream::Block block, std::int64_t gridOffset,
                                std::span<const dsp::HopRecord> hops,
                                std::span<const dsp::CaptureRecord> captures) noexcept
{
    heardSince = heardSince.value_or(block.firstIndex);
    // Captures past the reserved capacity are dropped, the last ones first, since growing the
    // vector would allocate on the audio thread.
    captures = captures.first(std::min(captures.size(), onsets.capacity()));
    onsets.assign(captures.begin(), captures.end());
    for (auto& onset : onsets)
        onset.position += *originPos;

    // The trackers give a sample the position at which it ends.
    return {.grid = {config.decimation(), gridOffset + config.decimation()},
            .signal = block.samples,
            .firstIndex = block.firstIndex,
            .heardSince = *heardSince,
            .hops = hops,
            .hopOrigin = *originPos,
            .onsets = onsets,
            .floor = spectral.settings().threshold,
            .trail = analysisTrail()};
}

} // namespace bt6::engine
