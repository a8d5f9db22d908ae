#pragma once

#include "platform/Files.h"
#include "ui/qubedit/logic/AddedPcm.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <functional>

// Measuring the recorded attack of samples for the automatic sort: prepared on the message thread, run on a
// worker, applied on the message thread only while the set and its file are still the ones it was made from.
namespace bt6::ui::qubedit::logic {

/// A sample's audio as plain floats, as the editor has it now.
using SampleAudio = AddedPcm;

/// The audio that a measurement was made on.
struct AnalysisKey {
    std::optional<Digest128> plainHash;
    std::uint64_t channels = 0;
    std::uint64_t sampleRate = 0;
    std::uint64_t frames = 0;
    std::uint64_t playEnd = 0;
    std::uint64_t playStart = 0;
    std::uint32_t audioVersion = 0;
    std::uint64_t uid = 0;

    static AnalysisKey of(const Sample& sample);
    bool operator<(const AnalysisKey& other) const;
};

struct AnalysisItem {
    std::uint64_t uid = 0;
    std::uint64_t frames = 0;
    std::uint64_t playStart = 0;
    std::uint64_t playEnd = 0;
    std::uint32_t audioVersion = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::int32_t filePosition = 0; ///< from 1
    SharedPcm audio;               ///< when the current audio is not in the file
    std::optional<Digest128> plainHash;
    Analysis analysis;
    std::string error; ///< why it could not be measured
};

/// Holds no reference to the view model: what it needs is copied or shared into it.
struct AnalysisJob {
    std::uint64_t generation = 0;
    std::string path;
    fs::FileStatus fileStatus;
    std::shared_ptr<const std::string> keepAlive; ///< keeps the undo copy on disk while the job runs
    std::vector<AnalysisItem> items;

    using Cancelled = std::function<bool()>;
    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    /// Worker thread (the automatic sort's). Fills each item's `analysis` or `error`.
    void run(const Cancelled& cancelled, const Progress& progress);
};

/// The texts of a sample that could not be measured.
inline constexpr const char* identityChangedText = "Sample identity changed; reopen the QUB before sorting";
inline constexpr const char* sourceChangedText = "Sample source changed or is unavailable";
inline constexpr const char* changedDuringAnalysisText = "Sample source changed during analysis";
inline constexpr const char* mismatchedAudioText = "Sample audio does not match its metadata";

/// Whether a file still is what a status taken earlier says: there, of that size and last written then.
bool sameFileState(const fs::FileStatus& now, const fs::FileStatus& then);

} // namespace bt6::ui::qubedit::logic
