#pragma once

#include "format/write/Qub6Sink.h"
#include "platform/Files.h"

#include <functional>

namespace bt6::fmt {

/// Writes the whole content of a file.
using Producer = std::function<Result<Unit>(Qub6Sink&)>;

/// Runs `produce` into `file`, which is open at `path`, and closes it. Without a `file`, the first byte written
/// creates one, so a producer that fails before that leaves nothing. A file that was not completed is deleted.
Result<Unit> writeThroughSink(const std::string& path, fs::FileHandle file, const Producer& produce);

} // namespace bt6::fmt
