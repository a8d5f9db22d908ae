#pragma once

#include "import/AutoTrim.h"
#include "library/index/IndexRecord.h"
#include "platform/Files.h"

#include <set>

// The ".btm" files in which the measurements of plain audio files are kept; see docs/formats.md.
// Not the audio thread.
namespace bt6::lib {

/// Changes with the audio file and with the trim.
std::string measurementFileName(const std::string& absolutePath, const fs::FileStatus& status,
                                const trim::AutoTrim& autoTrim);

bool isMeasurementFile(std::string_view path);

/// The whole file. The trailer's `fileBytes` has to be its length for it to be read back.
fmt::Bytes buildMeasurementHead(const IndexRecord& trailer, fmt::ByteSpan payload);

/// A failure leaves an earlier file as it was.
bool writeMeasurementFile(const std::string& path, fmt::ByteSpan image);

/// Returns the trailer.
fmt::Result<IndexRecord> readMeasurementFile(const std::string& path);

/// Removes measurements that are not kept, and temporary files, once they are a week old. Returns how many.
std::size_t pruneMeasurementFolder(const std::string& folder, const std::set<std::string>& keptPaths,
                                   std::int64_t nowSeconds);

} // namespace bt6::lib
