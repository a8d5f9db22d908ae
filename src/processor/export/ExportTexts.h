#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The wording that the export's stages share.
namespace bt6::standalone {

inline constexpr const char* renderProducedNothing = "The render produced nothing.";
inline constexpr const char* formatUnreadable = "The loaded file's format could not be read back.";
/// Why a file or a set is not loaded now: one export renders one state of the lanes.
inline constexpr const char* loadDuringExport = "An export is running. Wait for it to finish, then load.";
inline constexpr const char* exportStoppedPartWay =
    "The export stopped part way (the disk is probably full). Nothing was written.";

/// In decimal units with one decimal: "999 B", "1.5 KB".
std::string formatByteCount(std::int64_t bytes);

std::string exportSpaceMessage(std::int64_t bytesNeeded, std::int64_t bytesFree);
std::string trackSpaceMessage(std::int64_t bytesNeeded, std::int64_t bytesFree);

/// The file name proposed for the export of a source: "Take 3.wav" gives "Take 3 (Brontal).wav".
std::string exportFileName(std::string_view sourcePath);

} // namespace bt6::standalone
