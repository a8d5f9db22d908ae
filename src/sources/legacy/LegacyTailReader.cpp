/*
 * Serves ranges of audio frames from one open file. `read` clamps the request, takes the mutex,
 * fills the shared `pcm` buffer either straight from the file or through a FLAC cursor, and
 * unpacks it into the caller's channels. The descriptor and the sample layout are fixed at
 * construction, so the frame and channel queries need no lock. The cursors, the learned frame
 * positions, `pcm` and the last error change during reads and belong to the mutex.
 */
#include "sources/legacy/LegacyTailReader.h"

#include "format/Failure.h"
#include "format/audio/PackedPcm.h"
#include "sources/readers/ReadFrames.h"

namespace bt6::fmt {
namespace {

constexpr std::size_t mostCursors = 8;

class BlobSource final : public FlacPayloadSource {
public:
    BlobSource(const fs::ReadDescriptor& openFile, const LegacySample& sample)
        : file(openFile), base(sample.payloadOffset), length(sample.payloadBytes)
    {}

    Result<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        // Clamping `offset` first keeps the unsigned subtraction from wrapping. With 100 bytes, a
        // 64-byte read at 90 gets 10 and one at 120 gets none, so a decoder cannot run on into the
        // bytes after this payload.
        const std::uint64_t left = length - std::min(offset, length);
        if (const auto arrived = readUpTo(file, base + offset, destination.first(std::min(left, destination.size()))))
            return *arrived;
        return failure(ErrorCode::ReadIo, "pread failed on a v4 FLAC blob");
    }

    std::uint64_t size() const override { return length; }

private:
    const fs::ReadDescriptor& file;
    std::uint64_t base;
    std::uint64_t length;
};

PayloadHead flacHeadOf(const LegacySample& sample)
{
    return {.codec = Codec::Flac,
            .bits = static_cast<std::uint16_t>(sample.bits),
            .sample_rate = static_cast<std::uint32_t>(sample.sampleRate),
            .channels = static_cast<std::uint16_t>(sample.channels()),
            .frames = sample.frames(),
            .plain_bytes = sample.decodedBytes()};
}

} // namespace

// Slots live in list nodes, so `source` keeps its address while splices reorder them.
struct LegacyTailReader::CursorSlot {
    std::uint32_t sample;
    BlobSource source;
    FlacStreamCursor cursor{};
};

Result<std::shared_ptr<LegacyTailReader>> LegacyTailReader::open(const std::string& path, const LegacyQub& legacy)
{
    // Refused before the file is opened, so `readFlac` never meets a float sample.
    for (std::size_t i = 0; i < legacy.samples.size(); ++i)
        if (legacy.samples[i].codec == LegacyCodec::Flac && legacy.samples[i].bits == floatPcmBits)
            return failure(ErrorCode::ModelInvalid, sampleLabel(i), ": codec-1 (FLAC) with 32-bit float payload");
    auto file = fs::openReadDescriptor(path);
    if (!file)
        return failure(ErrorCode::ReadIo, "cannot open qub: ", path);
    // The constructor is private, out of reach of `std::make_shared`.
    return std::shared_ptr<LegacyTailReader>(new LegacyTailReader(std::move(file), legacy.samples));
}

// `knownPositions` is sized from `samples`, which is declared earlier and thus already filled;
// `layout` has been moved from by then.
LegacyTailReader::LegacyTailReader(fs::ReadDescriptor openFile, std::vector<LegacySample> layout)
    : file(std::move(openFile)), samples(std::move(layout)), knownPositions(samples.size())
{}

// Defined here because destroying the list needs the complete `CursorSlot`.
LegacyTailReader::~LegacyTailReader() = default;

stream::TailReader::ReadStatus LegacyTailReader::read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                                                      stream::ChannelSpan destination)
{
    // An unknown sample has 0 frames, so this also guards the indexing below.
    if (first >= numFrames(sample))
        return {Status::OutOfRange, 0};
    const LegacySample& info = samples[sample];
    // Of 1000 frames, a request for 256 from 900 is cut to 100.
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, info.frames() - first));

    const std::scoped_lock lock(mutex);
    const auto fetched =
        info.codec == LegacyCodec::Flac ? readFlac(sample, first, frames) : readRaw(info, first, frames);
    if (!fetched) {
        lastReadError = fetched.error().message;
        return {Status::Failed, 0};
    }
    // `pcm` can hold less than `frames` when the file ends early; the full count is still
    // reported.
    stream::unpackFrames(pcm, info.bits, info.channels(), frames, destination);
    return {Status::Delivered, frames};
}

std::uint64_t LegacyTailReader::numFrames(std::uint32_t sample) const
{
    return sample < samples.size() ? samples[sample].frames() : 0;
}

std::uint32_t LegacyTailReader::numChannels(std::uint32_t sample) const
{
    return sample < samples.size() ? static_cast<std::uint32_t>(samples[sample].channels()) : 0;
}

std::string LegacyTailReader::lastError() const
{
    const std::scoped_lock lock(mutex);
    return lastReadError;
}

Result<Unit> LegacyTailReader::readRaw(const LegacySample& sample, std::uint64_t first, std::uint32_t frames)
{
    pcm.resize(frames * sample.frameBytes());
    const auto arrived = readUpTo(file, sample.payloadOffset + first * sample.frameBytes(), pcm);
    if (!arrived)
        return failure(ErrorCode::ReadIo, "pread failed");
    // A short read is no error. Trimming keeps leftover buffer contents from passing for audio.
    pcm.resize(*arrived);
    return Unit{};
}

Result<Unit> LegacyTailReader::readFlac(std::uint32_t sample, std::uint64_t first, std::uint32_t frames)
{
    BT6_TRY_VALUE(slot, cursorFor(sample));
    const auto decoded = slot->cursor.readFrames(first, frames, pcm);
    if (!decoded) {
        // After a failed decode the next read of this sample opens a new cursor, seeded with the
        // positions this one knew.
        retireCursor(slot);
        return decoded.error();
    }
    pcm.resize(*decoded * samples[sample].frameBytes());
    return Unit{};
}

Result<LegacyTailReader::Cursors::iterator> LegacyTailReader::cursorFor(std::uint32_t sample)
{
    if (const auto open = std::ranges::find(cursors, sample, &CursorSlot::sample); open != cursors.end()) {
        cursors.splice(cursors.end(), cursors, open);
        return open;
    }

    // Opened in a list of its own, so a failure neither evicts a working cursor nor leaves a
    // half-open one behind.
    Cursors fresh;
    CursorSlot& slot = fresh.emplace_back(sample, BlobSource(file, samples[sample]));
    BT6_TRY(slot.cursor.open(slot.source, flacHeadOf(samples[sample])));
    for (const auto& [firstFrame, byteOffset] : knownPositions[sample])
        slot.cursor.learnFramePosition(firstFrame, byteOffset);
    // Evicting before the splice keeps the pool at eight or fewer.
    if (cursors.size() >= mostCursors)
        retireCursor(cursors.begin());
    cursors.splice(cursors.end(), fresh);
    return std::prev(cursors.end());
}

void LegacyTailReader::retireCursor(Cursors::iterator slot)
{
    // Must come before the erase, which destroys the cursor.
    const auto learned = slot->cursor.knownPositions();
    knownPositions[slot->sample].assign(learned.begin(), learned.end());
    cursors.erase(slot);
}

} // namespace bt6::fmt
