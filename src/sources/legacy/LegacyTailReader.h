#pragma once

#include "format/audio/FlacStreamCursor.h"
#include "format/audio/TailReader.h"
#include "sources/legacy/LegacyPayload.h"

#include <list>
#include <memory>
#include <mutex>

namespace bt6::fmt {

/// Streams the audio of a legacy set from its file. Frames past the end of a short file are silence.
/// Reads from several threads take turns.
class LegacyTailReader final : public stream::TailReader {
public:
    static Result<std::shared_ptr<LegacyTailReader>> open(const std::string& path, const LegacyQub& legacy);
    ~LegacyTailReader() override;

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override;
    std::uint64_t numFrames(std::uint32_t sample) const override;
    std::uint32_t numChannels(std::uint32_t sample) const override;

    /// Why the last failed `read` failed; empty until one has.
    std::string lastError() const;

private:
    struct CursorSlot;
    using Cursors = std::list<CursorSlot>;

    LegacyTailReader(fs::ReadDescriptor openFile, std::vector<LegacySample> layout);

    Result<Unit> readRaw(const LegacySample& sample, std::uint64_t first, std::uint32_t frames);
    Result<Unit> readFlac(std::uint32_t sample, std::uint64_t first, std::uint32_t frames);
    Result<Cursors::iterator> cursorFor(std::uint32_t sample);
    void retireCursor(Cursors::iterator slot);

    const fs::ReadDescriptor file;
    const std::vector<LegacySample> samples;

    mutable std::mutex mutex;
    Cursors cursors;                                                          ///< least recently used first
    std::vector<std::vector<FlacStreamCursor::FramePosition>> knownPositions; ///< what retired cursors had learned
    Bytes pcm;
    std::string lastReadError;
};

} // namespace bt6::fmt
