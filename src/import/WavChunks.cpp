/*
 * Reads the audio of a WAV file by walking its RIFF chunks. `scanWavChunks` opens a `WavFile`,
 * whose `read` checks the head, collects the format and the place of the audio, checks the format,
 * and only then loads the audio bytes. Each step relies on the one before, and the reads of file
 * bytes go through `readExactAt`. Failures come back as errors, including running out of memory.
 */
#include "import/WavChunks.h"

#include "format/Failure.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadHead.h"
#include "import/AudioFileReader.h"
#include "platform/ReadDescriptor.h"

namespace bt6::lib {
namespace {

using namespace fmt;
using enum ErrorCode;

constexpr std::size_t riffHeadBytes = 12, chunkHeaderBytes = 8, basicFormatBytes = 16, extensibleFormatBytes = 40;
constexpr int integerTag = 1, floatTag = 3, extensibleTag = 0xFFFE;

// Fields as stored in the file, unchecked until `checkFormat` has passed.
struct Format {
    int tag;
    int channels;
    std::uint32_t rate;
    int bits;
};

// A `dataOffset` of 0 means that no data chunk was found; a real one can't start there, since the
// RIFF head comes first.
struct Contents {
    std::optional<Format> format;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};

class WavFile {
public:
    // Opening may fail without notice here; `checkHead` reports it.
    explicit WavFile(const std::string& path) : name("'" + path + "'"), file(fs::openReadDescriptor(path)) {}

    Result<WavData> read(std::uint64_t chunkHeaderLimit) const
    {
        BT6_TRY(checkHead());
        BT6_TRY_VALUE(contents, walkChunks(chunkHeaderLimit));
        if (!contents.format || contents.dataOffset == 0)
            return failure(ModelInvalid, name, " carries no fmt/data chunk");
        const auto [tag, channels, rate, bits] = *contents.format;
        // Must precede the division below, which a channel count of 0 could turn into a division
        // by zero, and the narrowing of `rate` to int.
        BT6_TRY(checkFormat(*contents.format));

        // Rounds down, so a partial last frame is dropped: 1003 bytes of 16-bit stereo give 250
        // frames, and the last 3 bytes are not read.
        const std::uint64_t frames = contents.dataBytes / packedBytes(1, channels, bits);
        if (frames == 0)
            return failure(ModelInvalid, name, ": no audio frames");
        // Tested before the audio buffer is allocated.
        if (frames > maxPayloadFrames)
            return failure(PayloadHeadInvalid, name, ": ", frames, " frames; the per-payload limit is ",
                           maxPayloadFrames);
        BT6_TRY_VALUE(pcm, readExactAt(contents.dataOffset, packedBytes(frames, channels, bits), "audio"));
        return WavData{bits, channels, static_cast<int>(rate), frames, std::move(pcm)};
    }

private:
    // All `count` bytes or an error. The buffer is allocated before reading, so callers bound
    // `count` first.
    Result<Bytes> readExactAt(std::uint64_t offset, std::uint64_t count, std::string_view what) const
    {
        Bytes bytes(count);
        if (!file.preadAll(bytes, offset))
            return failure(ReadIo, "WAV ", what, " read failed on ", name);
        return bytes;
    }

    Result<Unit> checkHead() const
    {
        if (!file)
            return failure(ReadIo, "cannot open ", name);
        // `cmp_less` compares a signed size correctly with an unsigned one, so a negative size
        // fails here too, before `walkChunks` casts it to unsigned.
        if (std::cmp_less(file.size(), riffHeadBytes))
            return failure(ReadIo, "read failed on ", name);
        BT6_TRY_VALUE(head, readExactAt(0, riffHeadBytes, "header"));
        // The four size bytes between the two marks are not looked at; the walk goes by the real
        // file size.
        if (!asText(head).starts_with("RIFF") || !asText(head).ends_with("WAVE"))
            return failure(ModelInvalid, name, " is not a RIFF/WAVE file");
        return Unit{};
    }

    // Visits chunks to the end of the file even once format and audio are found, so a later chunk
    // of the same kind replaces an earlier one.
    Result<Contents> walkChunks(std::uint64_t limit) const
    {
        const auto fileBytes = static_cast<std::uint64_t>(file.size());
        Contents contents;
        for (std::uint64_t offset = riffHeadBytes, headersRead = 0; offset + chunkHeaderBytes <= fileBytes;
             ++headersRead) {
            // Tested before the read: with a limit of 3, a fourth header fails the scan even if
            // the audio was already seen.
            if (headersRead >= limit)
                return failure(ModelInvalid, "WAV chunk scan requires at least ", headersRead + 1,
                               " headers; the current read-policy limit is ", limit);
            BT6_TRY_VALUE(header, readExactAt(offset, chunkHeaderBytes, "chunk"));
            const std::uint64_t body = offset + chunkHeaderBytes, length = readU32(&header[4]);
            // The subtraction can't wrap, as the loop condition leaves room for the header. A
            // chunk that claims more than the file holds ends the walk, and what was found before
            // it stands.
            if (length > fileBytes - body)
                break;
            if (asText(header).starts_with("fmt ") && length >= basicFormatBytes) {
                BT6_TRY_VALUE(format, readFormat(body, length));
                contents.format = format;
            } else if (asText(header).starts_with("data")) {
                contents.dataOffset = body;
                contents.dataBytes = length;
            }
            // Chunks are padded to an even length: a body of 5 bytes takes up 6. Without this
            // step, the next header would be read one byte early.
            offset = body + length + length % 2;
        }
        return contents;
    }

    Result<Format> readFormat(std::uint64_t offset, std::uint64_t length) const
    {
        // In the extensible layout the real tag is the first two bytes of the subformat, at offset
        // 24. A shorter chunk keeps the extensible tag, which `checkFormat` refuses.
        const bool isLong = length >= extensibleFormatBytes;
        BT6_TRY_VALUE(body, readExactAt(offset, isLong ? extensibleFormatBytes : basicFormatBytes, "format"));
        const int tag = readU16(&body[0]);
        return Format{tag == extensibleTag && isLong ? readU16(&body[24]) : tag, readU16(&body[2]), readU32(&body[4]),
                      readU16(&body[14])};
    }

    Result<Unit> checkFormat(const Format& format) const
    {
        const auto [tag, channels, rate, bits] = format;
        if (channels != 1 && channels != 2)
            return failure(ModelInvalid, name, ": ", channels, " channels — the importer takes 1 or 2");
        if (!isImportableRate(rate))
            return failure(ModelInvalid, name, ": rate ", rate, " outside ", lowestImportRate, "..", highestImportRate);
        // Tag and width must fit together: 32 bits pass only as float, and a 64-bit float is
        // refused.
        if (!(tag == integerTag && isIntegerPcm(bits)) && !(tag == floatTag && bits == floatPcmBits))
            return failure(ModelInvalid, name, ": format ", tag, " / ", bits,
                           "-bit — the importer takes PCM 16/24 or float 32");
        return Unit{};
    }

    std::string name;
    fs::ReadDescriptor file;
};

} // namespace

Result<WavData> scanWavChunks(const std::string& path, std::uint64_t chunkHeaderLimit)
{
    // Covers the construction too. `bad_alloc` means that memory ran out, `length_error` that the
    // size is beyond what a vector can hold.
    try {
        return WavFile(path).read(chunkHeaderLimit);
    } catch (const std::bad_alloc&) {
        return failure(AllocationFailed, "not enough memory to import WAV");
    } catch (const std::length_error&) {
        return failure(AllocationFailed, "WAV allocation exceeds this machine's limits");
    }
}

} // namespace bt6::lib
