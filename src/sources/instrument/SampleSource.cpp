/*
 * Decodes the start of each sample through a TailReader, converts it to the session's rate and
 * serves it to readHead, which goes on from the stream's ring where a head ends. Reading runs in
 * sample order on one thread; the conversion then runs in parallel. headInfo, headAudio and tails
 * share one index from 0. The finished audio is held as a shared constant table, so copies can
 * share it.
 */
#include "sources/instrument/SampleSource.h"

#include "core/threads/ParallelFor.h"
#include "dsp/resample/Resampler.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace bt6::stream {
namespace {

/// No recording is this far below a session's rate, and its heads would fill the memory.
constexpr std::int64_t steepestUpsampling = 256;

std::uint64_t nextGeneration()
{
    // The counter is atomic because sources may be built on several threads at once; counting
    // starts at 1.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

std::uint64_t divideRoundingUp(std::uint64_t dividend, std::uint64_t divisor)
{
    return (dividend + divisor - 1) / divisor;
}

std::vector<float> convert(std::vector<float> channel, int fromRate, int toRate, std::uint64_t frames)
{
    if (fromRate != toRate)
        channel = dsp::resampleBuffer(channel, fromRate, toRate);
    // The resampler's output length may differ from the computed one, so the channel is trimmed or
    // padded with zeros to match its HeadInfo.
    channel.resize(frames);
    return channel;
}

} // namespace

std::uint64_t headFramesFor(std::uint64_t minFrames, std::uint64_t minTargetFrames, int nativeRate, int targetRate)
{
    if (nativeRate <= 0 || targetRate <= 0)
        return minFrames;
    const auto taps = static_cast<unsigned>(dsp::resampleTapCount(nativeRate, targetRate));
    // For 960 target frames at 48000 Hz from a 44100 Hz recording this gives 882 native frames,
    // plus the filter's taps.
    const std::uint64_t scaled = minTargetFrames * static_cast<unsigned>(nativeRate);
    return std::max(minFrames, divideRoundingUp(scaled, static_cast<unsigned>(targetRate)) + taps);
}

SampleSource::SampleSource(TailReader* source, int fromRate, int toRate)
    : reader(source), nativeRate(fromRate), targetRate(toRate), generation(nextGeneration()),
      taps(dsp::resampleTapCount(fromRate, toRate)), ratioNum(std::max(fromRate, 1)), ratioDen(std::max(toRate, 1))
{
    // Reduces the ratio, 44100 to 48000 becoming 147 to 160. The rates were raised to at least 1,
    // so the divisor is never zero.
    const std::int64_t divisor = std::gcd(ratioNum, ratioDen);
    ratioNum /= divisor;
    ratioDen /= divisor;
}

SampleSource::SampleSource(TailReader* source, int fromRate, int toRate, std::span<const std::uint64_t> headLengths,
                           std::uint64_t headFrames)
    : SampleSource(source, fromRate, toRate)
{
    // Returning here leaves a source without heads, which the caller notices by the count.
    if (reader == nullptr || ratioDen > steepestUpsampling * ratioNum)
        return;
    // An exception, such as one for lack of memory, discards the heads gathered so far rather than
    // leave the tables at different lengths.
    try {
        const Retained retained(reader);
        convertHeads(decodeHeads(headLengths, headFrames));
    } catch (const std::exception&) {
        *this = SampleSource(source, fromRate, toRate);
    }
}

SampleSource::HeadInfo SampleSource::describeHead(std::uint64_t frames, std::uint32_t channels,
                                                  std::uint64_t wantedFrames) const noexcept
{
    const auto num = static_cast<std::uint64_t>(ratioNum), den = static_cast<std::uint64_t>(ratioDen);
    // A partial head ends where the native and the target frames coincide, so the streamer starts at phase 0.
    const std::uint64_t aligned = divideRoundingUp(std::min(wantedFrames, frames), num) * num;
    // A partial head needs at least a filter's length of audio after it; otherwise the whole
    // sample becomes the head. At 147 to 160, 1000 wanted frames align to 1029, which become
    // exactly 1120.
    const bool partial = aligned != 0 && aligned + static_cast<unsigned>(taps) <= frames;
    const std::uint64_t headFrames = partial ? aligned : frames;
    return {frames, divideRoundingUp(frames * den, num), divideRoundingUp(headFrames * den, num), headFrames,
            static_cast<std::uint16_t>(channels)};
}

SampleSource::AudioTable SampleSource::decodeHeads(std::span<const std::uint64_t> headLengths, std::uint64_t headFrames)
{
    // The filter reaches past a head's end. Without one, the streamed part of the file need not be touched.
    const auto runOut = static_cast<unsigned>(nativeRate == targetRate ? 0 : taps);
    AudioTable decoded;
    // The first sample of zero frames ends the list. A failed read ends it too, before either
    // table grows, so both keep the same length.
    for (std::uint32_t sample = 0; reader->numFrames(sample) != 0; ++sample) {
        const std::uint64_t wanted = std::max(headFrames, sample < headLengths.size() ? headLengths[sample] : 0);
        const HeadInfo info = describeHead(reader->numFrames(sample), reader->numChannels(sample), wanted);
        const std::uint64_t withRunOut = std::min(info.headFrames + runOut, info.frames);
        FramesRead head = readFrames(*reader, sample, 0, withRunOut);
        if (head.failed)
            break;
        headInfo.push_back(info);
        decoded.push_back(std::move(head.channels));
    }
    return decoded;
}

void SampleSource::convertHeads(AudioTable decoded)
{
    // Sized before the parallel part, so that each task touches only the entries of its own
    // sample.
    tails.resize(decoded.size());
    core::parallelFor(decoded.size(), [&](std::size_t sample) {
        const HeadInfo& info = headInfo[sample];
        for (std::vector<float>& channel : decoded[sample]) {
            // Keeps the last native frames of a partial head, without the run-out. This must
            // precede the conversion, which replaces the native audio.
            if (info.headFrames < info.frames) {
                const auto head = std::span(channel).first(std::min(channel.size(), info.headFrames));
                const auto tail = head.last(std::min(head.size(), static_cast<std::size_t>(taps)));
                tails[sample].emplace_back(tail.begin(), tail.end());
            }
            channel = convert(std::move(channel), nativeRate, targetRate, info.headFramesOut);
        }
    });
    headAudio = std::make_shared<const AudioTable>(std::move(decoded));
}

SampleSource SampleSource::withRate(int newRate) const
{
    SampleSource converted(reader, std::max(nativeRate, 1), std::max(newRate, 1));
    // Only whole samples can be converted from memory. If one head is partial, the result has no
    // heads and they must be decoded again.
    if (newRate <= 0 || targetRate <= 0 || nativeRate <= 0 || headInfo.empty() ||
        !std::ranges::all_of(headInfo, &HeadInfo::isWhole))
        return converted;

    AudioTable audio = *headAudio;
    for (std::size_t sample = 0; sample < audio.size(); ++sample) {
        const HeadInfo& old = headInfo[sample];
        // Lengths are derived from the native frames, though the audio is converted from the
        // present target rate, so rounding does not add up over repeated changes.
        const HeadInfo& info =
            converted.headInfo.emplace_back(converted.describeHead(old.frames, old.channels, old.frames));
        for (std::vector<float>& channel : audio[sample])
            channel = convert(std::move(channel), targetRate, newRate, info.framesOut);
    }
    converted.tails.resize(audio.size());
    converted.headAudio = std::make_shared<const AudioTable>(std::move(audio));
    return converted;
}

std::vector<std::uint64_t> SampleSource::nativeHeadLengths() const
{
    std::vector<std::uint64_t> lengths;
    for (const HeadInfo& info : headInfo)
        lengths.push_back(info.headFrames);
    return lengths;
}

std::uint32_t SampleSource::readHead(std::uint32_t sample, int channel, std::uint64_t first,
                                     std::span<float> destination, const Continuation* stream) const noexcept
{
    const HeadInfo& info = headInfo[sample];
    if (first >= info.framesOut)
        return 0;
    // With 1000 head frames of 5000, a read of 256 from 900 takes 100 from the head; if the stream
    // has 100 available, it adds those and returns 200.
    const std::uint64_t end = std::min(info.framesOut, first + destination.size());
    std::uint64_t position = first;

    if (position < info.headFramesOut) {
        const float* head = (*headAudio)[sample][static_cast<std::size_t>(channel)].data();
        position = std::min(end, info.headFramesOut);
        std::copy(head + first, head + position, destination.begin());
    }
    if (stream != nullptr) {
        // In runs up to the ring's end: a voice reads its interpolation window again on every block.
        const std::uint64_t streamed = std::min(end, info.headFramesOut + stream->available);
        while (position < streamed) {
            // The mask wraps the position, so the ring's size must be a power of two. With a mask
            // of 1023, frame 1000 after the head allows a run of 24, and the next starts at slot
            // 0.
            const std::uint64_t slot = (position - info.headFramesOut) & stream->mask;
            const std::uint64_t run = std::min(streamed - position, stream->mask + 1 - slot);
            std::copy_n(stream->ring + slot, run, destination.begin() + static_cast<std::ptrdiff_t>(position - first));
            position += run;
        }
    }
    return static_cast<std::uint32_t>(position - first);
}

} // namespace bt6::stream
