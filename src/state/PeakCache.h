#pragma once

#include <span>
#include <string>
#include <vector>

/// The waveform peaks of legacy sample sets, kept so that an unchanged file loads faster the next time.
/// Not the audio thread. A cache that cannot be used only means that the peaks are computed again.
namespace bt6::peaks {

/// "PeakCache" in the data folder.
std::string peakCacheFolder();

std::string peakCachePath(const std::string& folder, const std::string& sourcePath);

/// False, with `values` empty, unless the cache was made from the source at its present size and time.
bool readPeakCache(const std::string& folder, const std::string& sourcePath, std::vector<float>& values);

void writePeakCache(const std::string& folder, const std::string& sourcePath, std::span<const float> values);

} // namespace bt6::peaks
