/*
 * Builds the wording of a share announcement and the note for a folder share, and hands out queued
 * notes from the front. Failure is tested first in both texts, so it overrides the counts.
 */
#include "ui/community/cards/LiveNote.h"

namespace bt6::ui::community {

std::string title(const LiveNote& note)
{
    if (note.failed)
        return note.name + " wasn't shared";
    if (note.group && note.stillSending)
        return note.name + " is going live";
    return note.name + " is live";
}

std::string subtitle(const LiveNote& note)
{
    if (note.failed)
        return "See why and what you can do.";
    if (!note.group)
        return "Everyone can get it now.";
    if (!note.stillSending && note.liveCount == note.totalCount)
        return note.totalCount == 1 ? "Everyone can get it now." : "Everyone can get them now.";
    // Three of five while sending reads "3 of 5 QUBs are live so far."; one of two afterwards
    // reads "1 of 2 QUBs is live."
    return std::to_string(note.liveCount) + " of " + std::to_string(note.totalCount)
        + (note.totalCount == 1 ? " QUB" : " QUBs") + (note.liveCount == 1 ? " is live" : " are live")
        + (note.stillSending ? " so far." : ".");
}

std::optional<LiveNote> makeGroupNote(std::string id, std::string name, std::string drum, std::int32_t liveCount,
    std::int32_t totalCount, bool stillSending)
{
    if (totalCount <= 0 || (liveCount == 0 && stillSending))
        return std::nullopt;
    LiveNote note;
    // Zero live members get this far only once sending has ended, so a group counts as failed only
    // when its outcome is final.
    note.failed = liveCount <= 0;
    note.group = true;
    note.id = std::move(id);
    note.name = std::move(name);
    note.drum = std::move(drum);
    note.liveCount = liveCount;
    note.totalCount = totalCount;
    note.stillSending = stillSending;
    return note;
}

std::optional<LiveNote> takeFirstNote(std::vector<LiveNote>& notes)
{
    if (notes.empty())
        return std::nullopt;
    auto first = std::move(notes.front());
    notes.erase(notes.begin());
    return first;
}

} // namespace bt6::ui::community
