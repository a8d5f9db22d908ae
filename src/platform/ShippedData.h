#pragma once

#include <string>

namespace bt6::paths {

/// The read-only folder of data that ships with the product: starter sounds, impulse responses, model weights.
/// It is "Resources" beside the running binary (the standalone program) or one folder up (the VST3 bundle).
std::string shippedDataFolder();

} // namespace bt6::paths
