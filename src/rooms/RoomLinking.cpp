/*
 * Writes room links into a model for samples that are new or changed against a reference, and
 * reports the changed rooms left without one. The matcher runs twice, once with only the affected
 * rooms open and once with all of them open, and a new link needs the same pair from both runs.
 * Pairs the model already stores claim their slots before new ones are placed. A link is written
 * on both sides: the room gets the direct's uid, and the direct gets its list of room partners.
 */
#include "rooms/RoomLinking.h"

#include "rooms/ReviewWording.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// Stands for a sample without a known slot. It equals none of the channels 0 to 3, so such a
// sample tests as changed on all of them.
constexpr std::int32_t noKind = 6;

std::int32_t channelIn(const LayerChannels& channels, const fmt::SmplEntry& entry)
{
    // A sample without a layer id is looked up as layer 1, and a layer missing from the map gives
    // 0, which the callers treat as direct.
    const auto it = channels.find(entry.layer_id.value_or(1));
    return it == channels.end() ? 0 : it->second;
}

fmt::SmplEntry* entryOf(fmt::Qub6Model& model, Uid uid)
{
    const auto it = std::ranges::find(model.samples, uid, &fmt::SmplEntry::uid);
    return it == model.samples.end() ? nullptr : &*it;
}

} // namespace

ChangedTest changedTestFrom(const fmt::Qub6Model& reference)
{
    std::map<std::uint64_t, std::int32_t> kinds;
    for (const fmt::LayerEntry& layer : reference.mtad.layers)
        if (layer.slot)
            kinds[layer.id] = static_cast<std::int32_t>(std::min<std::uint64_t>(*layer.slot, noKind));
    // Copies of the returned test share this map, and the test holds no reference to the model it
    // was made from. If a uid occurs twice, the first entry counts.
    auto before = std::make_shared<std::unordered_map<Uid, std::int32_t>>();
    for (const fmt::SmplEntry& entry : reference.samples) {
        std::int32_t kind = noKind;
        if (entry.layer_id)
            if (const auto it = kinds.find(*entry.layer_id); it != kinds.end())
                kind = it->second;
        before->try_emplace(entry.uid, kind);
    }
    return [before](const fmt::SmplEntry& entry, std::int32_t channel) {
        const auto it = before->find(entry.uid);
        return it == before->end() || it->second != channel;
    };
}

std::vector<std::string> linkPluginRoomSamples(fmt::Qub6Model& model, const fmt::Qub6Model& reference,
                                               std::vector<Why>* whys, std::string* text)
{
    return linkChangedRoomSamples(model, layerChannelsOf(model), changedTestFrom(reference), whys, text);
}

std::vector<std::string> linkChangedRoomSamples(fmt::Qub6Model& model, const LayerChannels& channels,
                                                const ChangedTest& changed, std::vector<Why>* whys, std::string* text)
{
    if (whys)
        whys->clear();
    if (text)
        text->clear();

    bool directChanged = false, roomChanged = false, unchangedRoom = false;
    std::set<std::uint64_t> changedGroups;
    for (const fmt::SmplEntry& entry : model.samples) {
        const std::int32_t channel = channelIn(channels, entry);
        if (channel == 0) {
            if (changed(entry, 0)) {
                directChanged = true;
                changedGroups.insert(entry.articulation_id.value_or(1));
            }
        } else if (channel >= 1 && channel <= 3) {
            (changed(entry, channel) ? roomChanged : unchangedRoom) = true;
        }
    }
    // There is work only if a room changed, or if a direct changed while an unchanged room exists
    // that might now fit it.
    if (!roomChanged && !(unchangedRoom && directChanged))
        return {};

    MatchInput input = inputFromModel(model, channels);
    for (std::size_t i = 0; i < input.samples.size(); ++i) {
        MatchSample& sample = input.samples[i];
        // The room's own stored link is dropped, so the matcher cannot take a pair from it. An
        // unchanged room still opens when a direct in its group changed. The shared index relies
        // on the input having the model's sample order.
        sample.storedLink = 0;
        if (sample.channel >= 1 && sample.channel <= 3)
            sample.open = changed(model.samples[i], sample.channel) || changedGroups.contains(sample.group);
    }
    const MatchResult first = matchRoomSamples(input);
    // With every sample open, unchanged rooms compete as well. A pair that appears only while they
    // are closed is not linked.
    MatchInput allOpen = input;
    for (MatchSample& sample : allOpen.samples)
        sample.open = true;
    const MatchResult open = matchRoomSamples(allOpen);
    std::set<std::pair<Uid, Uid>> openPairs;
    for (const MatchPair& pair : open.pairs)
        openPairs.insert({pair.room, pair.direct});
    if (text)
        *text = labelSentences(first);

    std::map<Uid, Partners> table;
    std::set<Uid> linked;
    std::vector<Uid> updated;
    // Stored pairs go first, whatever their place in the list, so a new pair finds their slots
    // occupied.
    for (const MatchPair& pair : first.pairs)
        if (pair.source == PairSource::Stored) {
            table[pair.direct][static_cast<std::size_t>(pair.channel - 1)] = pair.room;
            linked.insert(pair.room);
        }
    for (const MatchPair& pair : first.pairs) {
        if (pair.source == PairSource::Stored)
            continue;
        fmt::SmplEntry* room = entryOf(model, pair.room);
        fmt::SmplEntry* direct = entryOf(model, pair.direct);
        // At least one side must have changed; a fresh pair between two unchanged samples is not
        // written.
        if (!room || !direct || !(changed(*room, pair.channel) || changed(*direct, 0)) ||
            !openPairs.contains({pair.room, pair.direct}))
            continue;
        Partners& slots = table[pair.direct];
        const auto slot = static_cast<std::size_t>(pair.channel - 1);
        if (slots[slot] != 0)
            continue;
        // Fills the empty slots from the stored partners, because the whole list is written back
        // later. With {0, 20, 0} stored and room 15 new on channel 1, the list becomes {15, 20, 0}
        // instead of losing 20.
        if (const auto stored = direct->roomPartners())
            for (std::size_t k = 0; k < slots.size(); ++k)
                if (slots[k] == 0)
                    slots[k] = (*stored)[k];
        slots[slot] = pair.room;
        room->unsigned21 = pair.direct;
        linked.insert(pair.room);
        if (std::ranges::find(updated, pair.direct) == updated.end())
            updated.push_back(pair.direct);
    }
    // Runs after all pairs are placed, so a direct that gains rooms on two channels is written
    // once with both.
    for (const Uid uid : updated)
        entryOf(model, uid)->setRoomPartners(table[uid]);

    std::vector<std::string> names;
    for (const fmt::SmplEntry& entry : model.samples) {
        const std::int32_t channel = channelIn(channels, entry);
        if (channel < 1 || channel > 3 || linked.contains(entry.uid) || !changed(entry, channel))
            continue;
        names.push_back(entry.name.value_or("room sample"));
        if (whys) {
            // Adds one reason per name, which keeps whys parallel to the returned list. A room
            // that neither run lists as pending was paired but not linked, and is reported as
            // ChannelTaken.
            const PendingRoom* pending = first.pendingOfRoom(entry.uid);
            if (!pending)
                pending = open.pendingOfRoom(entry.uid);
            whys->push_back(pending ? pending->why : Why::ChannelTaken);
        }
    }
    return names;
}

} // namespace bt6::rooms
