/*
 * Defines each edit as a record that the caller fills with old and new values before handing it
 * over. The small commands send apply and revert through one private helper and differ only in the
 * value passed. Undo writes the stored old values without checking them against the model, so the
 * caller must capture them before the first apply. A few commands also update their own fields as
 * they run, to make a later redo exact. The memoryCost figures feed the history's byte limit.
 */
#pragma once

#include "ui/qubedit/logic/QubEditModel.h"

#include <map>

// The twenty-one commands of the sample-set editor. Each stores its before and after values by identity, so it can be
// applied and reverted any number of times in turn. Message thread.
namespace bt6::ui::qubedit::logic {

// One sample's way from a band and order key to another. Both ends are stored, so neither
// direction has to work out a place.
struct SampleMove {
    std::uint64_t uid = 0;
    std::int32_t fromBand = 0;
    std::uint64_t fromOrderKey = 0;
    std::int32_t toBand = 0;
    std::uint64_t toOrderKey = 0;
    bool previousLock = false;
    bool lockValue = false;
    // When false, previousLock and lockValue are ignored in both directions.
    bool setsLock = false;
};

// Also runs inside DeleteBandCmd, to empty the band before it goes.
struct MoveSamplesCmd final : QubCmd {
    std::vector<SampleMove> moves;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    // Grows with the list: 10 moves count as 32 + 480 = 512 bytes.
    std::uint64_t memoryCost() const override { return 32 + 48 * moves.size(); }
    const char* name() const override { return "Move samples"; }
};

struct AssignFieldCmd final : QubCmd {
    std::uint64_t uid = 0;
    char field = 'l'; ///< 'l' the room channel, 'a' the articulation
    std::int32_t oldValue = 0;
    std::int32_t newValue = 0;
    // The key changes along with the field, so undo returns the sample to its old place in the
    // order as well as to its old cell.
    std::uint64_t oldOrderKey = 0;
    std::uint64_t newOrderKey = 0;

    bool apply(QubEditModel& model) override { return assign(model, newValue, newOrderKey); }
    bool revert(QubEditModel& model) override { return assign(model, oldValue, oldOrderKey); }
    std::uint64_t memoryCost() const override { return 56; }
    const char* name() const override { return "Reassign sample"; }

private:
    bool assign(QubEditModel& model, std::int32_t value, std::uint64_t orderKey) const;
};

// Not fixed once built: apply refreshes the analysis in `before`, and revert refreshes the one in
// `after`.
struct ReplaceAudioCmd final : QubCmd {
    std::uint64_t uid = 0;
    AudioState before;
    AudioState after;

    bool apply(QubEditModel& model) override { return write(model, before, after); }
    bool revert(QubEditModel& model) override { return write(model, after, before); }
    std::uint64_t memoryCost() const override { return 304; }
    const char* name() const override { return "Edit sample audio"; }

private:
    bool write(QubEditModel& model, AudioState& leaving, const AudioState& arriving) const;
};

struct SetFlagCmd final : QubCmd {
    std::uint64_t uid = 0;
    bool isMute = true; ///< false: the solo flag
    bool oldValue = false;
    bool newValue = false;

    bool apply(QubEditModel& model) override { return set(model, newValue); }
    bool revert(QubEditModel& model) override { return set(model, oldValue); }
    std::uint64_t memoryCost() const override { return 24; }
    const char* name() const override { return isMute ? "Mute sample" : "Solo sample"; }

private:
    bool set(QubEditModel& model, bool value) const;
};

struct SetSortLockCmd final : QubCmd {
    std::uint64_t uid = 0;
    bool oldValue = false;
    bool newValue = false;

    bool apply(QubEditModel& model) override { return set(model, newValue); }
    bool revert(QubEditModel& model) override { return set(model, oldValue); }
    std::uint64_t memoryCost() const override { return 24; }
    // Depends on newValue alone, so the step has the same text whether it is being undone or
    // redone.
    const char* name() const override
    {
        return newValue ? "Preserve dynamic assignment" : "Allow automatic sorting";
    }

private:
    bool set(QubEditModel& model, bool value) const;
};

// Holds complete lists for both sides, not the one boundary that moved, so undo needs no
// calculation.
struct SetBoundsCmd final : QubCmd {
    std::vector<std::int32_t> oldBounds, newBounds;
    std::vector<double> oldLevels, newLevels;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override;
    const char* name() const override { return "Move dynamics boundary"; }
};

// Finds its band by id; oldName must be the name before the first apply, since undo writes it back
// as it stands.
struct RenameBandCmd final : QubCmd {
    std::int32_t bandId = 0;
    std::string oldName, newName;

    bool apply(QubEditModel& model) override { return rename(model, newName); }
    bool revert(QubEditModel& model) override { return rename(model, oldName); }
    std::uint64_t memoryCost() const override { return 80 + oldName.size() + newName.size(); }
    const char* name() const override { return "Rename dynamic"; }

private:
    bool rename(QubEditModel& model, const std::string& text) const;
};

struct SetDrumTypeCmd final : QubCmd {
    std::uint8_t oldType = 5;
    std::uint8_t newType = 5;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override { return 16; }
    const char* name() const override { return "Set drum type"; }
};

struct AddBandCmd final : QubCmd {
    std::int32_t index = 0;
    // Chosen by the caller and kept across undo and redo, so later commands that name the band by
    // id still find it.
    std::int32_t bandId = 0;
    std::string bandName = "New";
    std::vector<std::int32_t> oldBounds, newBounds;
    std::vector<double> oldLevels, newLevels;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override;
    const char* name() const override { return "Add dynamic"; }
};

// The moves must cover every sample in the band, since the deletion itself relocates none.
struct DeleteBandCmd final : QubCmd {
    // Where undo reinserts the band; apply goes by bandId instead.
    std::int32_t index = 0;
    std::int32_t bandId = 0;
    std::int32_t targetBandId = 0;
    std::string bandName;
    double level = 0.0;
    // Carried along only so that the restored band has the same origin as the deleted one.
    std::optional<fmt::DynamicsEntry> origin;
    MoveSamplesCmd moves;
    std::vector<std::int32_t> oldBounds, newBounds;
    std::vector<double> oldLevels, newLevels;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override;
    const char* name() const override { return "Delete dynamic"; }
};

struct AddDefCmd final : QubCmd {
    bool isLayer = true;
    std::string defName;
    std::uint64_t id = 0;
    // Used for layers only.
    std::optional<std::uint64_t> slot;
    // This and pendingValue matter for articulations only. Revert fills them from the definition
    // it removes, for the next apply.
    bool wasNotPending = false;
    std::uint64_t pendingValue = 0;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override { return 88 + defName.size(); }
    const char* name() const override { return isLayer ? "Add layer" : "Add articulation"; }
};

// Covers articulations only, found by id and not by position.
struct RenameDefCmd final : QubCmd {
    std::uint64_t id = 0;
    std::string oldName, newName;

    bool apply(QubEditModel& model) override { return rename(model, newName); }
    bool revert(QubEditModel& model) override { return rename(model, oldName); }
    std::uint64_t memoryCost() const override { return 80 + oldName.size() + newName.size(); }
    const char* name() const override { return "Rename articulation"; }

private:
    bool rename(QubEditModel& model, const std::string& text) const;
};

// Adds no definition: the layer must already be in the list, and the command only switches whether
// it is shown.
struct ShowLayerCmd final : QubCmd {
    std::uint32_t layerIndex = 0;

    bool apply(QubEditModel& model) override { return show(model, true); }
    bool revert(QubEditModel& model) override { return show(model, false); }
    std::uint64_t memoryCost() const override { return 16; }
    const char* name() const override { return "Add room channel"; }

private:
    bool show(QubEditModel& model, bool shown) const;
};

// Names a sample by slot, because a retired sample can no longer be found as a live uid.
struct DefinitionSampleEntry {
    std::uint32_t slot = 0;
    bool onDeleted = false; ///< on the deleted definition itself, rather than above it
};

// Entries must list every live sample on or above the deleted index, because apply shifts or
// retires just those listed. A sample left out would keep an index that now means another
// definition.
struct DeleteDefCmd final : QubCmd {
    bool isLayer = true;
    std::int32_t index = 0;
    Definition saved;
    std::vector<DefinitionSampleEntry> entries;
    // Must be captured before apply, which may reset or shift the filter.
    ViewFilter savedFilter;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override { return 176 + saved.name.size() + 8 * entries.size(); }
    const char* name() const override { return isLayer ? "Delete room channel" : "Delete articulation"; }
};

// The three lists run in parallel with one entry for each articulation, including those whose id
// stays the same. A different count is refused.
struct NumberArticulationsCmd final : QubCmd {
    std::vector<std::uint64_t> oldIds, newIds;
    std::vector<std::uint8_t> wasPending;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override
    {
        // For 3 articulations this gives 80 + 24 + 24 + 3 = 131.
        return 80 + 8 * oldIds.size() + 8 * newIds.size() + wasPending.size();
    }
    const char* name() const override { return "Number new articulations"; }

private:
    bool number(QubEditModel& model, const std::vector<std::uint64_t>& ids, bool backToPending) const;
};

// Starts with no parts and finds them on its first apply, so the caller sets only the renumbering,
// which may stay empty.
struct PruneEmptyGroupsCmd final : QubCmd {
    // In the order they were applied; undo walks them from the back.
    std::vector<std::unique_ptr<QubCmd>> parts;
    bool computed = false;
    std::map<std::uint64_t, std::uint64_t> renumbering; ///< an articulation's current id to its number

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    // Sums the parts, so it is complete only after the first apply; before that it gives just the
    // fixed 56.
    std::uint64_t memoryCost() const override;
    const char* name() const override { return "Remove empty groups"; }

private:
    bool computeParts(QubEditModel& model);
};

struct ReorderDefsCmd final : QubCmd {
    bool isLayer = true;
    // Both must be as long as the definition list, whichever direction runs, or the command
    // refuses.
    std::vector<std::uint64_t> oldIds, newIds;

    bool apply(QubEditModel& model) override { return setIds(model, newIds); }
    bool revert(QubEditModel& model) override { return setIds(model, oldIds); }
    std::uint64_t memoryCost() const override { return 64 + 8 * oldIds.size() + 8 * newIds.size(); }
    const char* name() const override { return isLayer ? "Reorder room channels" : "Reorder articulations"; }

private:
    bool setIds(QubEditModel& model, const std::vector<std::uint64_t>& ids) const;
};

/// The user's partners of room samples, one entry a room: a direct sample, or none (0). An absent partner leaves the
/// room sample to the names.
struct SetRoomPartnersCmd final : QubCmd {
    // An empty optional means the room has no entry at all, which is not the same as an entry of
    // 0.
    struct Change {
        std::uint64_t room = 0;
        std::optional<std::uint64_t> before;
        std::optional<std::uint64_t> after;
    };
    std::vector<Change> changes;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override { return 16 + 24 * changes.size(); }
    const char* name() const override { return "Pair room samples"; }

private:
    bool allLive(const QubEditModel& model) const;
};

struct SetChannelLevelCmd final : QubCmd {
    // A position in the layer list, so it fits only while the layers before it stay as they were.
    std::uint32_t layerIndex = 0;
    double oldLevel = 0.0;
    double newLevel = 0.0;

    bool apply(QubEditModel& model) override { return set(model, newLevel); }
    bool revert(QubEditModel& model) override { return set(model, oldLevel); }
    std::uint64_t memoryCost() const override { return 32; }
    const char* name() const override { return "Set room channel default level"; }

private:
    bool set(QubEditModel& model, double level) const;
};

// Keeps the whole sample, so a redo can fill its slot again from the record.
struct AddSampleCmd final : QubCmd {
    // Revert updates the analysis and the stored flag in here before the sample is retired.
    Sample record;
    // Only counted towards the cost; applying and reverting do not read it.
    std::uint64_t audioBytes = 0;
    // Negative until the first apply appends the sample, then fixed for the command's life.
    std::int32_t slot = -1;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    std::uint64_t memoryCost() const override { return 296 + record.name.size() + audioBytes; }
    const char* name() const override { return "Add sample"; }
};

// Band and order key are what undo needs to put the sample back where it was; its other data stays
// in the model's slot.
struct RemovedSample {
    std::uint64_t uid = 0;
    std::int32_t bandId = 0;
    std::uint64_t orderKey = 0;
};

struct RemoveSamplesCmd final : QubCmd {
    std::vector<RemovedSample> entries;

    bool apply(QubEditModel& model) override;
    bool revert(QubEditModel& model) override;
    // Small even for long samples, as no audio is counted: 5 entries give 32 + 120 = 152.
    std::uint64_t memoryCost() const override { return 32 + 24 * entries.size(); }
    const char* name() const override { return "Delete sample"; }
};

} // namespace bt6::ui::qubedit::logic
