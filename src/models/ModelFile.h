#pragma once

#include "models/ModelError.h"
#include "models/WipedVector.h"

#include <string>

namespace bt6::kitsense {

/// The sizes that one kind of model file may have, and the errors by which it fails.
struct ModelFileRules {
    std::int64_t leastBytes;
    std::int64_t mostBytes;
    ModelError cannotOpen;
    ModelError unknownSize;
    ModelError wrongSize;
    ModelError cutShort;
};

WipedBytes readModelFile(const std::string& path, const ModelFileRules& rules);

} // namespace bt6::kitsense
