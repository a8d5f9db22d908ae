/*
 * Turns a set on disk into one held in memory, in which every payload has the same rate. The
 * common rate is settled first, from the rates of all samples, because each sample is then decoded
 * against it. Decoding yields a payload and also edits the sample's entry in a copy of the model,
 * so the result is created from that copy only after the last sample. The first failure ends the
 * whole load.
 */
#include "sources/instrument/WholeSetDecoding.h"

#include "dsp/resample/Resampler.h"
#include "format/Qub6SampleSource.h"
#include "sources/build/CommonValue.h"
#include "sources/build/SetDraft.h"
#include "sources/readers/MemorySampleSource.h"
#include "sources/readers/ReadFrames.h"

#include <cmath>

namespace bt6::sources {
namespace {

using namespace fmt;

void rescaleBounds(SmplEntry& entry, int fromRate, int toRate, std::uint64_t newFrames)
{
    if (!entry.playback_start && !entry.playback_end)
        return;
    const auto scale = [&](std::uint64_t frame) {
        return std::min(static_cast<std::uint64_t>(std::llround(static_cast<double>(frame) * toRate / fromRate)),
                        newFrames);
    };
    // A missing start counts as 0, a missing end as the new length. The end stays at least one
    // frame past the start where the sample has room: from 96000 to 48000, frames 101 and 102 both
    // round to 51, and the end becomes 52.
    const std::uint64_t start = scale(entry.playback_start.value_or(0));
    entry.playback_start = start;
    entry.playback_end =
        std::max(entry.playback_end ? scale(*entry.playback_end) : newFrames, std::min(start + 1, newFrames));
}

Result<PayloadBlob> decodeSample(Qub6SampleSource& source, std::uint32_t sample, int commonRate, SmplEntry& entry)
{
    const std::uint64_t frames = source.numFrames(sample);
    const auto channels = static_cast<int>(source.numChannels(sample));
    const auto nativeRate = static_cast<int>(source.sampleRate(sample));
    // Compares lengths by cross-multiplying, without a division. A native rate of 0 makes the
    // right side 0, so such a sample is refused before its rate is used as a divisor.
    const bool fitsOnePayload =
        frames * static_cast<unsigned>(commonRate) <= maxPayloadFrames * static_cast<unsigned>(nativeRate);
    if (frames == 0 || channels > 2 || !fitsOnePayload)
        return Error{ErrorCode::ModelInvalid, "sample geometry"};
    stream::FramesRead audio = stream::readFrames(source, sample, 0, frames);
    if (audio.frames != frames)
        return Error{ErrorCode::ReadIo, "sample read"};

    if (nativeRate != commonRate) {
        for (auto& channel : audio.channels)
            channel = dsp::resampleBuffer(channel, nativeRate, commonRate);
        rescaleBounds(entry, nativeRate, commonRate, audio.channels.front().size());
        // The stored peak belongs to the audio before conversion, and filtering can change it.
        entry.peak.reset();
    }
    return storeWholeAndRaw(entry, lib::WavData::fromFloat(stream::interleave(audio.channels), channels, commonRate));
}

} // namespace

Result<std::shared_ptr<MemorySampleSource>> decodeWholeSet(const std::string& path, const Qub6ReaderPolicy& policy)
{
    BT6_TRY_VALUE(source, Qub6SampleSource::open(path, policy));
    Qub6Model model = source->file().model();
    if (source->size() == 0 || source->size() != model.samples.size())
        return Error{ErrorCode::ModelInvalid, "sample count"};

    std::vector<std::uint64_t> rates;
    for (std::uint32_t sample = 0; sample < source->size(); ++sample)
        rates.push_back(source->sampleRate(sample));
    const auto commonRate = static_cast<int>(lib::mostCommonValue(rates));
    if (commonRate == 0)
        return Error{ErrorCode::ModelInvalid, "no rate"};

    auto blobs = std::make_shared<std::vector<PayloadBlob>>();
    for (std::uint32_t sample = 0; sample < source->size(); ++sample) {
        BT6_TRY_VALUE(blob, decodeSample(*source, sample, commonRate, model.samples[sample]));
        blobs->push_back(std::move(blob));
    }
    return MemorySampleSource::create(model, std::move(blobs));
}

} // namespace bt6::sources
