#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bt6::rooms {
struct PartnerEdit;
}

namespace bt6::ui::qubedit::logic {

class QubEditModel;
struct AudioState;
struct NewSample;

/// The edits of a set, each as the one command that it takes: it reads the model, builds the command with the
/// identities and values that it changes, and has the model execute it. False when nothing is to change. The model
/// owns it and forwards its edits here. Message thread.
class SetEdits {
public:
    explicit SetEdits(QubEditModel& model) noexcept : model(model) {}

    bool moveSamplesToBand(const std::vector<std::uint64_t>& uids, std::int32_t bandPosition);
    bool setSampleMuted(std::uint64_t uid, bool muted);
    bool setSampleSoloed(std::uint64_t uid, bool soloed);
    bool addNewSample(const NewSample& description);
    bool replaceAudio(std::uint64_t uid, const AudioState& after);
    bool setPlayBounds(std::uint64_t uid, std::uint64_t start, std::uint64_t end);
    bool applyAutoSort(bool sameGroupOnly);

    bool renameBand(std::int32_t bandPosition, const std::string& text);
    bool addBand();
    bool deleteBand(std::int32_t bandPosition);
    bool commitBoundaryDrag();

    bool deleteDefinition(bool isLayer, std::uint32_t index);
    bool addLayer(const std::string& layerName);
    bool addRoomChannel();
    bool renameArticulation(std::uint32_t index, const std::string& text);
    bool addArticulation(const std::string& articulationName);
    bool moveDefinition(bool isLayer, std::uint32_t moved, std::uint32_t target, bool after);
    bool pruneEmptyGroups();

    bool pairRoomSample(std::uint64_t room, std::uint64_t direct);
    bool setRoomPartners(std::span<const rooms::PartnerEdit> edits);

private:
    /// The mute flag, else the solo flag, of one sample.
    bool setSampleFlag(std::uint64_t uid, bool isMute, bool value);

    QubEditModel& model;
};

} // namespace bt6::ui::qubedit::logic
