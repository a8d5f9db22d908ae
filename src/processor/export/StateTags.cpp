/*
 * Turns two snapshots of the program's state into key and value texts, keeping those that differ,
 * or the full set when asked. Values always come from the current snapshot; the previous one only
 * decides what counts as changed.
 */
#include "processor/export/StateTags.h"

namespace bt6::standalone {
namespace {

const char* modeName(int inputMode)
{
    constexpr const char* names[] = {"live", "drum", "kit"};
    return inputMode >= 0 && inputMode < std::ssize(names) ? names[inputMode] : "unknown";
}

} // namespace

std::vector<StateTag> stateTagChanges(const StateTagSnapshot& previous, const StateTagSnapshot& current, bool all)
{
    std::vector<StateTag> tags;
    const auto list = [&](bool changed, const char* key, std::string value) {
        if (all || changed)
            tags.push_back({key, std::move(value)});
    };

    const auto rate = formatSampleRate(current.deviceRate);
    list(previous.inputMode != current.inputMode, "mode", modeName(current.inputMode));
    list(previous.exportRunning != current.exportRunning, "export_running", current.exportRunning ? "yes" : "no");
    list(previous.analysisRunning != current.analysisRunning, "analysis_running",
         current.analysisRunning ? "yes" : "no");
    list(previous.transportPlaying != current.transportPlaying, "transport",
         current.transportPlaying ? "playing" : "stopped");
    list(previous.deviceStarts != current.deviceStarts, "device_starts", std::to_string(current.deviceStarts));
    // Rates are compared as the text they produce, so a drift from 44100.0 to 44100.2 Hz adds no
    // tag.
    list(formatSampleRate(previous.deviceRate) != rate, "device_rate", rate);
    list(previous.deviceBlockSize != current.deviceBlockSize, "device_block", std::to_string(current.deviceBlockSize));
    return tags;
}

std::string formatSampleRate(double hz)
{
    constexpr double highestHz = 10'000'000.0;
    // NaN fails both comparisons and gives "0". The upper limit keeps the cast within the range of
    // long, and adding 0.5 rounds to the nearest hertz.
    return hz > 0.0 && hz <= highestHz ? std::to_string(static_cast<long>(hz + 0.5)) : "0";
}

} // namespace bt6::standalone
