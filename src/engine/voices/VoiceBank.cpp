/*
 * Turns the hits of one trigger chain into sample voices and mixes them block by block. A block is
 * cut into spans at hits, chokes and level corrections, so that voices start, fade and change
 * level on the exact frame. Within a span, unstretched voices are mixed at once, while stretched
 * ones are first fed, then run in groups by hit and mixed last. Finished voices go back to the
 * pool at the block's end, and the last output frame is kept so that a cut can fade from it.
 */
#include "engine/voices/VoiceBank.h"

#include "engine/voices/SampleGain.h"
#include "engine/voices/SampleStreamer.h"
#include "sources/instrument/Instrument.h"

#include <cmath>

namespace bt6::engine {
namespace {

/// However long the host's blocks are, what a voice reads for one span fits its stream's ring.
constexpr int longestSpan = 4096;

} // namespace

void VoiceBank::prepare(const VoiceBankConfig& newConfig)
{
    config = newConfig;
    times = VoiceTimes(config.sampleRate);
    spanLimit = std::clamp(config.blockSize, 1, longestSpan);
    scratch.resize(spanLimit);
    pool.prepare(static_cast<std::size_t>(std::max(0, config.stretcherCount)),
                 {config.sampleRate, spanLimit, config.stretchBlockSeconds, config.stretchIntervalSeconds});
    // The first use of a kernel builds it, which must not fall to the audio thread.
    dsp::interpKernel(false);
    dsp::interpKernel(true);

    reset();
    lastOut = {};
    tailFramesLeft = 0;
    diagnostics.starts.clear();
    diagnostics.traces.clear();
}

bool VoiceBank::render(const VoiceContext& context, std::span<const HitRecord> hits, std::int64_t blockStart,
                       std::span<float> left, std::span<float> right, bool outputsHoldZero) noexcept
{
    // Decided before rendering: a voice that ends in this block is gone from the pool by the
    // return, yet has sounded.
    const bool nothingSounds = hits.empty() && pool.inUse().empty() && tailFramesLeft == 0;
    // The voices add to +0.
    if (!outputsHoldZero) {
        std::ranges::fill(left, 0.0f);
        std::ranges::fill(right, 0.0f);
    }
    // Without a hit or a voice, the chokes have nothing to close and the spans nothing to render.
    if (context.instrument != nullptr && spanLimit > 0 && !nothingSounds)
        renderHits(context, hits, blockStart, left, right);

    const std::int64_t blockEnd = blockStart + std::ssize(left);
    zoneChokes.clear();
    corrections.apply(pool.inUse(), blockEnd);
    pool.releaseFinished();
    if (SampleStreamer* streamer = pool.streamer())
        streamer->askForWakeIfReleasing();
    // The fade is added before `lastOut` is taken, so another cut in mid-fade starts from the full
    // output.
    if (tailFramesLeft > 0)
        addTailFade(left, right);
    if (!left.empty())
        lastOut = {left.back(), right.back()};
    return nothingSounds;
}

void VoiceBank::renderHits(const VoiceContext& context, std::span<const HitRecord> hits, std::int64_t blockStart,
                           std::span<float> left, std::span<float> right) noexcept
{
    const auto frames = static_cast<int>(left.size());
    auto hit = hits.begin();
    const ZoneChoke* choke = zoneChokes.begin();
    for (int at = 0; at < frames;) {
        // Chokes go before hits, so a choke on a hit's own frame spares the voices that hit
        // starts.
        for (; choke != zoneChokes.end() && choke->offset <= at; ++choke)
            applyChoke(*choke);
        for (; hit != hits.end() && hit->blockOffset <= at; ++hit)
            startHit(context, *hit);
        corrections.apply(pool.inUse(), blockStart + at);

        const auto nextCorrection = corrections.nextStartAfter(blockStart + at);
        // Everything due up to `at` was taken above, so the next hit or choke lies beyond it. With
        // 1000 frames, a hit at 300, a choke at 700 and no correction, the spans are 0 to 300, 300
        // to 700 and 700 to 1000. The correction is limited to the block before it is narrowed, as
        // a distant frame would not fit an int.
        const int until = std::min({frames, at + spanLimit, hit != hits.end() ? hit->blockOffset : frames,
                                    choke != zoneChokes.end() ? choke->offset : frames,
                                    static_cast<int>(std::min<std::int64_t>(nextCorrection - blockStart, frames))});
        renderSpan(*context.instrument, left.subspan(at, until - at), right.subspan(at, until - at));
        at = until;
    }
}

void VoiceBank::addChoke(int offset, int zone, int fadeFrames) noexcept
{
    if (zone >= 0)
        zoneChokes.insertSorted({offset, zone, fadeFrames}, &ZoneChoke::offset);
}

void VoiceBank::applyChoke(const ZoneChoke& choke) noexcept
{
    // A choke of zone 1 fades zones 2 and up and leaves 0 and 1 sounding. A voice already fading
    // keeps its own fade, even a longer one.
    for (Voice& voice : pool.inUse())
        if (voice.course.zone > choke.zone && !voice.amplitude.isReleasing())
            voice.amplitude.release(choke.fadeFrames);
}

void VoiceBank::startHit(const VoiceContext& context, const HitRecord& hit) noexcept
{
    HitTrace trace{hit.playPos, hit.velocity};
    const LayerEntries entries = layersOf(*context.instrument, context.params, hit.pick.sampleId, trace);
    const VoiceCourse course = courseOf(context.params, hit, entries);
    if (hit.origin == HitOrigin::Envelope)
        corrections.expect(hit, course.hitSerial, context.params);

    for (const LayerEntry& entry : entries) {
        HitTrace::Layer& traced = trace.layers[entry.layer];
        // `courseOf` asked for stretchers for the audible layers only, so a silent one may find
        // none here and is left out.
        if (course.speedRatio != course.pitchRatio && !pool.hasFreeStretcher()) {
            traced.outcome = LayerOutcome::NoStretcher;
        } else if (Voice* voice = pool.allocateVoice(!entry.isSilent(), diagnostics)) {
            startVoice(*voice, context, hit, entry, course);
            traced.outcome = LayerOutcome::Started;
            traced.slot = static_cast<int>(voice - pool.inUse().data());
        } else {
            traced.outcome = LayerOutcome::NoFreeSlot;
            ++diagnostics.refusedVoices;
        }
    }
    diagnostics.trace(trace);
}

VoiceCourse VoiceBank::courseOf(const DetectParams& params, const HitRecord& hit, const LayerEntries& entries) noexcept
{
    // A ratio that is zero, negative or NaN counts as unset: pitch becomes 1 and speed follows
    // pitch.
    const double pitch = params.pitchRatio > 0.0 ? params.pitchRatio : 1.0;
    double speed = params.speedRatio > 0.0 ? params.speedRatio : pitch;

    // The audible layers of a hit are stretched all or none, or they would drift apart.
    const auto audible = std::ranges::count(entries, false, &LayerEntry::isSilent);
    if (speed != pitch && !pool.freeStretchers(static_cast<std::size_t>(audible))) {
        // Equal ratios mean plain resampling. At pitch 1.5 and speed 1, the hit then plays at 1.5
        // and ends sooner, but its layers stay together.
        speed = pitch;
        ++diagnostics.unstretchedHits;
    }
    // A trim of 100 with a fraction of 0.25 starts at 99.75; without a trim the start is -0.25,
    // just ahead of the first frame.
    return {.zone = hit.hatIndex,
            .startFrame = hit.playPos,
            .hitSerial = ++hitSerial,
            .startPosition = std::max(hit.startTrim, 0) - static_cast<double>(hit.match.fraction),
            .pitchRatio = pitch,
            .speedRatio = speed,
            .kernel = &dsp::interpKernel(params.highQualityResampling)};
}

void VoiceBank::startVoice(Voice& voice, const VoiceContext& context, const HitRecord& hit, const LayerEntry& entry,
                           VoiceCourse course) noexcept
{
    const auto& [instrument, params, inputInverted] = context;
    course.sample = entry.sample;
    course.layer = entry.layer;

    const float tracked =
        trackingGain(*instrument, entry.sample, {hit.level, hit.rawLevel, hit.levelFromRms}, params.tracking);
    const float curved = layerCurveGain(hit.velocity, layerCurveExponent(params, entry.layer));
    const float gain = entry.sendGain * tracked * polaritySign(params, inputInverted) * curved;
    const auto sampleFrames = static_cast<std::int64_t>(instrument->heads.headInfo[entry.sample - 1].framesOut);

    // A gain that is not finite becomes silence here, while the log below records it as computed.
    // The layer's fader stays a separate factor, as it can move while the voice sounds. Only a
    // trimmed start, which may fall in mid-waveform, is faded in.
    voice.start(course,
                {.gain = std::isfinite(gain) ? gain : 0.0f,
                 .layerGain = entry.layerGain,
                 .length = lengthOf(course, sampleFrames, hit.startTrim),
                 .envelope = layerEnvelope(params, entry.layer, config.sampleRate),
                 .fadeInFrames = hit.startTrim > 0 ? times.fadeIn : 0},
                times);
    if (course.speedRatio != course.pitchRatio)
        pool.bindStretcher(voice);
    pool.bindStream(voice, instrument->heads);

    diagnostics.starts.push(
        {hit.playPos, entry.sample, entry.layer, hit.level, entry.sendGain, tracked, curved, entry.layerGain, gain});
    if (recordingPlayed && std::isfinite(hit.velocity))
        played.push(PlayedMark{std::clamp(hit.velocity, 0.0f, 1.0f), hit.playPos, ++playedSerial,
                               static_cast<std::uint32_t>(entry.sample)});
}

std::int64_t VoiceBank::lengthOf(const VoiceCourse& course, std::int64_t sampleFrames, int startTrim) const noexcept
{
    std::int64_t length =
        playingLength(sampleFrames - std::max(startTrim, 0), course.pitchRatio, course.speedRatio, times.direct) +
        (config.extraFrame ? 1 : 0);
    // Without stretching, the voice ends where the sample does. For 10000 frames from position
    // 99.75 at pitch 2, (10000 - 99.75) / 2 = 4950.125 is rounded up, which allows at most 4951
    // output frames. This also takes back the extra frame where the sample has nothing left for
    // it.
    if (course.speedRatio == course.pitchRatio) {
        const double untilSampleEnd = (static_cast<double>(sampleFrames) - course.startPosition) / course.pitchRatio;
        length = std::min(length, static_cast<std::int64_t>(std::ceil(untilSampleEnd)));
    }
    // A trim at or past the sample's end could give zero or less; the voice still gets one frame.
    return startTrim > 0 ? std::max<std::int64_t>(length, 1) : length;
}

void VoiceBank::renderSpan(const Instrument& instrument, std::span<float> left, std::span<float> right) noexcept
{
    for (Voice& voice : pool.inUse()) {
        // A stopped voice stays in the pool until the block ends, so stopping it does not disturb
        // this loop.
        if (!voice.isActive() || !isPlayable(instrument, voice.course.sample)) {
            voice.amplitude.stop();
            continue;
        }
        SampleReader reader(instrument.heads, static_cast<std::uint32_t>(voice.course.sample - 1), pool.streamer(),
                            voice.stream);
        reader.discardBefore(voice.earliestNeededFrame());
        if (voice.stretcher != nullptr)
            voice.feedStretch(reader, scratch, static_cast<int>(left.size()));
        else
            voice.renderSamples(reader, scratch, left, right);

        // A voice whose frames came too late fades out. The check for a running release counts it
        // once and keeps later spans from restarting the fade.
        if (reader.hasUnderrun() && !voice.amplitude.isReleasing()) {
            voice.amplitude.release(times.release);
            ++diagnostics.underruns;
        }
    }

    runStretchers();
    for (Voice& voice : pool.inUse())
        if (voice.isActive() && voice.stretcher != nullptr)
            voice.mixStretched(scratch, left, right);
}

void VoiceBank::runStretchers() noexcept
{
    const auto isWaiting = [](const Voice& voice) {
        return voice.isActive() && voice.stretcher != nullptr && voice.stretcher->request.outputCount > 0;
    };
    for (const Voice& leader : pool.inUse()) {
        if (!isWaiting(leader))
            continue;
        // The layers of one hit run as a group, which keeps them in phase.
        core::FixedList<dsp::StretchSlot*, maxVoicesPerHit> group;
        for (const Voice& voice : pool.inUse())
            if (isWaiting(voice) && voice.course.hitSerial == leader.course.hitSerial)
                group.push(voice.stretcher);
        dsp::StretchSlot::processGroup(group);
        // An emptied request no longer waits, so the hit's other voices do not lead the group
        // again.
        for (dsp::StretchSlot* served : group)
            served->request = {};
    }
}

void VoiceBank::addTailFade(std::span<float> left, std::span<float> right) noexcept
{
    for (std::size_t i = 0; i < left.size() && tailFramesLeft > 0; ++i) {
        // The share is 1 on the first frame and 1/ramp on the last. `tailFramesLeft` carries over,
        // so a fade longer than the block goes on in the next.
        const float share = static_cast<float>(tailFramesLeft--) / static_cast<float>(times.ramp);
        left[i] += share * tailStart[0];
        right[i] += share * tailStart[1];
    }
}

void VoiceBank::applyLayerGains(const LayerGains& layerGain) noexcept
{
    for (Voice& voice : pool.inUse())
        voice.amplitude.setLayerGain(layerGain[voice.course.layer]);
}

void VoiceBank::reset() noexcept
{
    // Only starts the fades; the voices stay in the pool and need further blocks to die away.
    for (Voice& voice : pool.inUse())
        voice.amplitude.release(times.release);
    zoneChokes.clear();
    corrections.clear();
}

void VoiceBank::cutForInstrument(bool fadeTail) noexcept
{
    pool.stopAll();
    corrections.clear();
    // Stopping at once can leave a step in the output; the tail decays from the last frame to
    // bridge it.
    if (fadeTail) {
        tailStart = lastOut;
        tailFramesLeft = times.ramp;
    }
}

void VoiceBank::setRecordingPlayed(bool on) noexcept
{
    if (on)
        played.clear();
    recordingPlayed = on;
}

VoiceStatistics VoiceBank::statistics() const noexcept
{
    VoiceStatistics result;
    for (const Voice& voice : pool.inUse()) {
        if (!voice.isActive())
            continue;
        ++result.sounding;
        result.muted += voice.amplitude.isMuted() ? 1 : 0;
        result.largestLevel = std::max(result.largestLevel, std::abs(voice.level()));
    }
    return result;
}

} // namespace bt6::engine
