#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/// The export's second stage: the working file, converted to the source's rate and channels, at its destination.
namespace bt6::standalone {

struct ExportSpec {
    int bitsPerSample = 24;
    double sourceRate = 0.0;
    int channels = 0;
    double sessionRate = 0.0; ///< The rate of the working file.
    bool formatKnown = false;
};

struct ConvertOptions {
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    std::function<bool()> isCancelled;
    int blockSize = 16384;
};

struct FinalWriteResult {
    bool ok = false;
    bool cancelled = false;
    std::int64_t framesWritten = 0; ///< At the source's rate.
    std::string message;
};

/// Converts the first `frames` of the working file, without dither, gain or limiting. The destination is only
/// touched by one replacing rename of the finished file; anything else leaves it as it was and no temporary file.
FinalWriteResult writeFinalFile(const juce::File& destination, const juce::File& workingFile, std::int64_t frames,
                                const ExportSpec& spec, const ConvertOptions& options = {});

/// The sibling that holds the export until it is complete.
juce::File tempFileFor(const juce::File& destination);
void deleteTempFileFor(const juce::File& destination);

} // namespace bt6::standalone
