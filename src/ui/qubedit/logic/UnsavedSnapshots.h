#pragma once

#include "ui/qubedit/logic/QubEditViewModel.h"

// Unsaved-work snapshots: complete sample-set files in the unsaved-work folder, so that edits survive a crash or a
// closed host. A job is made on the message thread and written on a worker; it shares nothing with the view model
// but the undo copy's owner.
namespace bt6::ui::qubedit::logic {

enum class SnapshotSource : std::int32_t { None, File, Legacy };

/// Everything a worker needs to write one snapshot. Movable, not copied.
struct SnapshotJob {
    SnapshotSource sourceKind = SnapshotSource::None;
    fmt::Qub6Model model;
    std::vector<fmt::PayloadBlob> payloads;
    std::vector<std::uint64_t> editedChunkUids;  ///< file source: chunks whose audio changed since the last save
    std::vector<std::uint64_t> editedSampleUids; ///< legacy source: samples whose audio changed since then
    std::string sourcePath;
    fmt::Qub6ReaderPolicy readLimits;
    std::shared_ptr<const std::string> undoCopy;
    bool hasNewSamples = false;
    std::uint64_t sourceSampleCount = 0;
    bool audioChanged = false;
    bool lockedSource = false;
    std::string currentPath;
    std::int32_t currentKind = 0;
    std::string key;
    std::uint64_t editCount = 0;
    std::string destination; ///< filled by whoever names the snapshot file
    /// The source file as the editor last knew it; a snapshot that copies from it by path first checks it.
    std::optional<fs::FileStatus> sourceStatus;

    SnapshotJob() = default;
    SnapshotJob(SnapshotJob&&) = default;
    SnapshotJob& operator=(SnapshotJob&&) = default;
    SnapshotJob(const SnapshotJob&) = delete;
    SnapshotJob& operator=(const SnapshotJob&) = delete;
};

/// Message thread.
fmt::Result<SnapshotJob> makeSnapshotJob(const QubEditViewModel& viewModel);

/// Any thread. Touches only the job and the set's files; returns the written path.
fmt::Result<std::string> writeSnapshot(SnapshotJob job);

fmt::Result<fmt::Unit> checkAddedPayloads(const SnapshotJob& job, const fmt::Qub6Model& source);

/// 16 lowercase hexadecimal digits of the FNV-1a hash of "src:" and the path, or of "new:" and the set name.
std::string snapshotKey(const std::string& path, const QubEditModel& model);
std::string snapshotFileName(const std::string& key, std::uint64_t number);
/// The number of a snapshot file "<key>-<n>.qub", or 0 for any other name.
std::uint64_t snapshotSequence(const std::string& path);

} // namespace bt6::ui::qubedit::logic
