/*
 * Turns audio into new samples of the edited set: it finds the sounds, cuts and fades them, brings
 * them to the set's sample rate, and passes them to the view model's addSampleFromPcm.
 * addSamplesFromAudio sorts a clip into silence, one sound or several hits, and gives a single
 * sound to addSingleSample. addCapturedHits finds hits in a mono recording and leaves the adding
 * to addFoundHits. Names, rates and hashes are read from the live samples of the owner's model at
 * each call.
 */
#include "ui/qubedit/logic/SampleAdding.h"

#include "ui/qubedit/logic/ClipAnalysis.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include "core/bytes/Crypto.h"
#include "sources/build/CommonValue.h"
#include "sources/preview/PreviewClip.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace bt6::ui::qubedit::logic {
namespace {

constexpr double fadeInSeconds = 0.0005;
// At 48000 Hz the two lengths come to 24 frames of fade in and 384 of fade out, before cutClip
// limits them to half the clip.
constexpr double fadeOutSeconds = 0.008;
constexpr int audibleTailMs = 10;
// Nine digits keep the next number within 32 bits: after 999999999 comes 1000000000, which still
// fits.
constexpr std::size_t mostNumberDigits = 9;

Digest128 hashOf(std::span<const float> values)
{
    // Covers the raw bytes of the floats, without rate or channel count. Audio must be at its
    // final rate before it is hashed, and one differing bit makes a different hash.
    return fmt::blake2b128({reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
}

bool isSilent(std::span<const float> values)
{
    // Tests for exact zero, not for a level, so very quiet noise is not silent. An empty span is.
    return std::none_of(values.begin(), values.end(), [](float v) { return std::fabs(v) > 0.0f; });
}

template <typename Visit>
void forEachLive(const QubEditModel& model, Visit&& visit)
{
    for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
        const Sample& sample = model.samples[slot];
        // The index must lead back to this slot; that leaves out entries of samples no longer in
        // use.
        const auto live = model.uidIndex.find(sample.uid);
        if (live != model.uidIndex.end() && live->second == static_cast<std::int32_t>(slot))
            visit(sample);
    }
}

/// The root mean square of the channel mean over frames [first, end).
double channelMeanRms(std::span<const float> interleaved, std::int32_t channels, std::uint64_t first, std::uint64_t end)
{
    if (first >= end)
        return 0.0;
    const auto width = static_cast<std::size_t>(channels);
    double squares = 0.0;
    for (std::uint64_t f = first; f < end; ++f) {
        // Channels are averaged before squaring, so opposite signals cancel: a stereo frame of 1
        // and -1 adds 0, while 1 and 1 adds 1.
        double mean = 0.0;
        for (std::size_t c = 0; c < width; ++c)
            mean += interleaved[f * width + c];
        mean /= channels;
        squares += mean * mean;
    }
    return std::sqrt(squares / static_cast<double>(end - first));
}

std::string numbered(const std::string& prefix, std::int64_t number)
{
    return prefix + " " + std::to_string(number);
}

} // namespace

std::int32_t SampleAdding::commonSampleRate() const
{
    std::vector<std::uint64_t> rates;
    forEachLive(owner.model, [&](const Sample& sample) { rates.push_back(sample.sampleRate); });
    return static_cast<std::int32_t>(lib::mostCommonValue(rates));
}

std::vector<float> SampleAdding::resampleToSetRate(std::vector<float> values, std::int32_t channels,
                                                   std::int32_t& sampleRate) const
{
    const std::int32_t target = commonSampleRate();
    // With no usable set rate, or one that already matches, the audio comes back unchanged and
    // sampleRate keeps its value. Otherwise sampleRate is overwritten with the new rate, and
    // callers must go on with that one.
    if (target <= 0 || target == sampleRate || channels <= 0 || sampleRate <= 0)
        return values;
    std::vector<float> converted = lib::resampleClip(values, channels, sampleRate, target);
    sampleRate = target;
    return converted;
}

std::vector<float> SampleAdding::cutClip(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                                         std::int64_t start, std::int64_t end, std::int32_t& clipRate) const
{
    clipRate = sampleRate;
    if (channels <= 0)
        return {};
    const auto width = static_cast<std::size_t>(channels);
    const std::int64_t frames = end > start ? end - start : 0;
    // Starts as zeros, so a range that reaches outside the audio gives silence of the requested
    // length, and one with end at or before start gives an empty clip.
    std::vector<float> clip(width * static_cast<std::size_t>(frames), 0.0f);
    const auto available = static_cast<std::int64_t>(audio.size() / width);
    if (0 <= start && start < end && end <= available) {
        const auto n = static_cast<std::size_t>(frames);
        // Each fade is held to half the clip so that the two can't overlap. A cut of 100 frames at
        // 48000 Hz gets 24 frames of fade in and 50 of fade out instead of 384.
        const auto fadeIn =
            std::min<std::size_t>(static_cast<std::size_t>(std::lround(sampleRate * fadeInSeconds)), n / 2);
        const auto fadeOut =
            std::min<std::size_t>(static_cast<std::size_t>(std::lround(sampleRate * fadeOutSeconds)), n / 2);
        std::vector<float> buffer(n);
        for (std::size_t c = 0; c < width; ++c) {
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = audio[(static_cast<std::size_t>(start) + i) * width + c];
            // A half cosine whose steps stop short of both ends, thanks to the + 1 terms: with 24
            // frames the gain runs from about 0.004 to about 0.996. No frame is wasted on a gain
            // of exactly 0 or 1.
            for (std::size_t j = 0; j < fadeIn; ++j)
                buffer[j] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(j + 1) /
                                                                     static_cast<double>(fadeIn + 1)));
            for (std::size_t j = 0; j < fadeOut; ++j)
                buffer[n - fadeOut + j] *=
                    static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(j + 1) /
                                                            static_cast<double>(fadeOut + 1)));
            for (std::size_t i = 0; i < n; ++i)
                clip[i * width + c] = buffer[i];
        }
    }
    // Resampled after the fades, so their lengths are counted at the source rate. clipRate then
    // reports the rate of the returned clip.
    return resampleToSetRate(std::move(clip), channels, clipRate);
}

std::int32_t SampleAdding::nextNumberFor(const std::string& prefix) const
{
    std::int64_t largest = 0;
    // The space belongs to the lead, and only digits may follow. For "Snare", the names "Snare 7"
    // and "Snare 07" both count as 7, while "Snare Rim 9" is ignored.
    const std::string lead = prefix + " ";
    forEachLive(owner.model, [&](const Sample& sample) {
        const std::string_view name = sample.name;
        if (!name.starts_with(lead))
            return;
        const std::string_view digits = name.substr(lead.size());
        if (digits.empty() || digits.size() > mostNumberDigits ||
            !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return;
        std::int64_t number = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), number);
        largest = std::max(largest, number);
    });
    // One above the largest number in use, or 1 when there is none; gaps below the largest are not
    // filled.
    return static_cast<std::int32_t>(largest + 1);
}

std::set<Digest128> SampleAdding::liveSampleHashes() const
{
    std::set<Digest128> hashes;
    forEachLive(owner.model, [&](const Sample& sample) {
        // A sample without a stored hash can't be recognised as a duplicate.
        if (sample.plainHash)
            hashes.insert(*sample.plainHash);
    });
    return hashes;
}

bool SampleAdding::addSingleSample(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                                   const std::string& name, const std::optional<lib::trim::Thresholds>& trims,
                                   bool* duplicate, SampleTarget target)
{
    // Cleared first, so an early return for unusable input doesn't report a duplicate.
    if (duplicate != nullptr)
        *duplicate = false;
    if (channels <= 0 || sampleRate <= 0 || audio.empty() || isSilent(audio))
        return false;
    const std::set<Digest128> known = liveSampleHashes();
    std::int32_t rate = sampleRate;
    // Converted before hashing, so that a 44100 Hz clip offered to a 48000 Hz set is compared in
    // the form in which it would be added.
    std::vector<float> converted = resampleToSetRate({audio.begin(), audio.end()}, channels, rate);
    if (known.contains(hashOf(converted))) {
        if (duplicate != nullptr)
            *duplicate = true;
        return false;
    }
    const std::uint64_t frames = converted.size() / static_cast<std::size_t>(channels);
    lib::trim::FrameRange range{0, frames};
    if (trims)
        range = lib::trim::findAudibleRange(converted, channels, rate, *trims, audibleTailMs);
    // Has to be measured before the next call moves the audio away. It covers the audible range
    // only, so silence at the ends doesn't lower the level.
    const double rms = channelMeanRms(converted, channels, range.first, range.end);
    const std::uint64_t uid = owner.addSampleFromPcm(name, std::move(converted), channels, rate, rms,
                                                     static_cast<std::uint32_t>(target.layer),
                                                     static_cast<std::uint32_t>(target.articulation), Analysis{});
    if (uid == 0)
        return false;
    // Trimming sets play bounds and leaves the whole audio in the sample.
    if (range.first > 0 || range.end < frames)
        owner.model.setPlayBounds(uid, range.first, range.end);
    return true;
}

std::int32_t SampleAdding::addSamplesFromAudio(std::span<const float> audio, std::int32_t channels,
                                               std::int32_t sampleRate, const std::string& prefix,
                                               const std::optional<lib::trim::Thresholds>& trims,
                                               std::int64_t& lastHitEnd, std::int32_t* duplicates, SampleTarget target)
{
    if (duplicates != nullptr)
        *duplicates = 0;
    const ClipAnalysis clip = analyseClip(audio, channels, sampleRate);
    switch (clip.kind) {
    case ClipKind::Silent: return 0;
    case ClipKind::OneSound: {
        bool duplicate = false;
        // One sound takes the prefix as its name without a number, and lastHitEnd is not changed.
        const bool added = addSingleSample(audio, channels, sampleRate, prefix, trims, &duplicate, target);
        if (duplicate && duplicates != nullptr)
            *duplicates = 1;
        return added ? 1 : 0;
    }
    case ClipKind::Hits: break;
    }
    // Taken once, so that two equal hits of one recording both go in.
    const std::set<Digest128> known = liveSampleHashes();
    std::int32_t added = 0;
    for (std::size_t i = 0; i < clip.hits.size(); ++i) {
        const FoundHit& hit = clip.hits[i];
        std::int32_t rate = sampleRate;
        std::vector<float> cut = cutClip(audio, channels, sampleRate, hit.start, hit.end, rate);
        // Hashed after the cut, fades and resampling, which is the form passed on below. Equal
        // hits are compared with the set as it was before this call, not with each other.
        if (known.contains(hashOf(cut))) {
            if (duplicates != nullptr)
                ++*duplicates;
            continue;
        }
        const std::uint64_t uid = owner.addSampleFromPcm(
            numbered(prefix, static_cast<std::int64_t>(i) + 1), std::move(cut), channels, rate, hit.rms,
            static_cast<std::uint32_t>(target.layer), static_cast<std::uint32_t>(target.articulation), Analysis{});
        if (uid == 0)
            continue;
        ++added;
        // Counted in frames of the source recording, not of the resampled clip, and it only grows
        // from the value the caller passed in.
        lastHitEnd = std::max(lastHitEnd, hit.end);
    }
    return added;
}

std::int32_t SampleAdding::addCapturedHits(std::span<const float> mono, std::int32_t sampleRate,
                                           const std::string& prefix, std::int64_t fromFrame, std::int64_t toFrame,
                                           std::int64_t& lastHitEnd, SampleTarget target)
{
    if (sampleRate < 1)
        return 0;
    HitFinder finder;
    return addFoundHits(mono, sampleRate, finder.findHits(mono, sampleRate), prefix, fromFrame, toFrame, lastHitEnd,
                        target);
}

std::int32_t SampleAdding::addFoundHits(std::span<const float> mono, std::int32_t sampleRate,
                                        std::span<const FoundHit> hits, const std::string& prefix,
                                        std::int64_t fromFrame, std::int64_t toFrame, std::int64_t& lastHitEnd,
                                        SampleTarget target)
{
    if (sampleRate < 1)
        return 0;
    // Read once before the loop and then counted up here, so the model's names are not searched
    // again for each hit.
    std::int64_t number = nextNumberFor(prefix);
    std::int32_t added = 0;
    for (const FoundHit& hit : hits) {
        // A hit must lie wholly inside the window; a negative toFrame means no upper limit. With
        // 1000 to 5000, hits at 900 to 1200 and at 4800 to 5100 are both skipped.
        if (hit.start < fromFrame || (toFrame >= 0 && hit.end > toFrame))
            continue;
        std::int32_t rate = sampleRate;
        std::vector<float> cut = cutClip(mono, 1, sampleRate, hit.start, hit.end, rate);
        const std::uint64_t uid = owner.addSampleFromPcm(numbered(prefix, number), std::move(cut), 1, rate, hit.rms,
                                                         static_cast<std::uint32_t>(target.layer),
                                                         static_cast<std::uint32_t>(target.articulation), Analysis{});
        if (uid == 0)
            continue;
        ++added;
        // Moves on only after a sample was added, so numbers stay consecutive even when hits are
        // skipped or refused. Hits are not compared with existing samples here, unlike in
        // addSamplesFromAudio.
        ++number;
        lastHitEnd = std::max(lastHitEnd, hit.end);
    }
    return added;
}

} // namespace bt6::ui::qubedit::logic
