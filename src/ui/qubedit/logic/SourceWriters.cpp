/*
 * Turns the editor's set into a written file, with either the opened file or a legacy file as its
 * base. Both ways first lay the edits over a copy of the base model: definitions, entries and peak
 * rows, summary, room links, then the compaction of groups and articulation ids. The writers then
 * gather the audio that this model refers to, write a temporary file, measure it and only then put
 * it in the target's place. A step that fails before that leaves the target as it was. The model's
 * unsaved state is cleared last, after the file is in place.
 */
#include "ui/qubedit/logic/SourceWriters.h"

#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "library/measure/MeasurementPass.h"
#include "sources/legacy/LegacyImporter.h"
#include "ui/qubedit/logic/DynamicsLevels.h"
#include "ui/qubedit/logic/SampleAnalysis.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit::logic {
namespace {

// Slots 1 to 3 are rooms; 0 is the direct slot, and higher values are no room either.
bool isRoomSlot(std::uint64_t role)
{
    return role >= 1 && role <= 3;
}

// Counts entries per key. The ordered map yields the bins in ascending id, and only ids that occur
// get one: keys 2, 1, 2 give {1, 1}, {2, 2}.
fmt::Histogram usageOf(const fmt::Qub6Model& model, std::uint64_t (*keyOf)(const fmt::SmplEntry&))
{
    std::map<std::uint64_t, std::uint64_t> counts;
    for (const fmt::SmplEntry& entry : model.samples)
        ++counts[keyOf(entry)];
    fmt::Histogram histogram;
    for (const auto& [id, count] : counts)
        histogram.push_back({id, count});
    return histogram;
}

// Replaces all groups of the file model by the editor's bands. Needs one boundary fewer than there
// are bands, since the outer edges are fixed at 0.0 and 1.0; a single band reads no boundary at
// all.
void writeGroups(const QubEditModel& model, fmt::Qub6Model& m)
{
    std::vector<fmt::DynamicsEntry> groups;
    const std::size_t n = model.bands.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Band& band = model.bands[i];
        // Starting from the group that the band came from keeps the fields that the editor doesn't
        // touch.
        fmt::DynamicsEntry group = band.origin.value_or(fmt::DynamicsEntry{});
        group.band = i + 1;
        // A group without a label is matched by its old number, not its new position: one that was
        // band 3 and is now second still counts as unnamed while its name reads "Band 3", so the
        // made-up name doesn't end up in the file as a label.
        const bool unnamedOrigin = band.origin && !band.origin->label &&
                                   band.name == "Band " + std::to_string(band.origin->band);
        group.label = unnamedOrigin ? std::nullopt : presentText(band.name);
        // Neighbours share one boundary value: the upper edge of band i and the lower edge of band
        // i + 1 both come from boundaries[i], so no gap or overlap can arise.
        group.lower = i == 0 ? 0.0 : model.boundaries[i - 1] / static_cast<double>(boundaryScale);
        group.upper = i + 1 == n ? 1.0 : model.boundaries[i] / static_cast<double>(boundaryScale);
        eraseGroupLevelKey(group.extras);
        group.setGroupImpulse(band.level);
        sortExtensions(group.extras);
        groups.push_back(std::move(group));
    }
    m.mtad.dynamics = std::move(groups);
}

// Carries layers and articulations over in one of two ways: a full rebuild in the model's order
// when definitions changed, otherwise an edit in place that keeps the file's order and ids.
// `slots` is indexed by the layer's place in the model, not by its place in the file.
void writeDefinitions(const QubEditModel& model, fmt::Qub6Model& m, const std::vector<std::int32_t>& slots)
{
    // Copies of the lists as the file had them. File positions refer to these, and their sizes
    // must stay fixed while the in-place way below appends to the live lists.
    const auto fileLayers = m.mtad.layers;
    const auto fileArticulations = m.mtad.articulations;
    // Tested for a negative position first, because the cast to an unsigned type would turn it
    // into a huge one.
    const auto validAt = [](std::int32_t position, std::size_t count) {
        return position >= 0 && static_cast<std::size_t>(position) < count;
    };
    if (model.definitionsChanged) {
        std::vector<fmt::LayerEntry> layers;
        for (const std::int32_t i : model.definitionOrder(true)) {
            const Definition& layer = model.layers[static_cast<std::size_t>(i)];
            const bool fromFile = validAt(layer.filePosition, fileLayers.size());
            // A layer from the file keeps its fields there, its name included; only the id, level
            // and role are laid over it. A new layer begins with nothing but its name.
            fmt::LayerEntry definition = fromFile ? fileLayers[static_cast<std::size_t>(layer.filePosition)]
                                                  : fmt::LayerEntry{.name = layer.name};
            definition.id = layer.id;
            layerLevelRule(definition, layer, fromFile);
            layerRoleRule(definition, layer, fromFile, slots[static_cast<std::size_t>(i)]);
            layers.push_back(std::move(definition));
        }
        std::vector<fmt::ArticulationEntry> articulations;
        for (const std::int32_t i : model.definitionOrder(false)) {
            const Definition& articulation = model.articulations[static_cast<std::size_t>(i)];
            const bool fromFile = validAt(articulation.filePosition, fileArticulations.size());
            fmt::ArticulationEntry definition =
                fromFile ? fileArticulations[static_cast<std::size_t>(articulation.filePosition)]
                         : fmt::ArticulationEntry{.name = articulation.name};
            definition.id = articulation.id;
            // The file's name is kept unless the user edited it, so a name that the editor merely
            // shows differently isn't written back.
            if (articulation.nameEdited)
                definition.name = articulation.name;
            articulations.push_back(std::move(definition));
        }
        // Assigned only after both lists are complete. A definition that the model's order leaves
        // out is thereby dropped from the file.
        m.mtad.layers = std::move(layers);
        m.mtad.articulations = std::move(articulations);
        return;
    }
    // Nothing was added, removed or moved by the user here, so file definitions are changed where
    // they stand and their ids stay as they are.
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        const Definition& layer = model.layers[i];
        if (validAt(layer.filePosition, fileLayers.size())) {
            auto& definition = m.mtad.layers[static_cast<std::size_t>(layer.filePosition)];
            layerLevelRule(definition, layer, true);
            layerRoleRule(definition, layer, true, slots[i]);
        } else if (i >= fileLayers.size()) {
            // Layers past the file's own count go to the end. With 4 layers in the file, the
            // model's layer at index 4 is the first that can be appended here.
            fmt::LayerEntry definition{.id = layer.id, .name = layer.name};
            layerLevelRule(definition, layer, false);
            layerRoleRule(definition, layer, false, slots[i]);
            m.mtad.layers.push_back(std::move(definition));
        }
    }
    for (std::size_t i = 0; i < model.articulations.size(); ++i) {
        const Definition& articulation = model.articulations[i];
        if (articulation.nameEdited && validAt(articulation.filePosition, fileArticulations.size()))
            m.mtad.articulations[static_cast<std::size_t>(articulation.filePosition)].name = articulation.name;
        if (i >= fileArticulations.size())
            m.mtad.articulations.push_back({.id = articulation.id, .name = articulation.name});
    }
}

// Shared by updated and new entries, so that both get the hash, analysis and sort lock by the same
// rules.
void writeAnalysisAndLock(fmt::SmplEntry& entry, const Sample& q)
{
    entry.plain_hash = q.plainHash;
    lib::writeAnalysisKey(entry, q.analysis);
    setSortLockKey(entry, q.sortLock);
}

// Lays a sample's edits over its existing entry and leaves fields alone whose value is the same,
// so that an absent field isn't filled in with its default. The sample's layer and articulation
// must be valid indices into the model. `peakRow` is the entry's own row, and empty when
// `hasPeaks` is false.
void updateEntry(fmt::SmplEntry& entry, const Sample& q, const QubEditModel& model, bool hasPeaks,
                 std::span<std::uint8_t> peakRow)
{
    // Groups are numbered from 1 in the file but indexed from 0 in the model: the band at index 2
    // is written as 3.
    setIfChanged(entry.dynamics_band, static_cast<std::uint64_t>(model.bandIndexOf(q.bandId) + 1), 1);
    const std::uint64_t layerId = model.layers[static_cast<std::size_t>(q.layer)].id;
    const std::uint64_t articulationId = model.articulations[static_cast<std::size_t>(q.articulation)].id;
    // An absent id is compared as 0, so it stays absent for a layer whose id is 0.
    if (entry.layer_id.value_or(0) != layerId)
        entry.layer_id = layerId;
    if (entry.articulation_id.value_or(0) != articulationId)
        entry.articulation_id = articulationId;
    setIfChanged(entry.float14, q.gainDb, 0.0);
    setIfChanged(entry.float15, q.tuneSemitones, 0.0);
    setIfChanged(entry.muted, q.muted);
    setIfChanged(entry.soloed, q.soloed);
    setIfChanged(entry.playback_start, q.playStart, 0);
    // The default end is the sample's length, which is why the frames are passed along instead of
    // a constant.
    setIfChanged(entry.playback_end, q.playEnd, q.frames);
    // An empty name never clears the one in the file.
    if (!q.name.empty() && q.name != entry.name.value_or(""))
        entry.name = q.name;
    // Format, length and levels are only taken from the sample when its audio was replaced;
    // otherwise the file's own values still describe the stored audio.
    if (q.audioVersion != q.savedAudioVersion) {
        entry.rate = q.sampleRate;
        entry.bits = q.bits;
        entry.channels = q.channels;
        entry.frames = q.frames;
        entry.float13 = q.rms;
        entry.peak = q.peak > 0 ? std::optional{q.peak} : std::nullopt;
        // The new audio is written whole: no head and tail split is left to declare.
        entry.codec = 0;
        // The new audio is stored under the sample's own uid, which is also the uid by which the
        // writers look up its payload.
        entry.audi_uid = q.uid;
        entry.audt_uid.reset();
        entry.head_frames.reset();
        // The old peaks describe audio that is gone. The row is zeroed and not removed, because
        // rows and entries are matched by position.
        if (hasPeaks)
            std::fill(peakRow.begin(), peakRow.end(), 0);
    }
}

// Builds the entry of a sample that the base file doesn't have. Values at their default, such as a
// gain of 0 or a playback end equal to the length, stay unset, in line with what updateEntry does
// for existing entries.
fmt::SmplEntry newEntry(const Sample& q, const QubEditModel& model)
{
    fmt::SmplEntry entry;
    entry.uid = q.uid;
    if (!q.name.empty())
        entry.name = q.name;
    entry.layer_id = model.layers[static_cast<std::size_t>(q.layer)].id;
    entry.articulation_id = model.articulations[static_cast<std::size_t>(q.articulation)].id;
    entry.dynamics_band = static_cast<std::uint64_t>(model.bandIndexOf(q.bandId) + 1);
    entry.rate = q.sampleRate;
    entry.bits = q.bits;
    entry.channels = q.channels;
    entry.frames = q.frames;
    if (q.playStart != 0)
        entry.playback_start = q.playStart;
    if (q.playEnd != q.frames)
        entry.playback_end = q.playEnd;
    entry.float13 = q.rms;
    if (q.peak > 0)
        entry.peak = q.peak;
    if (q.gainDb != 0)
        entry.float14 = q.gainDb;
    if (q.tuneSemitones != 0)
        entry.float15 = q.tuneSemitones;
    if (q.muted)
        entry.muted = true;
    if (q.soloed)
        entry.soloed = true;
    entry.codec = 0;
    // The payload of an added sample is looked up by its uid, so the entry has to name that same
    // uid for its audio.
    entry.audi_uid = q.uid;
    writeAnalysisAndLock(entry, q);
    return entry;
}

/// Forgets the uids of samples that are gone: in key 21 and in the room partners.
void dropReferencesToGone(fmt::Qub6Model& m, const QubEditModel& model)
{
    // Liveness is asked of the model, not of the entries in `m`. A partner of 0 means an empty
    // slot and is skipped, and partners are written back only when one was cleared, so other
    // entries keep their extras as they were.
    for (fmt::SmplEntry& entry : m.samples) {
        if (entry.unsigned21 && !model.isLive(*entry.unsigned21))
            entry.unsigned21.reset();
        if (auto partners = entry.roomPartners()) {
            bool changed = false;
            for (std::uint64_t& partner : *partners)
                if (partner != 0 && !model.isLive(partner)) {
                    partner = 0;
                    changed = true;
                }
            if (changed) {
                entry.setRoomPartners(*partners);
                sortExtensions(entry.extras);
            }
        }
    }
}

// Finds an entry by a linear scan, or gives null. The pointer goes into `m.samples` and is only
// good until that list grows, shrinks or is reordered.
fmt::SmplEntry* entryOf(fmt::Qub6Model& m, std::uint64_t uid)
{
    const auto it = std::find_if(m.samples.begin(), m.samples.end(),
                                 [uid](const fmt::SmplEntry& entry) { return entry.uid == uid; });
    return it == m.samples.end() ? nullptr : &*it;
}

/// Takes a room sample out of every direct sample's partner slot of its channel.
void unlinkRoom(fmt::Qub6Model& m, std::uint64_t room, std::size_t slot)
{
    // `slot` counts from 0, one less than the room's channel. Other slots of the same direct
    // sample are left alone.
    for (fmt::SmplEntry& entry : m.samples)
        if (auto partners = entry.roomPartners(); partners && (*partners)[slot] == room) {
            (*partners)[slot] = 0;
            entry.setRoomPartners(*partners);
            sortExtensions(entry.extras);
        }
}

/// The user's pairings, written as the matcher would write its own: key 21 on the room sample and the room's
/// slot among the direct sample's partners, whose former holder loses its link. With `onlyNone` set, only the rooms
/// that the user left without a partner are unlinked, after the matcher had its say.
void applyRoomLinks(fmt::Qub6Model& m, const QubEditModel& model, bool onlyNone)
{
    // The slots are looked up per layer, since a room's channel follows from the layer that its
    // sample is on.
    const std::vector<std::int32_t> slots = model.channelSlots();
    for (const auto& [roomUid, directUid] : model.roomLinks) {
        const Sample* sample = model.findSample(roomUid);
        fmt::SmplEntry* room = entryOf(m, roomUid);
        if (sample == nullptr || room == nullptr || !model.isLive(roomUid) ||
            static_cast<std::size_t>(sample->layer) >= slots.size())
            continue;
        const std::int32_t channel = slots[static_cast<std::size_t>(sample->layer)];
        // Samples on a direct or unassigned layer have no partner slot, so their links are passed
        // over. In the second pass, links with a real partner are skipped too.
        if (channel < 1 || channel > 3 || (onlyNone && directUid != 0))
            continue;
        // Example: room 12 on channel 2 is paired with direct 5, so its slot is 1. Wherever slot 1
        // held 12, it is cleared. If slot 1 of direct 5 held room 9, and 9 points to 5, then 9
        // loses its key 21. Finally slot 1 of 5 holds 12, and key 21 of 12 holds 5.
        const auto slot = static_cast<std::size_t>(channel - 1);
        // Comes before the new link, so that a room is never listed by two direct samples in this
        // slot.
        unlinkRoom(m, roomUid, slot);
        // A partner that is no longer live, or has no entry, is treated like none: the room ends
        // up unlinked.
        fmt::SmplEntry* direct = directUid != 0 && model.isLive(directUid) ? entryOf(m, directUid) : nullptr;
        if (direct == nullptr) {
            room->unsigned21.reset();
            continue;
        }
        fmt::RoomPartners partners = direct->roomPartners().value_or(fmt::RoomPartners{});
        // The former room is released only if it points back to this direct sample; a link of its
        // own to another one is left intact.
        if (const std::uint64_t holder = partners[slot]; holder != 0 && holder != roomUid)
            if (fmt::SmplEntry* former = entryOf(m, holder); former != nullptr && former->unsigned21 == directUid)
                former->unsigned21.reset();
        partners[slot] = roomUid;
        direct->setRoomPartners(partners);
        sortExtensions(direct->extras);
        room->unsigned21 = directUid;
    }
}

// Counts from the entries in `m`, so it must run after they have been updated, removed and added.
// A file without a summary doesn't gain one.
void rebuildSummary(fmt::Qub6Model& m, const QubEditModel& model, bool entriesChanged)
{
    if (!m.summ.present)
        return;
    // The totals depend only on which samples there are and how long they are, so edits to names
    // or levels leave them alone. An entry without a length counts as 0 frames.
    if (entriesChanged || model.hasUnsavedAudio()) {
        m.summ.sample_count = m.samples.size();
        m.summ.total_frames = 0;
        for (const fmt::SmplEntry& entry : m.samples)
            m.summ.total_frames += entry.frames.value_or(0);
    }
    if (model.definitionsChanged || model.bandsChanged || entriesChanged) {
        m.summ.band_histogram = groupUsage(m);
        m.summ.articulation_histogram = articulationUsage(m);
        m.summ.layer_histogram = layerUsage(m);
    }
}

// The file is marked as of legacy origin when this save converts it, or when its model already
// carries legacy data, so the mark survives later saves.
fmt::WriteOptions optionsFor(const fmt::Qub6Model& model, bool converted = false)
{
    return {.legacyOrigin = converted || model.mtad.legacy.has_value()};
}

// Values above 5 are held at 5 before the cast: a drum type of 9 becomes 5.
lib::DrumType drumTypeOf(const QubEditModel& model)
{
    return static_cast<lib::DrumType>(std::min<std::uint8_t>(model.drumType, 5));
}

/// Re-measures the written temporary file and puts it in place.
fmt::Result<fmt::Unit> measureAndReplace(const std::string& temporary, const std::string& target,
                                         const QubEditModel& model)
{
    // Measures while the file still has its temporary name; if that fails, the return comes before
    // the replacement and the target isn't touched.
    BT6_TRY(lib::rewriteWithMeasurements(temporary, drumTypeOf(model)));
    return replaceFile(temporary, target);
}

// Gives the first payload with this uid, or null. The pointer goes into `payloads`, which must not
// change while it is in use.
const fmt::PayloadBlob* findPayload(const std::vector<fmt::PayloadBlob>& payloads, std::uint64_t uid)
{
    const auto it = std::find_if(payloads.begin(), payloads.end(), [&](const auto& b) { return b.uid == uid; });
    return it == payloads.end() ? nullptr : &*it;
}

} // namespace

// Holds sample uids, which are not the same thing as the uids of the audio chunks; see payloadUids
// for those.
std::unordered_set<std::uint64_t> sampleUids(const fmt::Qub6Model& model)
{
    std::unordered_set<std::uint64_t> uids;
    for (const fmt::SmplEntry& entry : model.samples)
        uids.insert(entry.uid);
    return uids;
}

// Looks one way only: with {1, 2} and {1, 2, 3} it is false, the other way round it is true. A
// caller that must notice removed samples as well has to compare the counts too.
bool hasSampleOutside(const fmt::Qub6Model& a, const fmt::Qub6Model& b)
{
    const auto inB = sampleUids(b);
    return std::any_of(a.samples.begin(), a.samples.end(), [&](const auto& e) { return !inB.contains(e.uid); });
}

// A sample may refer to two chunks, a head and a tail, and both must be in a file that is written
// whole. The tail counts only where the entry names one.
std::unordered_set<std::uint64_t> payloadUids(const fmt::Qub6Model& model)
{
    std::unordered_set<std::uint64_t> uids;
    for (const fmt::SmplEntry& entry : model.samples) {
        uids.insert(entry.audi_uid);
        if (entry.audt_uid)
            uids.insert(*entry.audt_uid);
    }
    return uids;
}

// Entries without a group are counted under 0, so the bins add up to the number of samples. The
// two functions below do the same for their ids.
fmt::Histogram groupUsage(const fmt::Qub6Model& model)
{
    return usageOf(model, [](const fmt::SmplEntry& e) { return e.dynamics_band.value_or(0); });
}

fmt::Histogram articulationUsage(const fmt::Qub6Model& model)
{
    return usageOf(model, [](const fmt::SmplEntry& e) { return e.articulation_id.value_or(0); });
}

fmt::Histogram layerUsage(const fmt::Qub6Model& model)
{
    return usageOf(model, [](const fmt::SmplEntry& e) { return e.layer_id.value_or(0); });
}

// Writes the user's level only where it differs from the level that the definition already has in
// effect. Without an override the definition stays untouched.
void layerLevelRule(fmt::LayerEntry& definition, const Definition& layer, bool fromFile)
{
    if (!layer.levelOverride)
        return;
    double current = 1.0;
    if (fromFile)
        current = definition.level.value_or(definition.slot && isRoomSlot(*definition.slot) ? 0.0 : 1.0);
    const double wanted = *layer.levelOverride;
    // NaN is unequal to itself, so two NaN levels need their own test to count as the same.
    if (!(std::isnan(wanted) && std::isnan(current)) && wanted != current)
        definition.level = wanted;
}

// Gives a layer its slot. A role that the file already states is kept; only an unassigned one is
// filled in from the model. A new layer always gets a slot, the unassigned one if `slot` is
// outside 0 to 3.
void layerRoleRule(fmt::LayerEntry& definition, const Definition& layer, bool fromFile, std::int32_t slot)
{
    const bool roomOrDirect = slot >= 0 && slot <= 3;
    bool setRoom = false;
    if (fromFile) {
        if (layer.role == std::uint64_t{fmt::unassignedSlot} && roomOrDirect) {
            definition.slot = static_cast<std::uint64_t>(slot);
            setRoom = isRoomSlot(*definition.slot);
        }
    } else {
        definition.slot = roomOrDirect ? static_cast<std::uint64_t>(slot) : fmt::unassignedSlot;
        setRoom = isRoomSlot(*definition.slot);
    }
    // A room without a level would be read as 0.0, so becoming a room calls for an explicit one.
    // For a new layer with an override of 1.0, layerLevelRule leaves the level unset, and this
    // line writes the 1.0.
    if (setRoom && !definition.level)
        definition.level = layer.levelOverride.value_or(1.0);
}

// Applies the editor's state to a copy of `source`, which itself stays unchanged. The order
// matters: existing entries are updated while their peak rows still line up, then gone ones leave,
// new ones join, and references, summary and room links follow from the final list. `rooms` may be
// null, which leaves out the matcher; its findings are added to `notes`.
fmt::Result<fmt::Qub6Model> buildFileModel(const QubEditModel& model, const fmt::Qub6Model& source,
                                           ConversionNotes& notes, const RoomMatching* rooms)
{
    fmt::Qub6Model m = source;
    const auto slots = model.channelSlots();
    lib::detachMeasurements(m);
    m.mtad.next_uid = model.nextUid;
    // Compares the parsed types and not the text, so a different spelling of the same type stays
    // as the file has it.
    if (static_cast<std::uint8_t>(lib::parseDrumType(m.mtad.drum_type.value_or(""))) != model.drumType)
        m.mtad.drum_type = lib::drumTypeName(drumTypeOf(model));

    // A differing count alone also calls for new groups, since entries refer to bands by their
    // position in the model.
    if (model.bandsChanged || model.bands.size() != m.mtad.dynamics.size())
        writeGroups(model, m);
    writeDefinitions(model, m, slots);

    // Peaks are used only when there is exactly one row per sample; otherwise a row couldn't be
    // matched to its entry.
    const bool hasPeaks = m.peakRowCount() == m.samples.size() && !m.peaks.empty();
    const std::size_t rowBytes = m.peakRowBytes();
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        fmt::SmplEntry& entry = m.samples[i];
        const Sample* q = model.findSample(entry.uid);
        if (q == nullptr)
            continue;
        // Entry i owns the bytes from i * rowBytes on, which holds only until entries are removed
        // below.
        const auto row = hasPeaks ? std::span<std::uint8_t>{m.peaks}.subspan(i * rowBytes, rowBytes)
                                  : std::span<std::uint8_t>{};
        updateEntry(entry, *q, model, hasPeaks, row);
        writeAnalysisAndLock(entry, *q);
    }

    // Entries of samples that are gone leave, with their peak rows.
    bool entriesChanged = false;
    std::vector<fmt::SmplEntry> kept;
    fmt::Bytes keptPeaks;
    // Entries and rows are filtered together to stay matched. If the second of three entries goes
    // and a row has 4 bytes, bytes 0 to 3 and 8 to 11 are kept.
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        if (!model.isLive(m.samples[i].uid)) {
            entriesChanged = true;
            continue;
        }
        kept.push_back(std::move(m.samples[i]));
        if (hasPeaks)
            keptPeaks.insert(keptPeaks.end(), m.peaks.begin() + static_cast<std::ptrdiff_t>(i * rowBytes),
                             m.peaks.begin() + static_cast<std::ptrdiff_t>((i + 1) * rowBytes));
    }
    m.samples = std::move(kept);
    if (hasPeaks)
        m.peaks = std::move(keptPeaks);

    // Taken after the removal, so that it holds the uids which already have an entry and need no
    // new one.
    const auto present = sampleUids(m);
    for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
        const Sample& q = model.samples[slot];
        // The model's list can hold slots that no longer count. A sample is added only if the
        // index points to this very slot, so one uid can't yield two entries.
        const auto live = model.uidIndex.find(q.uid);
        if (live == model.uidIndex.end() || live->second != static_cast<std::int32_t>(slot) || present.contains(q.uid))
            continue;
        m.samples.push_back(newEntry(q, model));
        // A new sample gets a row of zeros, which keeps the number of rows equal to the number of
        // entries.
        if (hasPeaks)
            m.peaks.insert(m.peaks.end(), rowBytes, 0);
        entriesChanged = true;
    }
    if (entriesChanged)
        dropReferencesToGone(m, model);
    rebuildSummary(m, model, entriesChanged);

    // The user's pairings go in before the matcher runs, so that it finds them in the model.
    // Afterwards only the rooms that the user left without a partner are applied again, in case
    // the matcher gave them one.
    applyRoomLinks(m, model, false);
    if (rooms != nullptr) {
        RoomPairing pairing = rooms->link(m, &source);
        notes.names.insert(notes.names.end(), pairing.unpaired.begin(), pairing.unpaired.end());
        notes.reasons.insert(notes.reasons.end(), pairing.reasons.begin(), pairing.reasons.end());
        notes.note = std::move(pairing.note);
        applyRoomLinks(m, model, true);
    }
    return m;
}

// Brings definitions, entries and summary over to the model's articulation ids together; changing
// only one of them would leave ids that point to the wrong articulation. An id of 0 from the model
// means no new number.
void applyArticulationIds(GroupCompaction& compaction, const QubEditModel& model)
{
    const auto ids = model.articulationIds();
    std::map<std::uint64_t, std::uint64_t> renumber;
    for (std::size_t i = 0; i < model.articulations.size(); ++i)
        if (ids[i] != 0 && ids[i] != model.articulations[i].id)
            renumber[model.articulations[i].id] = ids[i];
    if (renumber.empty())
        return;
    fmt::Qub6Model& m = compaction.model;
    // Each id is mapped once from old to new, so swaps work: with 1 to 2 and 2 to 1, neither
    // result is mapped back.
    const auto mapped = [&](std::uint64_t id) {
        const auto it = renumber.find(id);
        return it == renumber.end() ? id : it->second;
    };
    // Must be read before the definitions are renumbered, as it is mapped itself further down.
    // With 1 mapped to 2 and 2 to 1, an entry without an id counts as 1 and becomes 2; read later,
    // it would be mapped twice.
    const std::uint64_t firstId = m.mtad.articulations.empty() ? 1 : m.mtad.articulations.front().id;
    for (auto& definition : m.mtad.articulations)
        definition.id = mapped(definition.id);
    std::stable_sort(m.mtad.articulations.begin(), m.mtad.articulations.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    for (fmt::SmplEntry& entry : m.samples)
        entry.articulation_id = mapped(entry.articulation_id.value_or(firstId));
    if (m.summ.present) {
        for (auto& bin : m.summ.articulation_histogram)
            bin.id = mapped(bin.id);
        // The bins were in order of their old ids, so they are sorted again by the new ones.
        std::stable_sort(m.summ.articulation_histogram.begin(), m.summ.articulation_histogram.end(),
                         [](const auto& a, const auto& b) { return a.id < b.id; });
    }
}

// Adds to buildFileModel what needs the whole model: the check and compaction of groups, and after
// it the articulation ids. Both the file and the legacy writer take their model from here.
fmt::Result<fmt::Qub6Model> finishFileModel(const QubEditModel& model, const fmt::Qub6Model& source,
                                            ConversionNotes& notes, const RoomMatching* rooms)
{
    BT6_TRY_VALUE(converted, buildFileModel(model, source, notes, rooms));
    BT6_TRY_VALUE(compaction, checkGroupDefinitions(converted));
    applyArticulationIds(compaction, model);
    fmt::Qub6Model& m = compaction.model;
    // Removed groups leave holes in the range from 0 to 1, so the borders between the remaining
    // ones are worked out anew.
    if (compaction.removedGroups > 0) {
        std::vector<double> levels;
        // A group without a level of its own stands in with the middle of its range: 0.2 to 0.6
        // gives 0.4. Missing edges count as 0.0 and 1.0.
        for (const auto& group : m.mtad.dynamics)
            levels.push_back(group.groupImpulse().value_or((group.lower.value_or(0.0) + group.upper.value_or(1.0)) / 2));
        const auto boundaries = boundariesFromLevels(levels);
        for (std::size_t i = 0; i < m.mtad.dynamics.size(); ++i) {
            m.mtad.dynamics[i].lower = i == 0 ? 0.0 : boundaries[i - 1] / static_cast<double>(boundaryScale);
            m.mtad.dynamics[i].upper =
                i + 1 == m.mtad.dynamics.size() ? 1.0 : boundaries[i] / static_cast<double>(boundaryScale);
        }
    }
    // `m` is a reference into `compaction`, so without the move the whole model would be copied.
    return std::move(m);
}

// Compares the file's present state with the one noted earlier. Without a noted state there is
// nothing to compare, and the check passes.
fmt::Result<fmt::Unit> checkSourceUnchanged(const std::string& path, const std::optional<fs::FileStatus>& status)
{
    if (status && !sameFileState(fs::stat(path), *status))
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, sourceChangedText);
    return fmt::Unit{};
}

// Writes either the whole file or, if the audio is the same, only new metadata around the source's
// payloads. The model is const here, so marking it as saved is left to the caller. An empty
// `newName` keeps the set's name.
fmt::Result<SaveOutcome> writeFromFile(const QubEditModel& model, const FileDataSource& source,
                                       const Destination& destination, std::vector<fmt::PayloadBlob> payloads,
                                       const std::string& newName, const WriteContext& context)
{
    ConversionNotes notes;
    const fmt::Qub6Model& sourceModel = source.model();
    BT6_TRY_VALUE(converted, finishFileModel(model, sourceModel, notes, context.rooms));
    if (!newName.empty())
        converted.mtad.name = newName;
    if (destination.isNewFile)
        fmt::eraseExtra(converted.mtad.extras, fmt::publisherCertificateKey);
    // Asked before the temporary file is written, so a refusal costs nothing but the building of
    // the model.
    BT6_TRY(mayReplace(destination.path, context.ownFiles, context.replacing));

    // Three tests, as each sees what the others miss. From {1, 2, 3} to {1, 2}, only the count
    // differs; to {1, 2, 4}, the count is equal but 4 is new; replaced audio changes neither.
    const bool fullWrite = hasSampleOutside(converted, sourceModel) ||
                           converted.samples.size() != sourceModel.samples.size() || model.hasUnsavedAudio();
    const TempFileGuard temporary(destination.path + temporarySuffix);
    if (fullWrite) {
        std::vector<fmt::PayloadBlob> blobs;
        std::unordered_set<std::uint64_t> replaced;
        for (const fmt::SmplEntry& entry : sourceModel.samples) {
            const Sample* q = model.findSample(entry.uid);
            if (q == nullptr || q->audioVersion == q->savedAudioVersion)
                continue;
            const auto payload = std::find_if(payloads.begin(), payloads.end(),
                                              [&](const auto& b) { return b.uid == entry.uid && !b.bytes.empty(); });
            // An edited sample without audio stops the save, because the old audio wouldn't fit
            // the entry any more.
            if (payload == payloads.end())
                return fmt::failure(fmt::ErrorCode::ModelInvalid, "edited sample uid ", entry.uid,
                                    " has no audio payload");
            blobs.push_back(std::move(*payload));
            payloads.erase(payload);
            // Notes the old chunks of the replaced audio. The new audio may carry the same uid as
            // the old head chunk, and without this both would be written.
            replaced.insert(entry.audi_uid);
            if (entry.audt_uid)
                replaced.insert(*entry.audt_uid);
        }
        // Only chunks that the finished model refers to are copied, so the audio of removed
        // samples stays behind.
        const auto wanted = payloadUids(converted);
        for (const fmt::ChunkRef& chunk : source.opened().chunks()) {
            if (!fmt::isAudioChunk(chunk.type) || !wanted.contains(chunk.uid) || replaced.contains(chunk.uid))
                continue;
            BT6_TRY_VALUE(bytes, source.opened().readChunk(chunk));
            blobs.push_back({chunk.uid, chunk.type, std::move(bytes)});
        }
        const auto inSource = sampleUids(sourceModel);
        // What is left are samples that the source doesn't know; their audio can only come from
        // the payloads in memory.
        for (const fmt::SmplEntry& entry : converted.samples) {
            if (inSource.contains(entry.uid))
                continue;
            const auto payload = std::find_if(payloads.begin(), payloads.end(),
                                              [&](const auto& b) { return b.uid == entry.uid; });
            if (payload == payloads.end())
                return fmt::failure(fmt::ErrorCode::ModelInvalid, "added sample uid ", entry.uid,
                                    " has no audio payload - FROM TRACK capture is not available yet");
            blobs.push_back(std::move(*payload));
            payloads.erase(payload);
        }
        BT6_TRY(fmt::writeQub6(temporary.path(), converted, blobs, optionsFor(converted)));
    } else {
        // The payloads are copied from the source by its path, so the file must still be the one that was opened.
        BT6_TRY(checkSourceUnchanged(source.path(), context.sourceStatus));
        BT6_TRY(fmt::rewriteQub6Metadata(temporary.path(),
                                         {.path = source.path(), .model = converted, .policy = source.opened().policy()}));
    }
    BT6_TRY(measureAndReplace(temporary.path(), destination.path, model));
    return SaveOutcome{destination.path, destination.isNewFile, std::move(notes.names), std::move(notes.reasons),
                       std::move(notes.note)};
}

// Saves a set that was opened from a file, over that file or at a new place, as resolveDestination
// decides.
fmt::Result<SaveOutcome> saveOverFile(QubEditModel& model, const FileDataSource& source, const std::string& folder,
                                      const std::string& newName, const std::string& explicitFolder,
                                      std::vector<fmt::PayloadBlob> payloads, const WriteContext& context)
{
    const Destination destination = resolveDestination(source.path(), static_cast<std::int32_t>(source.publisherKind()),
                                                       folder, newName, explicitFolder);
    BT6_TRY_VALUE(outcome, writeFromFile(model, source, destination, std::move(payloads), newName, context));
    // Reached only when the write succeeded; after a failure the edits still count as unsaved.
    model.markSaved();
    return std::move(outcome);
}

// Converts a legacy file while saving. The audio has to be taken over into the new format, so this
// is always a full write with no metadata-only way.
fmt::Result<SaveOutcome> writeFromLegacy(QubEditModel& model, const LegacyModelDataSource& source,
                                         const std::string& folder, const std::string& newName,
                                         std::vector<fmt::PayloadBlob> payloads,
                                         const std::optional<Destination>& destination, const WriteContext& context)
{
    // A destination from the caller takes precedence over the one derived from the folder and
    // name.
    const Destination target = destination.value_or(
        resolveDestination(source.path(), static_cast<std::int32_t>(source.publisherKind()), folder, newName, {}));
    BT6_TRY(mayReplace(target.path, context.ownFiles, context.replacing));
    // The audio comes from the legacy file by its path, so it must still be the one that was opened.
    BT6_TRY(checkSourceUnchanged(source.path(), context.sourceStatus));
    BT6_TRY_VALUE(imported, fmt::importLegacyQub(source.path(), {.headMs = 250, .withPayloads = true}));

    ConversionNotes notes;
    // The base is the model just imported, not the one that the source holds, so that its entries
    // fit the blobs from the same import.
    BT6_TRY_VALUE(converted, finishFileModel(model, imported.model, notes, context.rooms));
    if (!newName.empty())
        converted.mtad.name = newName;

    // Only the blobs are moved out; `imported.model` is still read below.
    std::vector<fmt::PayloadBlob> blobs = std::move(imported.blobs);
    for (const fmt::SmplEntry& entry : imported.model.samples) {
        const Sample* q = model.findSample(entry.uid);
        if (q == nullptr || q->audioVersion == q->savedAudioVersion)
            continue;
        // The imported audio leaves before the edited one is added, so that the uid isn't in the
        // list twice.
        std::erase_if(blobs, [&](const auto& b) { return b.uid == entry.uid; });
        const fmt::PayloadBlob* payload = findPayload(payloads, entry.uid);
        if (payload == nullptr)
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "edited sample uid ", entry.uid, " has no audio payload");
        blobs.push_back(*payload);
    }
    const auto imported6 = sampleUids(imported.model);
    for (const fmt::SmplEntry& entry : converted.samples) {
        if (imported6.contains(entry.uid))
            continue;
        const fmt::PayloadBlob* payload = findPayload(payloads, entry.uid);
        if (payload == nullptr)
            return fmt::failure(fmt::ErrorCode::ModelInvalid, "added sample uid ", entry.uid, " has no audio payload");
        blobs.push_back(*payload);
    }
    // Done last, once all audio is gathered: drops what the finished model no longer refers to,
    // such as the blobs of removed samples or the tail of a sample whose new audio has none.
    const auto wanted = payloadUids(converted);
    std::erase_if(blobs, [&](const auto& b) { return !wanted.contains(b.uid); });

    const TempFileGuard temporary(target.path + temporarySuffix);
    BT6_TRY(fmt::writeQub6(temporary.path(), converted, blobs, optionsFor(converted, true)));
    BT6_TRY(measureAndReplace(temporary.path(), target.path, model));
    // The unsaved state is cleared only after the converted file is in its place.
    model.markSaved();
    return SaveOutcome{target.path, target.isNewFile, std::move(notes.names), std::move(notes.reasons),
                       std::move(notes.note)};
}

} // namespace bt6::ui::qubedit::logic
