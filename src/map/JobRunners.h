#pragma once

#include "core/Fn.h"

namespace bt6::map {

/// Runs a job later.
using JobRunner = fn::Fn<void(fn::Fn<void()> job)>;

/// The threads that a session is lent. Any may be empty.
struct JobRunners {
    JobRunner finishRunner;   ///< on the finishing pool
    JobRunner analysisRunner; ///< on the analysis pool
    JobRunner jobHook;        ///< on the message thread; may be called from any
};

} // namespace bt6::map
