#pragma once

#include <string>
#include <vector>

namespace bt6::kitsense {

/// "rt_model" in the user's data folder, then in the shipped data.
std::vector<std::string> modelFolderCandidates();

/// The "weights.rsk" of the first folder that has one; empty when none has.
std::string findWeightsFile(const std::vector<std::string>& folders);

} // namespace bt6::kitsense
