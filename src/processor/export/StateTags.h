#pragma once

#include <string>
#include <vector>

/// What the standalone program was doing, as the tags that a crash report carries.
namespace bt6::standalone {

struct StateTagSnapshot {
    int inputMode = 0; ///< The value of "input.mode".
    bool exportRunning = false;
    bool analysisRunning = false;
    bool transportPlaying = false;
    int deviceStarts = 0;
    double deviceRate = 0.0;
    int deviceBlockSize = 0;
};

struct StateTag {
    std::string key;
    std::string value;

    bool operator==(const StateTag&) const = default;
};

/// The tags that differ between two snapshots, or all of `current`'s.
std::vector<StateTag> stateTagChanges(const StateTagSnapshot& previous, const StateTagSnapshot& current, bool all);

/// Whole hertz; "0" for what cannot be a sample rate.
std::string formatSampleRate(double hz);

} // namespace bt6::standalone
