#pragma once

#include <string>
#include <vector>

namespace bt6::params {

/// A parameter's plain value by its id.
struct ParamValue {
    std::string id;
    float value = 0.0f;

    bool operator==(const ParamValue&) const = default;
};

/// Its ids need be neither unique nor known.
using ParamValueList = std::vector<ParamValue>;

} // namespace bt6::params
