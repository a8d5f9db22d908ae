#pragma once

#include "format/container/Directory.h"
#include "format/container/Superblock.h"
#include "platform/ReadDescriptor.h"

#include <optional>
#include <string>

namespace bt6::fmt {

enum class DirectorySource { SuperblockPointer, FooterPointer, LinearScan };

struct FoundDirectory {
    Directory directory;
    DirectorySource source = DirectorySource::SuperblockPointer;
    std::optional<std::uint64_t> signatureSlotStart; ///< Absent when a scan met neither directory nor signature.
    std::vector<std::string> warnings;
};

/// Finds a file's directory through the superblock, else through the footer, else by walking all its chunks.
/// When every way fails, the error is the most telling one. `superblock.file_bytes` must be the file's size.
Result<FoundDirectory> findDirectory(const fs::ReadDescriptor& file, const Superblock& superblock,
                                     const Qub6ReaderPolicy& policy);

} // namespace bt6::fmt
