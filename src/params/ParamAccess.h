#pragma once

#include "params/Catalogue.h"

#include <optional>

namespace bt6::params {

/// An instance's plain parameter values, for code that does not know where they are kept. Message thread.
class ParamAccess {
public:
    virtual ~ParamAccess() = default;

    /// Nothing when there is no such parameter.
    virtual std::optional<float> read(std::string_view id) const = 0;

    /// Writes a changed value as one gesture that the host sees. False when nothing was written.
    virtual bool write(std::string_view id, float value) = 0;

    /// Falls back to the catalogue's default.
    float valueOf(std::string_view id) const
    {
        const auto value = read(id);
        return value ? *value : defaultValueOf(id);
    }
};

} // namespace bt6::params
