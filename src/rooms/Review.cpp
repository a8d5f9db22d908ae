/*
 * Turns a match result into review rows, naming patterns and text, and turns the answers back into
 * partner edits. makeReview builds the whole review, and keepChoices then carries the user's picks
 * over from an earlier one. The choosing methods keep one rule: within a channel, a direct sample
 * is the choice of at most one row, so giving it to one row clears it from another. The text is
 * derived from the rows, so refreshText has to run after a change; choose leaves that to its
 * caller.
 */
#include "rooms/Review.h"

#include "rooms/ReviewWording.h"

#include <algorithm>

namespace bt6::rooms {

std::map<Uid, Uid> soleChoices(const MatchResult& result)
{
    // Blocked rooms get no starting choice, but their claims below still count against other
    // rooms.
    std::set<Uid> blocked;
    for (const PendingRoom& p : result.pending)
        if (p.why == Why::SeveralFit || p.why == Why::HeldForCheck)
            blocked.insert(p.room);
    std::map<std::pair<Uid, std::int32_t>, std::vector<Uid>> claims;
    for (const PendingRoom& p : result.pending) {
        if (p.why == Why::NoPartner)
            continue;
        const Candidate* fitting = nullptr;
        std::size_t fits = 0;
        for (const Candidate& c : p.candidates)
            if (c.fits) {
                fitting = &c;
                ++fits;
            }
        // Exactly one fit guarantees that fitting is set. A candidate with a nonzero holder makes
        // no claim.
        if (fits == 1 && fitting->holder == 0)
            claims[{fitting->direct, p.channel}].push_back(p.room);
    }
    std::map<Uid, Uid> choices;
    // If rooms 12 and 15 both claim direct 7 on channel 1, neither starts with it. On different
    // channels they fall under different keys, and each can have it.
    for (const auto& [slot, rooms] : claims)
        if (rooms.size() == 1 && !blocked.contains(rooms.front()))
            choices[rooms.front()] = slot.first;
    return choices;
}

Review makeReview(const MatchResult& result, const NameOf& nameOf, const DirectsOfGroup& directsOfGroup,
                  const std::string& actionLabel)
{
    Review review;
    review.actionLabel = actionLabel;
    review.summary = summaryText(result);
    const auto choices = soleChoices(result);
    for (const PendingRoom& p : result.pending) {
        Review::Row row{p.room, p.channel, p.group, p.why, nameOf(p.room)};
        for (const Candidate& c : p.candidates)
            if (std::ranges::find(row.candidates, c.direct) == row.candidates.end())
                row.candidates.push_back(c.direct);
        // Marks the border inside candidates: entries before it came from the match, later ones
        // are the rest of the group. Match candidates 5, 5, 9 in a group of 9, 3, 5 give 5, 9, 3
        // and a count of 2.
        row.matchedCount = row.candidates.size();
        std::vector<std::pair<std::string, Uid>> others;
        for (const Uid direct : directsOfGroup(p.group))
            if (std::ranges::find(row.candidates, direct) == row.candidates.end() &&
                std::ranges::find(others, direct, &std::pair<std::string, Uid>::second) == others.end())
                others.emplace_back(nameOf(direct), direct);
        // The pairs sort by name first and uid second, so equal names still get a fixed order.
        std::ranges::sort(others);
        for (const auto& [name, direct] : others)
            row.candidates.push_back(direct);
        row.noPartner = p.why == Why::NoPartner;
        // chosenByUser stays false here, which makes refreshText count the row as matched by name.
        if (const auto it = choices.find(p.room); it != choices.end())
            row.choice = it->second;
        review.rows.push_back(std::move(row));
    }
    for (const NamingPattern& pattern : result.patterns)
        review.patterns.push_back({pattern.key, pattern.channel, patternPrompt(pattern), pattern.pairs});
    review.refreshText();
    return review;
}

void Review::keepChoices(const Review& earlier)
{
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (const Row& e : earlier.rows) {
            // Only rows the user touched carry over, including those cleared to 0. A pick that is
            // no longer among the candidates is dropped, and the row keeps its new starting
            // choice.
            if (e.room != rows[j].room || !e.chosenByUser)
                continue;
            const Uid s = e.choice;
            if (s != 0 && std::ranges::find(rows[j].candidates, s) == rows[j].candidates.end())
                continue;
            rows[j].choice = s;
            rows[j].chosenByUser = true;
            if (s != 0)
                for (std::size_t k = 0; k < rows.size(); ++k)
                    if (k != j && rows[k].channel == rows[j].channel && rows[k].choice == s) {
                        rows[k].choice = 0;
                        // Marking the displaced row as the user's makes its empty choice survive
                        // the next keepChoices too.
                        rows[k].chosenByUser = true;
                    }
        }
    refreshText();
}

void Review::refreshText()
{
    std::uint64_t matched = 0, picked = 0, noPartners = 0;
    for (const Row& row : rows) {
        // A No partner row that has been given a choice counts as picked or matched, not as a row
        // without a partner.
        if (row.choice != 0)
            ++(row.chosenByUser ? picked : matched);
        else if (row.noPartner)
            ++noPartners;
    }
    text = summary + guidanceText(rows.size(), matched, picked, noPartners, actionLabel);
}

void Review::choose(std::size_t row, Uid direct)
{
    if (row >= rows.size())
        return;
    rows[row].choice = direct;
    rows[row].chosenByUser = true;
    if (direct == 0)
        return;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (k != row && rows[k].channel == rows[row].channel && rows[k].choice == direct) {
            rows[k].choice = 0;
            rows[k].chosenByUser = true;
        }
}

void Review::acceptPattern(const NamingPattern& pattern)
{
    std::set<Uid> rooms, directs;
    for (const auto& [room, direct] : pattern.pairs) {
        rooms.insert(room);
        directs.insert(direct);
    }
    // Frees the pattern's direct samples from rows outside the pattern. Unlike in choose, the
    // cleared row is not marked as the user's, so a later keepChoices does not carry the empty
    // choice forward.
    for (Row& row : rows)
        if (row.channel == pattern.channel && row.choice != 0 && directs.contains(row.choice) && !rooms.contains(row.room)) {
            row.choice = 0;
            row.chosenByUser = false;
        }
    refreshText();
}

namespace {

std::vector<PartnerEdit> editsFor(const std::set<std::pair<Uid, std::int32_t>>& slots,
                                  const std::vector<std::pair<Uid, Uid>>& links, const std::map<Uid, Uid>& stored,
                                  const ChannelOf& channelOf)
{
    // Removals precede links, so a room that appears in both ends up linked when the edits are
    // applied in order. With 12 stored on 7 and 15 now taking 7 on the same channel, the result is
    // {12, 0, false}, then {15, 7, true}.
    std::vector<PartnerEdit> edits;
    for (const auto& [room, direct] : stored)
        if (direct != 0 && slots.contains({direct, channelOf(room)}))
            edits.push_back({room, 0, false});
    for (const auto& [room, direct] : links)
        edits.push_back({room, direct, true});
    return edits;
}

} // namespace

std::vector<PartnerEdit> Review::pairingEdits(const std::map<Uid, Uid>& links, const ChannelOf& channelOf) const
{
    std::set<std::pair<Uid, std::int32_t>> slots;
    std::vector<std::pair<Uid, Uid>> chosen;
    // Rows without a choice add no edit, so clearing a row does not by itself remove a stored
    // link.
    for (const Row& row : rows)
        if (row.choice != 0) {
            slots.insert({row.choice, row.channel});
            chosen.emplace_back(row.room, row.choice);
        }
    return editsFor(slots, chosen, links, channelOf);
}

std::vector<PartnerEdit> Review::patternEdits(const NamingPattern& pattern, const std::map<Uid, Uid>& links,
                                              const ChannelOf& channelOf) const
{
    std::set<std::pair<Uid, std::int32_t>> slots;
    for (const auto& [room, direct] : pattern.pairs)
        slots.insert({direct, pattern.channel});
    return editsFor(slots, pattern.pairs, links, channelOf);
}

} // namespace bt6::rooms
