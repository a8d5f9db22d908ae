#pragma once

#include "platform/RunProgram.h"

#include <atomic>
#include <string>
#include <vector>

namespace bt6::platform {

/// Which of a program's streams are collected. Standard error that is not collected goes where the caller's goes.
enum class CollectedStreams { Output, OutputAndErrors };

/// How a program ended, and what it printed.
struct ProgramOutput {
    ProgramEnd end = ProgramEnd::NotStarted;
    bool crashed = false; ///< It was ended by a signal of its own.
    int signal = 0;       ///< That signal, when it crashed.
    int exitStatus = -1;  ///< Its exit status, when it exited.
    std::string output;   ///< Its standard output, with its errors among it when they are collected.
};

/// Runs a program with the arguments, without a shell, and collects its output. One that takes longer than the
/// time-out, or is still running when `cancel` is set, is killed and counts as timed out. Not the audio thread.
ProgramOutput runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments, int timeoutMs,
                                  const std::atomic<bool>* cancel = nullptr,
                                  CollectedStreams streams = CollectedStreams::Output);

} // namespace bt6::platform
