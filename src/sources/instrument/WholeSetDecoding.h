#pragma once

#include "core/Result.h"
#include "format/Qub6ReaderPolicy.h"

#include <memory>
#include <string>

namespace bt6::fmt {
class MemorySampleSource;
} // namespace bt6::fmt

namespace bt6::sources {

/// Every sample of the version-6 set at `path`, decoded into memory and converted to the set's most common rate, with
/// the playback bounds of a converted sample scaled to match. Not the audio thread.
fmt::Result<std::shared_ptr<fmt::MemorySampleSource>> decodeWholeSet(const std::string& path,
                                                                     const fmt::Qub6ReaderPolicy& policy);

} // namespace bt6::sources
