#pragma once

#include "format/write/FileSink.h"

namespace bt6::fmt {

/// Gives `target` the content that `produce` writes, following a symbolic link.
///
/// The target is only touched by the rename of a finished, flushed draft beside it, so a crash leaves the old file
/// whole, or no file where there was none. Where a rename cannot serve (the file has other hard links, or its folder
/// takes no new file) the draft is copied over it in place; if that copy fails midway, the draft is kept as
/// `.bt6w-<process>-<n>.qub` and the error names it. Drafts are named `.bt6w-<process>-<n>.tmp`.
Result<Unit> produceTarget(const std::string& target, const Producer& produce);

} // namespace bt6::fmt
