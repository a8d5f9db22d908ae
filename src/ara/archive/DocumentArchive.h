#pragma once

#include "core/bytes/Bytes.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

/// The archive that the host keeps in its document for us: every track's plug-in state, and either the map state
/// block of a document's only track or a container of copied objects. All numbers are little-endian and unaligned; a
/// string is a u32 byte length and the bytes.
namespace bt6::ara {

/// The six tags of the archive code in one table: archive, object container, the processor's state block, and the
/// three chunks of that block that a copied selection leaves behind.
inline constexpr std::string_view archiveTags = "BT6ABT6PBT6SCURVKSIMDSIM";

namespace tags {
inline constexpr std::string_view archive = archiveTags.substr(0, 4);
inline constexpr std::string_view container = archiveTags.substr(4, 4);
inline constexpr std::string_view stateBlock = archiveTags.substr(8, 4);
/// The chunks that hold curves and similarity data, which a copy into another document would make stale.
inline constexpr std::string_view copyStripped = archiveTags.substr(12, 12);
} // namespace tags

/// What the readers accept; the writers store what they are given.
inline constexpr std::uint32_t maxTrackCount = 0x1000;
inline constexpr std::uint32_t maxIdCount = 0x10000;
inline constexpr std::uint32_t maxStringBytes = 0x10000;

/// The order of a track that still waits for the instance that plays its clips.
inline constexpr std::int64_t pendingTrackOrder = std::numeric_limits<std::int64_t>::min();

/// One stored track.
struct TrackRecord {
    std::string name;
    std::int64_t order = 0;
    /// Persistent ids of the host's audio modifications that the track's instance played.
    std::vector<std::string> ids;
    /// The instance's plug-in state, exactly as the host would have saved it.
    fmt::Bytes state;

    bool operator==(const TrackRecord&) const = default;
};

/// One record of a copied selection.
struct ObjectRecord {
    std::string name;
    std::int64_t order = 0;
    /// `clipListSignature` of the track's complete clip list; 0 is read as not computed.
    std::uint64_t signature = 0;
    std::vector<std::string> clipIds;
    /// The audio source of each clip at store time; may be shorter than `clipIds`.
    std::vector<std::string> sourceIds;
    fmt::Bytes state;

    bool operator==(const ObjectRecord&) const = default;
};

struct DocumentArchive {
    /// Empty, an object container, or the map state block of the document's only track.
    fmt::Bytes blob;
    std::vector<TrackRecord> tracks;
};

/// Why an archive was refused.
enum class ArchiveError : std::uint8_t { None, ShortHeader, WrongMagic, Version, Checksum, Structure, TrailingBytes };

struct ArchiveReadResult {
    bool ok = false;
    ArchiveError errorKind = ArchiveError::None;
    std::string message;
    fmt::Bytes blob;
    std::vector<TrackRecord> tracks;
};

enum class ContainerError : std::uint8_t { None, Structure, Version, TrailingBytes };

struct ContainerReadResult {
    /// The bytes begin with the container's magic. Other bytes are simply not a container.
    bool present = false;
    bool ok = false;
    ContainerError errorKind = ContainerError::None;
    std::string message;
    std::vector<ObjectRecord> records;
};

/// Reads fields from a view it does not own. Every test is on the bytes that remain, so no length or count can move
/// it past the end.
class ArchiveCursor {
public:
    explicit ArchiveCursor(fmt::ByteSpan input) noexcept : view(input) {}

    bool has(std::uint64_t count) const noexcept { return count <= view.size() - pos; }
    std::size_t remaining() const noexcept { return view.size() - pos; }
    bool atEnd() const noexcept { return pos == view.size(); }

    /// Each read takes its field only when it fits, and says so.
    bool u32(std::uint32_t& value) noexcept;
    bool u64(std::uint64_t& value) noexcept;
    bool i64(std::int64_t& value) noexcept;
    bool string(std::string& text);
    bool bytes(std::uint64_t count, fmt::Bytes& out);

private:
    fmt::ByteSpan view;
    std::size_t pos = 0;
};

/// A version-2 archive.
fmt::Bytes writeDocumentArchive(const DocumentArchive& archive);
/// Hands out nothing of an archive that it refuses.
ArchiveReadResult readDocumentArchive(fmt::ByteSpan bytes);

fmt::Bytes writeObjectContainer(const std::vector<ObjectRecord>& records);
ContainerReadResult readObjectContainer(fmt::ByteSpan bytes);

/// FNV-1a over the ids, each closed by the byte 0xFF, from a seed that stored signatures depend on. Never 0.
std::uint64_t clipListSignature(const std::vector<std::string>& clipIds) noexcept;

} // namespace bt6::ara
