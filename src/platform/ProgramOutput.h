#pragma once

#include "platform/RunProgram.h"

#include <atomic>
#include <string>
#include <vector>

namespace bt6::platform {

/// How a program ended, and what it printed.
struct ProgramOutput {
    ProgramEnd end = ProgramEnd::NotStarted;
    bool crashed = false; ///< It was ended by a signal of its own.
    std::string output;   ///< Its standard output.
};

/// Runs a program with the arguments, without a shell, and collects its standard output. One that takes longer than
/// the time-out, or is still running when `cancel` is set, is killed and counts as timed out. Not the audio thread.
ProgramOutput runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments, int timeoutMs,
                                  const std::atomic<bool>* cancel = nullptr);

} // namespace bt6::platform
