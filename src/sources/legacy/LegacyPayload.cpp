/*
 * Turns the stored payloads of a legacy set into packed PCM, float channels or peak levels.
 * `readLegacyPcm` is the centre: it reads one payload by the offset and size in its
 * `LegacySample`, then pads raw bytes with silence or hands FLAC bytes to the decoder.
 * `readLegacySampleAudio` and the FLAC half of `measureLegacyPeaks` build on it, while raw peaks
 * are scanned block by block without holding the whole payload. Raw audio tolerates a file that
 * ends early; FLAC does not.
 */
#include "sources/legacy/LegacyPayload.h"

#include "core/threads/ParallelFor.h"
#include "dsp/math/Levels.h"
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"
#include "sources/readers/ReadFrames.h"

#include <cstdio>

namespace bt6::fmt {
namespace {

// Table for the reflected CRC-32, in which the lowest bit goes first. An entry holds the effect of
// eight shifts, so `crc32Ieee` needs one lookup per byte.
constexpr auto crcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0u);
        table[byte] = crc;
    }
    return table;
}();

/// About 1 MiB, and whole values of any width.
constexpr std::size_t scanBytes = 1048572;

qub::Qub4DecodeOut decodeFlacBlob(const qub::Qub4Blob& blob)
{
    const std::string prefix = "sample " + std::to_string(blob.sampleNumber) + ": v4 ";
    // The checksum covers the stored FLAC bytes, not the PCM, so damage is reported before any
    // decoding.
    if (const std::string mismatch = crcMismatchText(blob.bytes, blob.storedCrc); !mismatch.empty())
        return {{}, prefix + "payload " + mismatch};
    // The channel test comes first because it keeps the remainder from dividing by zero. The
    // decoder is given frames: 96000 values in 2 channels make 48000.
    if (blob.channels <= 0 || blob.length % blob.channels != 0)
        return {{},
                prefix + "length " + std::to_string(blob.length) + " not a multiple of " +
                    std::to_string(blob.channels) + " channels"};
    auto pcm = decodeFlacPayload(blob.bytes, blob.bits, blob.channels, static_cast<std::uint32_t>(blob.sampleRate),
                                 static_cast<std::uint64_t>(blob.length / blob.channels));
    if (!pcm)
        return {{}, prefix + "FLAC decode failed: " + pcm.error().message};
    return {std::move(*pcm), {}};
}

bool canDecode(const Qub4BlobDecoder* decoder)
{
    // The pointer may be null or the `std::function` empty, and calling an empty one would throw.
    return decoder != nullptr && *decoder;
}

float pcmPeak(ByteSpan pcm, int bits)
{
    const auto valueBytes = static_cast<std::size_t>(bits / 8);
    std::array<float, 4096> values;
    float peak = 0.0f;
    // Goes 4096 values at a time, which is 12288 bytes at 24 bits, so a small stack array serves a
    // payload of any size.
    for (std::size_t at = 0; at < pcm.size(); at += values.size() * valueBytes) {
        pcmToFloat(pcm.subspan(at), bits, values);
        peak = std::max(peak, dsp::peakAbs(values));
    }
    return peak;
}

float scanRawPeak(const fs::ReadDescriptor& file, const LegacySample& sample)
{
    Bytes buffer(std::min(scanBytes, sample.payloadBytes));
    float peak = 0.0f;
    // Full blocks are 1048572 bytes, which 2, 3 and 4 all divide, so no value straddles two of
    // them. An empty payload skips the loop and has peak 0.
    for (std::uint64_t done = 0; done < sample.payloadBytes; done += buffer.size()) {
        const auto block = std::span(buffer).first(std::min(buffer.size(), sample.payloadBytes - done));
        // A failed read counts as the end of the file here: the scan stops and the peak so far
        // stands.
        const std::size_t arrived = readUpTo(file, sample.payloadOffset + done, block).value_or(0);
        if (arrived == 0)
            break;
        peak = std::max(peak, pcmPeak(block.first(arrived), sample.bits));
    }
    return peak;
}

/// Returns what went wrong, if anything.
std::string measureFlacPeak(const fs::ReadDescriptor& file, LegacyQub& qub, std::size_t index,
                            const Qub4BlobDecoder& decoder)
{
    const auto pcm = readLegacyPcm(file, qub, index, &decoder);
    if (pcm) {
        qub.samples[index].nativePeak = pcmPeak(*pcm, qub.samples[index].bits);
        return {};
    }
    switch (pcm.error().code) {
    case ErrorCode::ReadIo: return sampleLabel(index) + ": I/O error reading v4 FLAC payload";
    case ErrorCode::FlacError: return sampleLabel(index) + ": v4 payload decode failed: " + pcm.error().message;
    default: return sampleLabel(index) + ": " + pcm.error().message;
    }
}

} // namespace

const Qub4BlobDecoder& legacyBlobDecoder()
{
    static const Qub4BlobDecoder decoder = decodeFlacBlob;
    return decoder;
}

std::uint32_t crc32Ieee(ByteSpan bytes) noexcept
{
    // Starts from all ones and inverts at the end, so an empty span gives 0.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : bytes)
        crc = (crc >> 8) ^ crcTable[(crc ^ byte) & 0xFF];
    return ~crc;
}

std::string crcMismatchText(ByteSpan bytes, std::uint32_t storedCrc)
{
    // The zeroed array reads as an empty string when the checksums agree. The full message takes
    // 61 characters.
    std::array<char, 80> text{};
    if (const std::uint32_t computed = crc32Ieee(bytes); computed != storedCrc)
        std::snprintf(text.data(), text.size(), "CRC-32/IEEE mismatch (stored 0x%08X, computed 0x%08X)", storedCrc,
                      computed);
    return text.data();
}

std::optional<std::size_t> readUpTo(const fs::ReadDescriptor& file, std::uint64_t offset,
                                    std::span<std::uint8_t> buffer)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        // One read may deliver less than was asked, so the loop resumes where it stopped; only 0
        // means the end of the file.
        const std::int64_t arrived = file.preadFd(buffer.subspan(done), offset + done);
        if (arrived < 0)
            return std::nullopt;
        if (arrived == 0)
            break;
        done += static_cast<std::size_t>(arrived);
    }
    return done;
}

Result<Bytes> readLegacyPcm(const fs::ReadDescriptor& file, const LegacyQub& qub, std::size_t index,
                            const Qub4BlobDecoder* decoder)
{
    // `index` must be in range and `bits` at least 8, since the raw branch divides by the bytes
    // per value.
    const LegacySample& sample = qub.samples[index];
    Bytes stored(sample.payloadBytes);
    const auto arrived = readUpTo(file, sample.payloadOffset, stored);
    if (sample.codec == LegacyCodec::Raw) {
        if (!arrived)
            return failure(ErrorCode::ReadIo, "pread failed");
        // A value that the file's end cuts in two is silence too.
        const std::size_t whole = *arrived - *arrived % static_cast<std::size_t>(sample.bits / 8);
        // With 24-bit values and 100 bytes read, `whole` is 99, so the odd byte is cleared along
        // with all that the file lacked.
        std::ranges::fill(std::span(stored).subspan(whole), 0);
        return stored;
    }

    if (!canDecode(decoder))
        return failure(ErrorCode::CodecUnknown, "v4 FLAC payload but no Qub4BlobDecoder supplied");
    // An empty `arrived` differs from any size, so this also catches a read that failed outright.
    if (arrived != stored.size())
        return failure(ErrorCode::ReadIo, "short read of v4 FLAC payload");
    auto [pcm, error] = (*decoder)({stored, sample.bits, sample.channels(), sample.sampleRate, sample.length,
                                    sample.storedCrc, static_cast<int>(index) + 1});
    if (!error.empty())
        return failure(ErrorCode::FlacError, error);
    if (pcm.size() != sample.decodedBytes())
        return failure(ErrorCode::PlainBytesMismatch, "v4 decode produced ", pcm.size(), " bytes, expected ",
                       sample.decodedBytes());
    return std::move(pcm);
}

LegacySampleAudio readLegacySampleAudio(const fs::ReadDescriptor& file, const LegacyQub& qub, std::size_t index,
                                        const Qub4BlobDecoder* decoder)
{
    if (!file)
        return {{}, "no file"};
    if (index >= qub.samples.size())
        return {{}, "sample index out of range"};
    const LegacySample& sample = qub.samples[index];
    if (!isPackedPcm(sample.bits))
        return {{}, "unsupported bit depth"};
    const auto pcm = readLegacyPcm(file, qub, index, decoder);
    if (!pcm)
        return {{}, pcm.error().message};

    std::vector<float> values(sample.values());
    pcmToFloat(*pcm, sample.bits, values);
    return {stream::deinterleave(values, static_cast<std::size_t>(sample.channels())), {}};
}

Result<Unit> measureLegacyPeaks(const fs::ReadDescriptor& file, LegacyQub& qub, const Qub4BlobDecoder* decoder)
{
    if (!canDecode(decoder) && std::ranges::count(qub.samples, LegacyCodec::Flac, &LegacySample::codec) > 0)
        qub.notes.emplace_back("v4 FLAC payloads present but no Qub4BlobDecoder supplied — native peaks fall back to "
                               "the header impulse (grouping of legacy_props files may differ from a full decode)");

    std::vector<std::string> errors(qub.samples.size());
    try {
        // Each task writes only its own sample's peak and its own slot in `errors`, so the tasks
        // share no result that needs a lock.
        core::parallelFor(qub.samples.size(), [&](std::size_t index) {
            if (LegacySample& sample = qub.samples[index]; sample.codec == LegacyCodec::Raw)
                sample.nativePeak = scanRawPeak(file, sample);
            else if (canDecode(decoder))
                errors[index] = measureFlacPeak(file, qub, index, *decoder);
        });
    } catch (const std::bad_alloc&) {
        return failure(ErrorCode::AllocationFailed, "the machine could not find the memory to read this qub's audio");
    }
    // Goes in sample order, so the error reported does not depend on which thread finished first.
    for (const std::string& error : errors)
        if (!error.empty())
            return failure(ErrorCode::ModelInvalid, error);
    return Unit{};
}

} // namespace bt6::fmt
