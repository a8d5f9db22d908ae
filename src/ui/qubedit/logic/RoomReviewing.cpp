/*
 * Runs the room matcher on the set as the editor holds it and turns its result into menus,
 * reviews, partner outlines and pairings. Each query first takes a snapshot of the model with
 * editorSamples, has matchInput join it with the opened file's model, and matches that.
 * applyReview and applyPattern go the other way and write through setRoomPartners in one call.
 * Apart from SelectionPartners, which keeps its last match, nothing is stored between calls.
 */
#include "ui/qubedit/logic/RoomReviewing.h"

#include "rooms/MatchInputs.h"

#include <algorithm>

namespace bt6::ui::qubedit::logic {
namespace {

rooms::EditorSamples editorSamples(const QubEditModel& model)
{
    rooms::EditorSamples editor;
    const std::vector<std::int32_t> slots = model.channelSlots();
    // Slots outside 0 to 3 become -1 instead of being left out, because samples refer to a layer
    // by its position in this list. Slots 0, 5, 2 give 0, -1, 2.
    for (const std::int32_t slot : slots)
        editor.layerChannels.push_back(slot >= 0 && slot <= 3 ? slot : -1);
    for (const Definition& articulation : model.articulations)
        editor.articulations.push_back({.group = articulation.id, .filePosition = articulation.filePosition});
    for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
        const Sample& sample = model.samples[slot];
        // A sample counts as live only if uidIndex leads back to this very slot. Entries for
        // removed samples, or older ones with the same uid, are passed over, so a uid goes in
        // once.
        const auto live = model.uidIndex.find(sample.uid);
        if (live == model.uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        editor.samples.push_back({.uid = sample.uid,
                                  .name = sample.name,
                                  .articulation = sample.articulation,
                                  .layer = sample.layer,
                                  .partners = sample.roomPartners});
    }
    editor.partners = model.roomLinks;
    return editor;
}

rooms::MatchInput matchInput(const QubEditViewModel& view, const rooms::EditorSamples& editor)
{
    const QubEditDataSource* source = view.dataSource();
    // A set without a source has no opened model, and the matcher is told so with null.
    return rooms::inputFromEditor(editor, source != nullptr ? &source->model() : nullptr);
}

bool isRoomSample(const rooms::MatchInput& input, std::uint64_t uid)
{
    // Channels 1 to 3 are room channels. Channel 0 holds direct samples and -1 stands for none of
    // these, so both fail the test.
    return std::ranges::any_of(input.samples, [uid](const rooms::MatchSample& sample) {
        return sample.uid == uid && sample.channel >= 1 && sample.channel <= 3;
    });
}

/// The room channel of a sample of the input; -1 for one it does not hold.
rooms::ChannelOf channelOf(const rooms::MatchInput& input)
{
    std::map<rooms::Uid, std::int32_t> channels;
    for (const rooms::MatchSample& sample : input.samples)
        channels.emplace(sample.uid, sample.channel);
    // The map moves into the returned function, which therefore doesn't depend on the input
    // staying alive.
    return [channels = std::move(channels)](rooms::Uid uid) {
        const auto found = channels.find(uid);
        return found == channels.end() ? -1 : found->second;
    };
}

} // namespace

PairMenuChoices pairMenuChoices(const QubEditViewModel& view, std::uint64_t room)
{
    const rooms::MatchInput input = matchInput(view, editorSamples(view.model));
    if (!view.model.isLive(room) || !isRoomSample(input, room))
        return {};
    const rooms::MatchResult result = rooms::matchRoomSamples(input);
    const rooms::MatchPair* pair = result.firstPairOfRoom(room);
    // 0 stands for no partner; the candidates are listed whether or not the room sample is paired.
    return {.candidates = rooms::pairMenuCandidates(result, input, room),
            .current = pair != nullptr ? pair->direct : 0};
}

std::uint64_t partnerByName(const QubEditViewModel& view, std::uint64_t room)
{
    rooms::MatchInput input = matchInput(view, editorSamples(view.model));
    if (!view.model.isLive(room) || !isRoomSample(input, room))
        return 0;
    // The input is this function's own copy, so the pairing is set aside without touching the
    // model. Every trace of it must go, the link, the held entry and the stored partners on both
    // sides, or the matcher could return the old pair instead of one found by name.
    input.links.erase(room);
    input.held.erase(room);
    for (rooms::MatchSample& sample : input.samples) {
        if (sample.uid == room) {
            sample.storedLink = 0;
            sample.open = true;
        }
        // The entry is set to 0 rather than removed, so that the other partners keep their places.
        for (rooms::Uid& partner : sample.storedPartners)
            partner = partner == room ? 0 : partner;
    }
    const rooms::MatchResult result = rooms::matchRoomSamples(input);
    // Pairs from other sources don't rest on the name and are not accepted here. If there is none
    // by name, the first pending candidate that fits is taken, in the matcher's order.
    if (const rooms::MatchPair* pair = result.firstPairOfRoom(room);
        pair != nullptr && (pair->source == rooms::PairSource::SameName || pair->source == rooms::PairSource::NameKey))
        return pair->direct;
    if (const rooms::PendingRoom* pending = result.pendingOfRoom(room)) {
        const auto fitting = std::ranges::find_if(pending->candidates, &rooms::Candidate::fits);
        if (fitting != pending->candidates.end())
            return fitting->direct;
    }
    return 0;
}

std::set<std::uint64_t> SelectionPartners::of(const QubEditViewModel& view)
{
    const QubEditModel& model = view.model;
    if (model.selection.empty() || model.allSelected)
        return {};
    rooms::MatchInput input = matchInput(view, editorSamples(model));
    // matched and result belong together: the result is valid only for the input kept beside it,
    // so both are replaced in the same step. A change of selection alone costs no new match.
    if (matched != input) {
        result = rooms::matchRoomSamples(input);
        matched = std::move(input);
    }
    std::set<std::uint64_t> partners;
    for (const std::uint64_t uid : model.selection) {
        for (const rooms::MatchPair* pair : result.pairsOfRoom(uid))
            partners.insert(pair->direct);
        // The list can hold 0 for a place without a partner, which must not end up in the outline
        // as a uid.
        for (const rooms::Uid room : result.roomPartnersOf(uid))
            if (room != 0)
                partners.insert(room);
    }
    return partners;
}

std::string sampleText(const QubEditModel& model, std::uint64_t uid)
{
    const Sample* sample = model.findSample(uid);
    if (sample == nullptr || !model.isLive(uid))
        return {};
    return model.sampleLabel(*sample, model.orderIndexOf(*sample));
}

rooms::Review buildReview(const QubEditViewModel& view, const std::string& actionLabel)
{
    const QubEditModel& model = view.model;
    const rooms::EditorSamples editor = editorSamples(model);
    const rooms::MatchInput input = matchInput(view, editor);
    const rooms::MatchResult result = rooms::matchRoomSamples(input);
    // Finds the direct samples of a group by its id. Layer and articulation are checked against
    // their lists before they are used as positions, so a sample without a valid one is left out.
    const auto directsOf = [&](std::uint64_t group) {
        std::vector<rooms::Uid> directs;
        for (const auto& sample : editor.samples) {
            const auto layer = static_cast<std::size_t>(sample.layer);
            const bool direct = layer < editor.layerChannels.size() && editor.layerChannels[layer] == 0;
            const bool inGroup = sample.articulation >= 0 &&
                                 static_cast<std::size_t>(sample.articulation) < editor.articulations.size() &&
                                 editor.articulations[static_cast<std::size_t>(sample.articulation)].group == group;
            if (direct && inGroup)
                directs.push_back(sample.uid);
        }
        return directs;
    };
    return rooms::makeReview(
        result, [&](rooms::Uid uid) { return sampleText(model, uid); }, directsOf, actionLabel);
}

int applyReview(QubEditModel& model, const rooms::Review& review)
{
    const rooms::MatchInput input = rooms::inputFromEditor(editorSamples(model), nullptr);
    // Only the channels of the input are needed here; the edits themselves come from the user's
    // choices and the model's present links.
    std::vector<rooms::PartnerEdit> edits = review.pairingEdits(model.roomLinks, channelOf(input));
    // A row left at None says that the room sample has no partner.
    for (const rooms::Review::Row& row : review.rows)
        if (row.choice == 0 && row.noPartner)
            edits.push_back({.room = row.room, .direct = 0, .link = true});
    return model.setRoomPartners(edits) ? 1 : 0;
}

std::optional<rooms::NamingPattern> applyPattern(QubEditViewModel& view, const std::string& key)
{
    const rooms::MatchInput input = matchInput(view, editorSamples(view.model));
    const rooms::MatchResult result = rooms::matchRoomSamples(input);
    // The match is run anew, so a key from an older match may be gone; the model is then not
    // changed.
    const auto pattern = std::ranges::find(result.patterns, key, &rooms::NamingPattern::key);
    if (pattern == result.patterns.end())
        return std::nullopt;
    view.model.setRoomPartners(rooms::Review{}.patternEdits(*pattern, view.model.roomLinks, channelOf(input)));
    // Returned as a copy, since the result that owns the pattern ends with this function.
    return *pattern;
}

} // namespace bt6::ui::qubedit::logic
