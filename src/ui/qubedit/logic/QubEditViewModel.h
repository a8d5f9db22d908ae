#pragma once

#include "ui/qubedit/logic/HitFinder.h"
#include "ui/qubedit/logic/SampleAdding.h"
#include "ui/qubedit/logic/SampleAnalysis.h"
#include "ui/qubedit/logic/SetSaving.h"
#include "ui/qubedit/logic/SourceWriters.h"

#include <array>
#include <functional>
#include <map>
#include <set>

// One sample set while the sample-set editor works on it: where it came from, the editing model, the audio that
// only memory holds, the undo copy of its file, and where a save goes. Message thread; not copied or moved.
namespace bt6::ui::qubedit::logic {

/// How many of the session's hits fall on each of the 128 level steps.
struct SessionHitHistogram {
    std::array<std::uint32_t, 128> counts{};
    std::uint32_t peak = 0;
};

enum class OpenState : std::uint32_t { NotLoaded, Loaded, Failed };

/// A front over `SampleAdding`, which turns recorded audio into samples, and `SetSaving`, which plans and follows
/// each save; both reach the set through this view model.
class QubEditViewModel {
public:
    using AddedPcm = logic::AddedPcm;

    QubEditViewModel();
    ~QubEditViewModel();
    QubEditViewModel(const QubEditViewModel&) = delete;
    QubEditViewModel& operator=(const QubEditViewModel&) = delete;

    // ---- Opening.
    bool openFile(const std::string& path, const fmt::Qub6ReaderPolicy& limits);
    bool openLegacy(std::shared_ptr<const fmt::Qub6Model> converted, std::string path);
    void startNew();
    void setSessionHits(std::span<const float> levels);
    void clearDerived();
    /// Goes on with the file that a save wrote: it becomes the source, and the samples relink to it.
    void reopenWritten(const std::string& path);
    /// The editor's own write of `path` leaves the source file, when that is the one, as the editor knows it.
    void rememberWritten(const std::string& path);

    // ---- Audio and its analysis.
    fmt::Result<SampleAudio> sampleAudio(std::uint64_t uid) const;
    AnalysisJob prepareAnalysis();
    std::int64_t applyAnalysis(const AnalysisJob& job);
    /// The uid of the new sample, or 0.
    std::uint64_t addSampleFromPcm(const std::string& name, std::vector<float> samples, std::int32_t channels,
                                   std::int32_t sampleRate, double rms, std::uint32_t layer, std::uint32_t articulation,
                                   const Analysis& analysis);
    bool replaceSampleAudio(std::uint64_t uid, std::vector<float> samples, std::int32_t channels,
                            std::int32_t sampleRate, std::int64_t playStart, std::int64_t playEnd);
    bool auditionSample(std::uint64_t uid);

    // ---- Samples from recorded audio: interleaved floats, each added sample one "Add sample" step.
    /// A recording of several hits gives a sample for each, named the prefix, a space and the hit's number; one sound
    /// gives one sample named the prefix. Audio already in the set counts in `duplicates` (may be null).
    std::int32_t addSamplesFromAudio(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                                     const std::string& prefix, const std::optional<lib::trim::Thresholds>& trims,
                                     std::int64_t& lastHitEnd, std::int32_t* duplicates, SampleTarget target);
    /// The hits of captured mono audio that start at `fromFrame` or later and end by `toFrame` (negative: by the
    /// end), numbered on from the largest number the prefix has. Not checked for duplicates. Live capture finds its
    /// hits on a worker of its own and adds them with `addFoundHits`.
    std::int32_t addCapturedHits(std::span<const float> mono, std::int32_t sampleRate, const std::string& prefix,
                                 std::int64_t fromFrame, std::int64_t toFrame, std::int64_t& lastHitEnd,
                                 SampleTarget target);
    /// `addCapturedHits` with hits already found in `mono`, for a scan that ran elsewhere.
    std::int32_t addFoundHits(std::span<const float> mono, std::int32_t sampleRate, std::span<const FoundHit> hits,
                              const std::string& prefix, std::int64_t fromFrame, std::int64_t toFrame,
                              std::int64_t& lastHitEnd, SampleTarget target);
    /// One sample of the whole audio, its play bounds cut to its audible range when thresholds are given.
    bool addSingleSample(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                         const std::string& name, const std::optional<lib::trim::Thresholds>& trims, bool* duplicate,
                         SampleTarget target);
    /// Frames [start, end) with a 0.5 ms fade-in and an 8 ms fade-out, at the set's rate, which `clipRate` gets.
    std::vector<float> cutClip(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                               std::int64_t start, std::int64_t end, std::int32_t& clipRate) const;
    /// Converts to `commonSampleRate`, when there is one, and sets `sampleRate` to it.
    std::vector<float> resampleToSetRate(std::vector<float> values, std::int32_t channels,
                                         std::int32_t& sampleRate) const;
    /// The most frequent rate of the live samples, the larger on a tie; 0 without samples.
    std::int32_t commonSampleRate() const;
    /// One more than the largest N of the live samples named prefix + " " + N; 1 when there is none.
    std::int32_t nextNumberFor(const std::string& prefix) const;
    std::set<Digest128> liveSampleHashes() const;
    fmt::Result<fmt::Unit> retainUndoSource();

    // ---- Saving. A save refuses to replace a file that is not the set's own unless `replacing` says the user
    // agreed; see `mayReplace`.
    fmt::Result<SaveOutcome> save(const std::string& folder, const std::string& stem,
                                  Replacing replacing = Replacing::Refuse);
    fmt::Result<SaveOutcome> saveToPath(const std::string& path, Replacing replacing = Replacing::Refuse);
    fmt::Result<SaveOutcome> saveAs(const std::string& path, const std::string& fallbackFolder,
                                    Replacing replacing = Replacing::Refuse);
    std::string suggestCopyName(const std::string& folder) const;
    std::string defaultSaveFolder() const;
    void setSaveFolders(std::string cache, std::string library, std::string name);
    /// The owner's choice of target: the set may replace that file without asking.
    void setSaveTarget(std::string path, std::int32_t kind);
    std::string currentPath() const;
    std::int32_t currentKind() const;
    fmt::Result<SaveOutcome> commitSave(const std::string& folder, const std::string& stem);
    fmt::Result<SaveOutcome> writeNewSet(const std::string& folder, const std::string& stem);
    std::vector<fmt::PayloadBlob> inMemoryPayloads() const;

    /// The data source's file as the editor last opened or wrote it; nothing without a source.
    const std::optional<fs::FileStatus>& knownSourceStatus() const { return sourceStatus; }

    /// The open data source: the file source, else the legacy one, else null.
    const QubEditDataSource* dataSource() const;

    std::function<void(const std::string& path, std::uint64_t uid)> auditionFile;
    std::function<void(std::span<const float> samples, std::int32_t channels, std::int32_t sampleRate)> auditionPcm;
    std::map<AnalysisKey, Analysis> analysisCache;
    std::uint64_t openGeneration = 0;
    QubEditModel model;
    SessionHitHistogram sessionHits;
    std::vector<std::uint64_t> addedOrder;
    std::unordered_map<std::uint64_t, SharedPcm> addedAudio;
    std::unordered_map<std::uint64_t, std::vector<SharedPcm>> audioVersions;
    std::unique_ptr<FileDataSource> fileSource;
    std::unique_ptr<LegacyModelDataSource> legacySource;
    std::unique_ptr<FileDataSource> retainedFileSource;
    std::unique_ptr<LegacyModelDataSource> retainedLegacySource;
    std::string undoCopyPath;
    std::shared_ptr<const std::string> undoCopy; ///< the last owner to let go removes the file
    bool writtenOnce = false;
    bool sourceLocked = false;
    OpenState openState = OpenState::NotLoaded;
    fmt::Error openError{static_cast<fmt::ErrorCode>(0), {}};
    std::string saveTargetPath;
    std::string cacheFolder;
    std::string libraryFolder;
    std::string defaultName;
    std::string pendingSaveFolder;
    std::int32_t saveTargetKind = 0;

    /// Pairs room samples while a set is converted for writing; none leaves the pairs as they are.
    const RoomMatching* roomMatching = nullptr;

private:
    void adoptFileSource(std::unique_ptr<FileDataSource> source);
    void adoptLegacySource(std::unique_ptr<LegacyModelDataSource> source);

    /// The data source's file as the editor last opened or wrote it.
    std::optional<fs::FileStatus> sourceStatus;
    SampleAdding adding{*this};
    SetSaving saving{*this};
};

/// The payload of audio held in memory: a raw 32-bit float body behind its head; empty when the head is refused.
fmt::Bytes encodePcmPayload(std::span<const float> values, std::int32_t channels, std::int32_t sampleRate);

/// The reader limits that every open of the editor uses.
fmt::Qub6ReaderPolicy standardReadLimits();

} // namespace bt6::ui::qubedit::logic
