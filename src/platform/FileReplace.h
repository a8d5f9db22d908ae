#pragma once

#include "platform/Files.h"

/// Writing over files, and putting finished files in place in one step. Everything here records its failure.
namespace bt6::fs {

enum class OverwriteOutcome {
    Direct,
    AfterClearingReadOnly,
    AfterDeleting,
    AsSibling, ///< the caller's path now holds the sibling's name
    Failed,
};

/// Opens a file that did not exist before. Sets `errno` on failure.
FileHandle createNew(const std::string& path) noexcept;

/// Creates a file named `path` plus a unique suffix, and on success changes `path` to that name.
FileHandle openUniqueSibling(std::string& path);

/// Opens `path` for new content by any means: as it is, made writable, deleted first, or as a unique sibling.
/// A success leaves the thread's error record as it was.
FileHandle openForOverwrite(std::string& path, OverwriteOutcome* outcome = nullptr);

/// Like `openForOverwrite`, but only ever opens a new file, so other hard links keep the old content.
FileHandle openForOverwriteLinked(std::string& path, OverwriteOutcome* outcome = nullptr);

/// Within one file system. A replaced file passes its permissions on, and stays whole when this fails.
bool renameReplacing(const std::string& source, const std::string& target);

/// Like `renameReplacing`, and the new name is on the disk before it returns.
bool renameDurable(const std::string& source, const std::string& target);

/// Like `renameReplacing`, but copies from one file system to another.
bool moveReplacing(const std::string& source, const std::string& target);

/// Gives `path` this content durably, through a temporary sibling: a failure or a crash leaves the old file whole.
bool replaceContent(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace bt6::fs
