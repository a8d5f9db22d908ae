#pragma once

#include "state/records/ChunkExtension.h"

#include <string>

namespace bt6::state {

/// Which instrument plug-in was hosted, and that plug-in's own state.
struct HostedInstrumentState {
    bool loaded = false;
    bool switchedOn = false;
    std::uint8_t formatFlag = 0; ///< 1 for VST3, 0 for AudioUnit.
    std::string fileOrIdentifier;
    std::uint32_t uniqueId = 0;
    std::string name;
    std::vector<std::uint32_t> values; ///< The first 255 are saved.
    fmt::Bytes pluginState;
    ChunkExtension extension;

    bool operator==(const HostedInstrumentState&) const = default;
};

} // namespace bt6::state
