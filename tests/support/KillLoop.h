#pragma once

#include <filesystem>
#include <functional>

namespace bt6::test {

/// Forks a process that runs `write` over and over and kills it with SIGKILL at a random moment, `kills` times, and
/// counts the rounds after which `isWhole` was false. The moments come from a fixed seed.
int killLoop(int kills, const std::function<void(int round)>& write, const std::function<bool(int round)>& isWhole);

/// The folder named by BT6_KILL_FOLDER, which outlives the process for the next start to look into; empty when the
/// variable is not set.
std::filesystem::path killFolder();

} // namespace bt6::test
