#pragma once

#include "params/host/ParameterTree.h"

namespace bt6 {

/// Finds out which groups of parameters have moved since it last looked. One thread at a time.
class ParameterWatch {
public:
    struct Changes {
        core::PerLane<bool> lanePanel{};
        core::PerLane<bool> stackSlots{};
        bool articulation = false;
        bool autoHat = false;
        bool pluginMix = false;
    };

    /// The tree must outlive it.
    explicit ParameterWatch(const params::ParameterTree& tree);

    Changes takeChanges();

private:
    struct Watched {
        const std::atomic<float>* value = nullptr;
        float seen = 0.0f;
        bool* mark = nullptr; ///< in `changes`
    };

    bool* markFor(const params::ParamSpec& spec);

    Changes changes;
    std::vector<Watched> watched;

    JUCE_DECLARE_NON_COPYABLE(ParameterWatch)
};

} // namespace bt6
