#pragma once

#include <string>

namespace bt6::platform {

enum class ProgramEnd { NotStarted, Succeeded, Failed, TimedOut };

/// Runs a program with one argument, without a shell, and waits for it. A crash counts as a failure, which
/// `juce::ChildProcess` cannot tell from success. One that takes too long is killed.
ProgramEnd runProgram(const std::string& path, const std::string& argument, int timeoutMs);

} // namespace bt6::platform
