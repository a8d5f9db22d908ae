#pragma once

#include "state/block/ChunkFrame.h"
#include "state/records/ChunkExtension.h"

#include <optional>

namespace bt6::state {

/// What became of a chunk. Any `ReadStatus` converts to one, and an error among them fails the whole block.
struct ChunkOutcome {
    ChunkOutcome(fmt::ReadStatus readStatus = {}) : status(std::move(readStatus)) {}

    static ChunkOutcome applied() { return {}; }

    /// Unusable, but not worth losing the session for.
    static ChunkOutcome dropped() { return {}; }

    /// Of a version that we do not know: it is to be written back unread.
    static ChunkOutcome kept()
    {
        ChunkOutcome outcome;
        outcome.keep = true;
        return outcome;
    }

    fmt::ReadStatus status;
    bool keep = false;
};

/// A cursor over one chunk's payload that knows the conventions of all chunks and words errors with its tag.
class PayloadReader : public fmt::ByteCursor {
public:
    explicit PayloadReader(const Chunk& chunk) : ByteCursor(chunk.payload), tag(chunk.tag) {}

    /// Reads the two version fields. Gives the chunk's outcome when they settle it: missing, or of another major.
    std::optional<ChunkOutcome> readVersion(std::uint16_t knownMajor = 1)
    {
        const auto major = u16();
        minor = u16();
        if (!ok())
            return truncated("version fields");
        return major == knownMajor ? std::nullopt : std::optional(ChunkOutcome::kept());
    }

    /// For the chunks that never fail a block: missing version fields are left for the caller to find.
    bool readVersionIsForeign(std::uint16_t knownMajor = 1)
    {
        return readVersion(knownMajor).value_or(ChunkOutcome()).keep;
    }

    std::uint16_t minorVersion() const noexcept { return minor; }
    bool flag() noexcept { return u8() != 0; }
    std::string string() { return text(u16()); }

    fmt::ReadStatus readString(std::string& value, const char* field)
    {
        value = string();
        return ok() ? fmt::ReadStatus() : truncated(field);
    }

    fmt::Bytes copyOf(std::uint64_t count)
    {
        const auto view = bytes(count);
        return {view.begin(), view.end()};
    }

    bool onlyPaddingLeft() const noexcept { return remaining() < chunkAlignment; }

    /// Ends a chunk that may grow. What a newer minor version left becomes the tail; else only padding may be left.
    bool finish(ChunkExtension& extension, std::uint16_t knownMinor = 0)
    {
        extension.minorVersion = minor;
        if (minor > knownMinor)
            extension.tail = copyOf(remaining());
        return ok() && onlyPaddingLeft();
    }

    fmt::ReadStatus error(fmt::ReadCode code, const std::string& what) const
    {
        return makeReadError(code, chunkTagText(tag) + ": " + what);
    }

    fmt::ReadStatus truncated(const std::string& what) const
    {
        return error(fmt::ReadCode::Truncated, "truncated " + what);
    }
    fmt::ReadStatus outOfBounds(const std::string& what) const { return error(fmt::ReadCode::OutOfBounds, what); }
    fmt::ReadStatus trailingBytesAfter(const std::string& what) const
    {
        return outOfBounds("trailing bytes after the " + what);
    }

    /// "truncated in lane 3", or with a section "truncated pitch tail in lane 3".
    fmt::ReadStatus truncatedInLane(std::size_t lane, const std::string& section = {}) const
    {
        return truncated((section.empty() ? "" : section + " tail ") + "in lane " + std::to_string(lane));
    }

private:
    std::uint32_t tag;
    std::uint16_t minor = 0;
};

} // namespace bt6::state

/// Evaluates a `ReadStatus` and returns it from the calling function when it is an error.
#define BT6_TRY_READ(...)                                                                                              \
    do {                                                                                                               \
        if (auto bt6Status = (__VA_ARGS__); !bt6Status)                                                                \
            return bt6Status;                                                                                          \
    } while (false)
