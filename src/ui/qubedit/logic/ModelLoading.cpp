/*
 * Turns an opened set into the editor's model in three passes: layers and articulations, then
 * bands, then samples. The order matters, because a sample holds indexes into the layers and
 * articulations and the id of a band, and its fallbacks come from the first layer and
 * articulation. The first two passes therefore leave at least one layer, articulation and band
 * behind, even when the file defines none.
 */
#include "ui/qubedit/logic/ModelLoading.h"

#include "format/model/DrumType.h"
#include "format/model/Qub6Model.h"
#include "ui/qubedit/logic/DynamicsLevels.h"
#include "ui/qubedit/logic/ModelWriting.h"
#include "ui/qubedit/logic/QubEditDataSource.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <algorithm>

namespace bt6::ui::qubedit::logic {
namespace {

bool readSortLock(const fmt::SmplEntry& entry)
{
    const fmt::MetaEntry* lock = fmt::findExtra(entry.extras, sortLockKey);
    // 0xF5 is CBOR's encoding of true, which setSortLockKey stores; an entry holding other bytes
    // counts as unlocked.
    return lock != nullptr && lock->value == fmt::Bytes{0xF5};
}

} // namespace

bool ModelLoading::load(const QubEditDataSource& source)
{
    const fmt::Qub6Model& file = source.model();
    model.clear();
    model.name = file.mtad.name.value_or("");
    model.drumType = static_cast<std::uint8_t>(lib::parseDrumType(file.mtad.drum_type.value_or("")));
    readDefinitions(file);
    readBands(file);
    readSamples(file);
    // The larger value wins, so new uids stay clear of those in use: a stored next_uid of 10 with
    // a maxUid of 14 gives 15, while a stored 40 stays 40.
    model.nextUid = std::max(file.mtad.next_uid, model.maxUid + 1);
    model.loaded = true;
    model.structureChanged();
    // Copied last, so the two counters are equal when load returns, whatever the steps before did
    // to editCounter.
    model.savedEditCounter = model.editCounter;
    return true;
}

void ModelLoading::readDefinitions(const fmt::Qub6Model& file)
{
    for (std::size_t i = 0; i < file.mtad.layers.size(); ++i) {
        const auto& layer = file.mtad.layers[i];
        model.layers.push_back({.id = layer.id,
                                .name = layer.name.value_or("Layer " + std::to_string(layer.id)),
                                .filePosition = static_cast<std::int32_t>(i),
                                .isRoom = isRoomRole(layer.slot),
                                .role = layer.slot,
                                .fileLevel = layer.level});
    }
    // Id 1 agrees with countReferences, which counts a sample without a layer id under 1 when no
    // layers are defined.
    if (model.layers.empty())
        model.layers.push_back({.id = 1, .name = "Direct", .slot = 0});
    for (std::size_t i = 0; i < file.mtad.articulations.size(); ++i) {
        const auto& articulation = file.mtad.articulations[i];
        model.articulations.push_back({.id = articulation.id,
                                       .name = articulation.name.value_or("Art " + std::to_string(articulation.id)),
                                       .filePosition = static_cast<std::int32_t>(i)});
    }
    if (model.articulations.empty())
        model.articulations.push_back({.id = 1, .name = "CENTER"});
}

void ModelLoading::readBands(const fmt::Qub6Model& file)
{
    const std::size_t groupCount = file.mtad.dynamics.size();
    std::vector<const fmt::DynamicsEntry*> places(groupCount, nullptr);
    // Groups are placed by index, not by file position. An index outside 1 to groupCount fills no
    // place, and of two groups with the same index the later one wins.
    for (const auto& group : file.mtad.dynamics)
        if (group.band >= 1 && group.band <= groupCount)
            places[group.band - 1] = &group;
    for (std::size_t i = 0; i < groupCount; ++i) {
        Band band{.id = model.nextBandId++};
        // The middle of this band's equal share of 0 to 1: four groups give 0.125, 0.375, 0.625
        // and 0.875.
        const double even = (static_cast<double>(i) + 0.5) / static_cast<double>(groupCount);
        if (const fmt::DynamicsEntry* group = places[i]) {
            band.origin = *group;
            band.name = group->label.value_or("Band " + std::to_string(i + 1));
            // The group's impulse goes first, then the middle of its bounds, so 0.2 and 0.6 give
            // 0.4; the even level is the last resort.
            if (const auto impulse = group->groupImpulse())
                band.level = *impulse;
            else if (group->lower && group->upper)
                band.level = (*group->lower + *group->upper) / 2;
            else
                band.level = even;
        } else {
            // No group claimed this index. The band is made all the same, so that a group index
            // minus one stays a valid position in bandIds.
            band.name = "Band " + std::to_string(i + 1);
            band.level = even;
        }
        model.bandIds.push_back(band.id);
        model.bands.push_back(std::move(band));
    }
    if (groupCount == 0) {
        model.bands.push_back({.id = model.nextBandId++, .name = "Full", .level = 0.5});
        model.bandIds.push_back(model.bands.back().id);
    }
    // The boundaries are computed from bandLevels, so the levels have to be refreshed from the new
    // bands first.
    model.refreshBandLevels();
    model.boundaries = boundariesFromLevels(model.bandLevels);
}

void ModelLoading::readSamples(const fmt::Qub6Model& file)
{
    const auto& layers = model.layers;
    const auto& articulations = model.articulations;
    for (std::size_t i = 0; i < file.samples.size(); ++i) {
        const fmt::SmplEntry& e = file.samples[i];
        Sample q;
        q.uid = e.uid;
        q.name = e.name.value_or("");
        // Samples hold positions in model.layers, not file ids. A missing id is read as the first
        // layer's, the same default that countReferences uses.
        q.layer =
            static_cast<std::int32_t>(QubEditModel::definitionIndexOf(layers, e.layer_id.value_or(layers.front().id)));
        q.articulation = static_cast<std::int32_t>(
            QubEditModel::definitionIndexOf(articulations, e.articulation_id.value_or(articulations.front().id)));
        // The upper limit must be at least 1, which readBands ensures. With three bands, an absent
        // group or 0 becomes 1 and 7 becomes 3.
        const std::uint64_t group = std::clamp<std::uint64_t>(e.dynamics_band.value_or(1), 1, model.bands.size());
        q.bandId = model.bandIds[group - 1];
        q.rms = e.float13 ? *e.float13 : e.peak.value_or(0.0);
        q.peak = e.peak.value_or(0.0);
        q.plainHash = e.plain_hash;
        q.analysis = lib::readAnalysisKey(e);
        q.sortLock = readSortLock(e);
        q.roomPartners = e.roomPartners().value_or(fmt::RoomPartners{});
        q.gainDb = e.float14.value_or(0.0);
        q.tuneSemitones = e.float15.value_or(0.0);
        q.muted = e.muted.value_or(false);
        q.soloed = e.soloed.value_or(false);
        q.sampleRate = e.rate.value_or(44100);
        q.bits = e.bits.value_or(16);
        q.channels = e.channels.value_or(1);
        q.frames = e.frames.value_or(0);
        q.playStart = e.playback_start.value_or(0);
        // Needs q.frames from above: without a stored end, the frame count is the end.
        q.playEnd = e.playback_end.value_or(q.frames);
        q.sourceIndex = static_cast<std::int32_t>(i);
        model.addSample(std::move(q));
        ++model.indexedRows;
    }
}

} // namespace bt6::ui::qubedit::logic
