/*
 * Turns a loaded model or the set editor's state into the matcher's input, and ranks the direct
 * samples to offer for one room. For a model, layer slots are first mapped to channels and the map
 * is handed to the builder. The editor builder gets its channels ready-made and consults the
 * opened file only for stored links and to see which samples changed articulation. The ranking
 * reads the matcher's result through its indexes, so these must be current.
 */
#include "rooms/MatchInputs.h"

#include "rooms/TokenKeys.h"
#include "rooms/WordSimilarity.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// An entry without a layer id counts as layer 1, and a layer missing from the map counts as direct
// (0), not as "no role".
std::int32_t channelOfLayer(const LayerChannels& channels, const fmt::SmplEntry& entry)
{
    const auto it = channels.find(entry.layer_id.value_or(1));
    return it == channels.end() ? 0 : it->second;
}

// Without a match both bounds equal the token count, so every word is kept. Otherwise only the
// first run goes: with a two-word fragment found at 1, tokens 1 and 2 are skipped. Zeros are
// trimmed after the search, which sees the tokens as written.
Words withoutFirstRun(const Tokens& tokens, const Words& fragment)
{
    const auto runs = findWordRun(tokens, fragment);
    const std::size_t from = runs.empty() ? tokens.size() : runs.front();
    const std::size_t to = runs.empty() ? tokens.size() : from + fragment.size();
    Words words;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (i < from || i >= to)
            words.push_back(trimLeadingZeros(tokens[i].text));
    return words;
}

} // namespace

LayerChannels layerChannelsOf(const fmt::Qub6Model& model)
{
    LayerChannels channels;
    for (const fmt::LayerEntry& layer : model.mtad.layers) {
        const std::uint64_t kind = layer.slot.value_or(fmt::unassignedSlot);
        // The slot is unsigned, so one upper bound is enough: slot 2 gives channel 2, slot 4 gives
        // -1.
        channels[layer.id] = kind <= 3 ? static_cast<std::int32_t>(kind) : -1;
    }
    return channels;
}

MatchInput inputFromModel(const fmt::Qub6Model& model, const LayerChannels& channels)
{
    MatchInput input;
    input.samples.reserve(model.samples.size());
    for (const fmt::SmplEntry& entry : model.samples) {
        MatchSample sample{entry.uid, entry.name.value_or(""), entry.articulation_id.value_or(1),
                           channelOfLayer(channels, entry)};
        // Stored partners are read for direct samples only; the stored link is copied whatever the
        // channel.
        if (sample.channel == 0)
            sample.storedPartners = entry.roomPartners().value_or(Partners{});
        sample.storedLink = entry.unsigned21.value_or(0);
        input.samples.push_back(std::move(sample));
    }
    return input;
}

MatchInput inputFromEditor(const EditorSamples& editor, const fmt::Qub6Model* opened)
{
    std::map<Uid, std::uint64_t> fileGroups;
    std::map<Uid, Uid> fileLinks;
    if (opened) {
        const std::uint64_t defaultGroup =
            opened->mtad.articulations.empty() ? 1 : opened->mtad.articulations.front().id;
        for (const fmt::SmplEntry& entry : opened->samples) {
            // The first entry of a uid wins. A repeated one is skipped before its link is read, so
            // group and link come from the same entry.
            if (!fileGroups.try_emplace(entry.uid, entry.articulation_id.value_or(defaultGroup)).second)
                continue;
            if (entry.unsigned21)
                fileLinks[entry.uid] = *entry.unsigned21;
        }
    }
    const auto& definitions = editor.articulations;
    const std::uint64_t defaultFileGroup =
        opened && !opened->mtad.articulations.empty() ? opened->mtad.articulations.front().id : 1;
    // Both tables must be complete before any partner is examined below, because a partner may
    // come later in the list than the sample that names it.
    std::map<Uid, std::uint64_t> groupOf;
    std::set<Uid> moved;
    for (const EditorSamples::Sample& s : editor.samples) {
        const bool inside = s.articulation >= 0 && static_cast<std::size_t>(s.articulation) < definitions.size();
        const std::uint64_t group = inside ? definitions[static_cast<std::size_t>(s.articulation)].group : 1;
        groupOf[s.uid] = group;
        const auto file = fileGroups.find(s.uid);
        if (file == fileGroups.end())
            continue;
        // An articulation position out of range counts as a move, and the sample falls back to
        // group 1.
        bool hasMoved = !inside;
        if (inside) {
            const auto& definition = definitions[static_cast<std::size_t>(s.articulation)];
            if (definition.filePosition >= 0) {
                // `opened` can't be null here: `fileGroups` has entries only when a file was
                // given.
                const auto& list = opened->mtad.articulations;
                hasMoved = static_cast<std::size_t>(definition.filePosition) >= list.size() ||
                           list[static_cast<std::size_t>(definition.filePosition)].id != file->second;
            } else {
                // A new articulation means a move, except when the file lists no articulations and
                // the sample's file group is the default 1.
                hasMoved = !(opened->mtad.articulations.empty() && file->second == defaultFileGroup);
            }
        }
        if (hasMoved)
            moved.insert(s.uid);
    }
    MatchInput input;
    input.samples.reserve(editor.samples.size());
    for (const EditorSamples::Sample& s : editor.samples) {
        MatchSample sample{s.uid, s.name, groupOf[s.uid]};
        // Unlike the model builder, a layer position out of range gives -1, so the sample is
        // neither direct nor room.
        sample.channel = s.layer >= 0 && static_cast<std::size_t>(s.layer) < editor.layerChannels.size()
                             ? editor.layerChannels[static_cast<std::size_t>(s.layer)]
                             : -1;
        if (sample.channel == 0) {
            sample.storedPartners = s.partners;
            for (Uid& partner : sample.storedPartners) {
                if (partner == 0)
                    continue;
                const auto partnerGroup = groupOf.find(partner);
                const bool differs = partnerGroup != groupOf.end() && partnerGroup->second != sample.group;
                // A partner is cleared only if one of the two moved and their groups now differ.
                // If both moved from group 1 to group 2, the pairing stays; so does a partner that
                // the editor doesn't list.
                if ((moved.contains(s.uid) || moved.contains(partner)) && differs)
                    partner = 0;
            }
        }
        // A moved sample loses its file link even if its partner moved along with it.
        if (const auto link = fileLinks.find(s.uid); link != fileLinks.end() && !moved.contains(s.uid))
            sample.storedLink = link->second;
        input.samples.push_back(std::move(sample));
    }
    input.links = editor.partners;
    return input;
}

Words nameWordTexts(std::string_view name, const Words* fragment)
{
    if (fragment)
        return withoutFirstRun(tokenizeName(name, false), *fragment);
    Words words;
    for (const NameToken& token : tokenizeName(stripMicWords(name), false))
        words.push_back(trimLeadingZeros(token.text));
    return words;
}

// Returns an empty list for an unknown uid or a sample that isn't on a room channel.
std::vector<Uid> pairMenuCandidates(const MatchResult& result, const MatchInput& input, Uid room)
{
    const auto found = std::ranges::find(input.samples, room, &MatchSample::uid);
    if (found == input.samples.end() || found->channel < 1 || found->channel > 3)
        return {};
    std::vector<Uid> list;
    if (const PendingRoom* pending = result.pendingOfRoom(room))
        for (const Candidate& c : pending->candidates)
            list.push_back(c.direct);
    for (const MatchPair* pair : result.pairsOfRoom(room))
        if (std::ranges::find(list, pair->direct) == list.end())
            list.insert(list.begin(), pair->direct);

    const Tokens roomTokens = tokenizeName(found->name, false);
    const LabelNote* label = nullptr;
    // The first note whose room label occurs in the room's name decides which words are removed on
    // both sides.
    for (const LabelNote* note : result.labelNotesOfChannel(found->channel)) {
        const Words words = tokenTexts(tokenizeName(note->roomLabel, false));
        if (!findWordRun(roomTokens, words).empty()) {
            label = note;
            break;
        }
    }
    Words roomWords, directLabel;
    if (label) {
        const Words roomLabel = tokenTexts(tokenizeName(label->roomLabel, false));
        roomWords = nameWordTexts(found->name, &roomLabel);
        directLabel = tokenTexts(tokenizeName(label->directLabel, false));
    } else {
        roomWords = nameWordTexts(found->name, nullptr);
    }
    struct Ranked {
        double weight;
        std::string key;
        Uid uid;
    };
    std::vector<Ranked> ranked;
    for (const MatchSample& s : input.samples) {
        if (s.channel != 0 || s.group != found->group || std::ranges::find(list, s.uid) != list.end())
            continue;
        if (std::ranges::any_of(ranked, [&](const Ranked& r) { return r.uid == s.uid; }))
            continue;
        // Directs get the same treatment as the room: the label's direct wording is cut out, or
        // without a label the mic words, so that the similarity rests on the remaining words.
        const Words words = label ? withoutFirstRun(tokenizeName(s.name, false), directLabel) : nameWordTexts(s.name, nullptr);
        ranked.push_back({orderedWordSimilarity(roomWords, words), normalizedName(s.name), s.uid});
    }
    // Uids are unique in `ranked`, so the last tie-break makes the order independent of the input
    // order.
    std::ranges::sort(ranked, [](const Ranked& a, const Ranked& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.key != b.key ? a.key < b.key : a.uid < b.uid;
    });
    for (const Ranked& r : ranked)
        list.push_back(r.uid);
    return list;
}

} // namespace bt6::rooms
