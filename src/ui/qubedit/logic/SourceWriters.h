#pragma once

#include "format/audio/PayloadBlob.h"
#include "platform/Files.h"
#include "ui/qubedit/logic/ModelWriting.h"
#include "ui/qubedit/logic/QubEditDataSource.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/qubedit/logic/RoomMatching.h"
#include "ui/qubedit/logic/SaveLocations.h"

#include <unordered_set>

// Turning the editing model back into a version-6 model, and the writers of sets that came from a file or from a
// converted legacy set. The conversion starts from a copy of the opened model and changes only what the editor
// changed. Message thread.
namespace bt6::ui::qubedit::logic {

/// What a successful save wrote.
struct SaveOutcome {
    std::string path;
    bool savedAsNew = false;
    std::vector<std::string> unplayedRoomSamples;
    std::vector<std::uint8_t> unplayedReasons;
    std::string pairingNote;
};

/// The by-products of a conversion that end in the save's outcome.
struct ConversionNotes {
    std::vector<std::string> names;
    std::vector<std::uint8_t> reasons;
    std::string note;
};

/// What a write needs beside the model and its source.
struct WriteContext {
    const RoomMatching* rooms = nullptr; ///< none: room partners are written as they stand
    std::vector<std::string> ownFiles;   ///< files the save may replace without asking
    Replacing replacing = Replacing::Refuse;
    /// The source file as the editor last knew it; a write that reads the source by path first checks it.
    std::optional<fs::FileStatus> sourceStatus;
};

fmt::Result<fmt::Qub6Model> buildFileModel(const QubEditModel& model, const fmt::Qub6Model& source,
                                           ConversionNotes& notes, const RoomMatching* rooms);

/// Converted, checked and compacted; or the error of the group check.
fmt::Result<fmt::Qub6Model> finishFileModel(const QubEditModel& model, const fmt::Qub6Model& source,
                                            ConversionNotes& notes, const RoomMatching* rooms);

void applyArticulationIds(GroupCompaction& compaction, const QubEditModel& model);

fmt::Result<SaveOutcome> writeFromFile(const QubEditModel& model, const FileDataSource& source,
                                       const Destination& destination, std::vector<fmt::PayloadBlob> payloads,
                                       const std::string& newName, const WriteContext& context);

/// `writeFromFile` to the destination that the source, the folder and the new name give; marks the model saved.
fmt::Result<SaveOutcome> saveOverFile(QubEditModel& model, const FileDataSource& source, const std::string& folder,
                                      const std::string& newName, const std::string& explicitFolder,
                                      std::vector<fmt::PayloadBlob> payloads, const WriteContext& context);

fmt::Result<SaveOutcome> writeFromLegacy(QubEditModel& model, const LegacyModelDataSource& source,
                                         const std::string& folder, const std::string& newName,
                                         std::vector<fmt::PayloadBlob> payloads,
                                         const std::optional<Destination>& destination, const WriteContext& context);

std::unordered_set<std::uint64_t> sampleUids(const fmt::Qub6Model& model);
bool hasSampleOutside(const fmt::Qub6Model& a, const fmt::Qub6Model& b);
std::unordered_set<std::uint64_t> payloadUids(const fmt::Qub6Model& model);
fmt::Histogram groupUsage(const fmt::Qub6Model& model);
fmt::Histogram articulationUsage(const fmt::Qub6Model& model);
fmt::Histogram layerUsage(const fmt::Qub6Model& model);

void layerLevelRule(fmt::LayerEntry& definition, const Definition& layer, bool fromFile);
void layerRoleRule(fmt::LayerEntry& definition, const Definition& layer, bool fromFile, std::int32_t slot);

/// "Sample source changed or is unavailable" unless the file at `path` is as `status` says.
fmt::Result<fmt::Unit> checkSourceUnchanged(const std::string& path, const std::optional<fs::FileStatus>& status);

} // namespace bt6::ui::qubedit::logic
