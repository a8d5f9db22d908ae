#pragma once

#include "core/bytes/Crypto.h"
#include "format/model/Groups.h"
#include "format/model/SmplEntry.h"
#include "import/AttackAnalysis.h"
#include "import/DynamicsPlacement.h"
#include "ui/qubedit/logic/BandCell.h"
#include "ui/qubedit/logic/ModelLoading.h"
#include "ui/qubedit/logic/QubCmd.h"
#include "ui/qubedit/logic/SetEdits.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bt6::rooms {
struct PartnerEdit;
}

namespace bt6::fmt {
struct Qub6Model;
}

// The sample set that the sample-set editor edits, in memory. Message thread only: background work reads copies
// and hands its results back here.
namespace bt6::ui::qubedit::logic {

class QubEditDataSource;

using Analysis = lib::Analysis;
using Placement = lib::libimport::Placement;
using fmt::Digest128;

enum class DrumKind : std::uint8_t { Kick, Snare, HiHat, Tom, Cymbal, None };

/// A room channel (layer) or an articulation.
struct Definition {
    std::uint64_t id = 0;
    std::string name;
    std::int32_t filePosition = -1; ///< in the last opened or saved file; -1 when not there
    bool isRoom = false;            ///< layer: its file role is 1, 2 or 3
    std::optional<std::uint64_t> role;
    std::optional<double> fileLevel;
    std::optional<double> levelOverride;
    std::optional<std::uint64_t> slot; ///< layer: the channel slot given in the editor
    bool shown = false;
    bool nameEdited = false;    ///< articulation
    bool numberPending = false; ///< articulation: added here and not numbered yet
    std::uint64_t numberValue = 0;

    bool operator==(const Definition&) const = default;
};

/// A dynamics band.
struct Band {
    std::int32_t id = 0;
    std::string name;
    double level = 0.0; ///< 0 to 1
    std::map<std::uint64_t, BandCell> cells;
    std::uint64_t maxOrderKey = 0;
    std::optional<fmt::DynamicsEntry> origin; ///< the group it was read from, kept for its other fields
};

struct Sample {
    std::uint64_t uid = 0;
    std::string name;
    std::int32_t layer = 0;
    std::int32_t articulation = 0;
    std::int32_t bandId = 0;
    std::uint64_t orderKey = 0;
    double rms = 0.0;  ///< linear
    double peak = 0.0; ///< linear
    Analysis analysis;
    std::optional<Digest128> plainHash;
    fmt::RoomPartners roomPartners{};
    bool sortLock = false;
    bool stored = true; ///< its audio is in the last opened or saved file
    double gainDb = 0.0;
    double tuneSemitones = 0.0;
    bool muted = false;
    bool soloed = false;
    std::uint64_t sampleRate = 44100;
    std::uint64_t bits = 16;
    std::uint64_t channels = 1;
    std::uint64_t frames = 0;
    std::uint64_t playStart = 0;
    std::uint64_t playEnd = 0; ///< exclusive
    bool boundsEdited = false;
    std::int32_t sourceIndex = 0;
    std::uint32_t audioVersion = 0;
    std::uint32_t savedAudioVersion = 0;

    bool operator==(const Sample&) const = default;
};

/// The room channel and articulation that the band columns show; -1 is all.
struct ViewFilter {
    std::int32_t layer = -1;
    std::int32_t articulation = -1;

    bool operator==(const ViewFilter&) const = default;
};

struct BoundaryDrag {
    std::int32_t hoverBand = -1; ///< the band position that dragged chips would drop into
    std::int32_t boundary = -1;  ///< the boundary being dragged
    std::vector<std::int32_t> working;
};

/// What `addNewSample` adds.
struct NewSample {
    std::string name;
    std::int32_t layer = 0;
    std::int32_t articulation = 0;
    std::int32_t bandPosition = 0;
    double rms = 0.0;
    double peak = 0.0;
    std::uint64_t sampleRate = 44100;
    std::uint64_t bits = 16;
    std::uint64_t channels = 1;
    std::uint64_t frames = 0;
    std::span<const float> audio; ///< only its size counts
    std::uint64_t audioBytes = 0;
    Analysis analysis;
    bool sortLock = false;
    bool stored = false;
    std::optional<Digest128> plainHash;
    fmt::RoomPartners roomPartners{};
};

/// A sample's audio and what depends on it.
struct AudioState {
    std::uint64_t sampleRate = 44100;
    std::uint64_t bits = 16;
    std::uint64_t channels = 1;
    std::uint64_t frames = 0;
    double rms = 0.0;
    std::uint32_t audioVersion = 0;
    std::uint64_t playStart = 0;
    std::uint64_t playEnd = 0; ///< 0 means `frames` when handed to `replaceAudio`
    std::optional<Digest128> plainHash;
    Analysis analysis;
    double peak = 0.0;

    static AudioState of(const Sample& sample);
    void writeInto(Sample& sample) const;
};

/// The editable sample set. Samples are known by uid and never leave `samples`: a removed one only leaves
/// `uidIndex`, so that undo puts it back into its slot. Views read the fields; changes go through `execute`. Filling
/// from a file is `ModelLoading`'s, and building the command of each edit `SetEdits`'; the model owns both.
class QubEditModel {
public:
    QubEditModel();
    QubEditModel(const QubEditModel&) = delete;
    QubEditModel& operator=(const QubEditModel&) = delete;

    // ---- The set.
    std::string name;
    std::uint8_t drumType = static_cast<std::uint8_t>(DrumKind::None);
    std::vector<Definition> layers;
    std::vector<Definition> articulations;
    std::vector<Band> bands;
    std::vector<std::int32_t> bandIds;
    std::int32_t nextBandId = 1;
    std::vector<std::int32_t> boundaries;
    std::vector<double> bandLevels;
    bool bandsChanged = false;
    bool samplesRemoved = false;
    bool definitionsChanged = false;
    std::vector<Sample> samples;
    std::set<std::uint64_t> pendingAnalysis; ///< uids whose analysis is not valid

    // ---- What the views compare.
    std::uint64_t structureGeneration = 0;
    std::uint64_t contentGeneration = 0;
    std::uint64_t indexedGeneration = ~std::uint64_t{0};
    std::unordered_map<std::uint64_t, Placement> sortSuggestions;
    std::unordered_map<std::uint64_t, std::uint64_t> pairGroups;
    /// The user's pairings: room sample uid to direct sample uid, 0 for no partner. A save writes them.
    std::map<std::uint64_t, std::uint64_t> roomLinks;
    std::unordered_map<std::uint64_t, std::int32_t> uidIndex;
    std::uint64_t liveSampleCount = 0;
    std::uint64_t maxUid = 0;
    std::uint64_t nextUid = 1;
    std::uint64_t nextOrderKey = 1;
    ViewFilter viewFilter;
    std::uint64_t filterGeneration = 0;
    std::unordered_set<std::uint64_t> selection;
    bool allSelected = false;
    std::uint64_t selectionAnchor = 0;
    BoundaryDrag boundaryDrag;
    std::uint64_t layoutGeneration = 0;
    std::unordered_map<std::int32_t, std::uint64_t> bandGenerations;
    std::vector<std::uint64_t> touchedUids;
    std::uint64_t editCounter = 0;
    std::uint64_t savedEditCounter = 0;
    bool loaded = false;
    QubEditHistory history;
    QubHistorySink* historySink = nullptr; ///< not owned; null means `history`

    // ---- Filling.
    void resetToNew();
    bool loadFrom(const QubEditDataSource& source);
    /// Not undoable; the generations and counters survive it.
    void clear();

    // ---- Lookups.
    Sample* findSample(std::uint64_t uid);
    const Sample* findSample(std::uint64_t uid) const;
    std::size_t bandCount() const { return bands.size(); }
    std::int32_t bandIndexOf(std::int32_t bandId) const;
    static std::size_t definitionIndexOf(const std::vector<Definition>& list, std::uint64_t id);
    std::vector<std::int32_t> definitionOrder(bool ofLayers) const;
    std::vector<std::int32_t> channelSlots() const;
    std::vector<std::int32_t> roomLayerOrder() const;
    /// (room slot 1 to 3, layer index or -1 for a new layer), or nothing when all three are in use.
    std::optional<std::pair<std::int32_t, std::int32_t>> nextRoomChannel() const;
    double layerDefaultLevel(std::size_t layer) const;
    std::uint64_t visibleCountInBand(std::size_t bandPosition) const;
    std::uint64_t selectedCount() const;
    std::uint64_t orderIndexOf(const Sample& sample) const;
    std::string sampleLabel(const Sample& sample, std::uint64_t position) const;
    std::vector<std::int32_t> bandSamplesFrom(std::size_t bandPosition, ViewFilter filter, std::uint64_t first,
                                              std::uint64_t count) const;
    bool hasUnsavedAudio() const;
    bool isLive(std::uint64_t uid) const { return uidIndex.contains(uid); }

    // ---- Primitives of the commands and the view model.
    void addSample(Sample record);
    void placeInBand(Sample& sample, std::int32_t bandId, std::uint64_t orderKey);
    void removeFromBand(Sample& sample);
    void updatePending(const Sample& sample);
    void setAnalysis(std::uint64_t uid, const Analysis& analysis);
    void refreshBandLevels();
    void setBounds(std::vector<std::int32_t> newBoundaries, const std::vector<double>& levels);
    void structureChanged();
    void setViewFilter(ViewFilter filter);
    void select(std::uint64_t uid, bool extend, bool toggle);
    void refreshIndex();
    void markSaved();
    void markAudioSaved();
    void relinkAfterSave(const fmt::Qub6Model& written);

    /// Takes a live sample out of every index and of the selection; it keeps its slot.
    void retire(Sample& sample);
    /// Makes the sample in `slot` live again.
    void revive(std::int32_t slot);
    void touchBand(std::int32_t bandId);
    void touchAllBands();
    void touch(std::uint64_t uid);

    // ---- Edits: each builds at most one command and executes it; false when nothing is to change.
    bool execute(std::unique_ptr<QubCmd> command);
    bool moveSamplesToBand(const std::vector<std::uint64_t>& uids, std::int32_t bandPosition);
    bool setSampleMuted(std::uint64_t uid, bool muted);
    bool setSampleSoloed(std::uint64_t uid, bool soloed);
    bool renameBand(std::int32_t bandPosition, const std::string& text);
    bool addBand();
    bool deleteBand(std::int32_t bandPosition);
    bool deleteDefinition(bool isLayer, std::uint32_t index);
    bool addLayer(const std::string& layerName);
    bool addRoomChannel();
    bool renameArticulation(std::uint32_t index, const std::string& text);
    bool addArticulation(const std::string& articulationName);
    bool moveDefinition(bool isLayer, std::uint32_t moved, std::uint32_t target, bool after);
    bool addNewSample(const NewSample& description);
    bool replaceAudio(std::uint64_t uid, const AudioState& after);
    bool setPlayBounds(std::uint64_t uid, std::uint64_t start, std::uint64_t end);
    bool applyAutoSort(bool sameGroupOnly);
    bool commitBoundaryDrag();
    bool pruneEmptyGroups();
    /// Pairs a live room sample with a live direct sample, or with none when `direct` is 0.
    bool pairRoomSample(std::uint64_t room, std::uint64_t direct);
    /// The last edit of each live room sample of the list, as one "Pair room samples" step; false when none of them
    /// changes the user's pairings.
    bool setRoomPartners(std::span<const rooms::PartnerEdit> partnerEdits);
    std::vector<std::int32_t> visibleDefinitions(bool isLayer, bool showAll) const;
    bool hasEmptyGroups() const;
    std::vector<std::uint64_t> articulationIds() const;

    /// Work counters of the indexes; statistics only.
    std::uint64_t indexedRows = 0;

private:
    Band* bandById(std::int32_t bandId);
    const Band* bandById(std::int32_t bandId) const;
    bool definitionUsed(bool isLayer, std::size_t index) const;

    ModelLoading loading{*this};
    SetEdits edits{*this};
};

/// "Articulation n" for the first n from the count + 1 that no articulation is called, ignoring ASCII case.
std::string nextArticulationName(const std::vector<Definition>& articulations);

/// Whether a layer's file role makes it a room channel: 1, 2 or 3.
bool isRoomRole(const std::optional<std::uint64_t>& role);

/// Whether a cell of that key shows under the filter.
bool filterMatches(ViewFilter filter, std::uint64_t key);

} // namespace bt6::ui::qubedit::logic
