#pragma once

#include "engine/audition/TaggedRanges.h"
#include "platform/Files.h"

#include <array>
#include <atomic>

namespace bt6::engine {

/// Sources 0 to 5 are the lanes' separated stems, in lane order.
inline constexpr int mainInputSource = 6;
inline constexpr int auditionSources = 7;

/// Interleaves two channels as the archive stores them: a sample that is not finite becomes 0. `knownSilent`: both
/// channels are already known to be +0.
void interleaveFinite(const float* left, const float* right, std::span<float> interleaved,
                      bool knownSilent = false) noexcept;

/// Stereo audio of seven sources, filed by timeline position in a nameless temporary file that lasts as long as the
/// archive. The file is a row of pages of 4096 frames in the order of first need; recording a passage again overwrites
/// it in place. One thread at a time. Without a file, every write and read fails.
class AuditionArchive {
public:
    static constexpr std::int64_t maxReadFrames = 6144000;

    AuditionArchive();

    /// Replaces what the source had from `start` on with interleaved frames.
    bool write(int source, std::int64_t start, std::span<const float> interleaved, std::int64_t tag);

    /// Stores a whole source from position 0; reads past its end then give silence. False when cancelled, too.
    bool writeWhole(int source, const float* left, const float* right, std::int64_t frames,
                    const std::atomic<bool>* cancel = nullptr);

    /// Interleaved frames, never past the end of the range that holds `start`. False leaves `out` empty.
    bool read(int source, std::int64_t start, std::int64_t frames, std::vector<float>& out);

    void eraseRange(int source, std::int64_t start, std::int64_t end);
    std::vector<TaggedRange> listRanges(int source, std::int64_t from, std::int64_t to) const;

    /// A page or a range has been refused because there were too many.
    bool isFull() const noexcept { return full; }

private:
    struct Source {
        /// The file offset of each page, by its number on the timeline.
        std::map<std::int64_t, std::int64_t> pages;
        TaggedRanges ranges;
        /// Of a source that was written whole.
        std::int64_t completeLength = 0;
    };

    bool accepts(int source, std::int64_t start, std::int64_t frames) const noexcept;
    bool writePiece(Source& source, std::int64_t position, std::span<const float> samples);
    bool readPiece(const Source& source, std::int64_t position, std::span<float> samples);

    std::vector<char> streamBuffer;
    fs::FileHandle file;
    std::array<Source, auditionSources> sources;
    std::int64_t pageCount = 0;
    /// Where the file stands if the last thing done was a write; one that goes on from there needs no seek.
    std::optional<std::int64_t> lastWriteEnd;
    bool full = false;
};

} // namespace bt6::engine
