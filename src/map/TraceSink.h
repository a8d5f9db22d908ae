#pragma once

#include "core/Fn.h"
#include "core/log/Trace.h"

namespace bt6::map {

/// Takes a session's diagnostic lines; may be empty.
using TraceSink = fn::Fn<void(const std::string& line)>;

inline void sendTrace(const TraceSink& sink, std::uint16_t code, const diag::TraceArgs& args = {})
{
    if (sink)
        sink(core::formatTraceLine(code, args));
}

} // namespace bt6::map
