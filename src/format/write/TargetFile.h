#pragma once

#include "format/write/FileSink.h"

namespace bt6::fmt {

/// Gives `target` the content that `produce` writes, following a symbolic link.
///
/// A new file is written directly. An existing one is only touched by the rename of a finished, flushed draft, so a
/// crash leaves it whole. Where a rename cannot serve (the file has other hard links, or its folder takes no new
/// file) the draft is copied over it in place; if that copy fails midway, the draft is kept and the error names it.
Result<Unit> produceTarget(const std::string& target, const Producer& produce);

} // namespace bt6::fmt
