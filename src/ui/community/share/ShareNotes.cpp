/*
 * Turns finished shares into notes, leads a chosen note back to its sheet or community page, and
 * picks the share that the status line speaks of. The sessions, the folder run and their
 * outcomeSeen flags are the shared state: an outcome counts as news until its flag is set. The
 * folder run goes before single shares, and those are searched from the back of the list.
 */
#include "ui/community/share/ShareService.h"

#include "store/community/CommunityAddresses.h"

// What the user learns of shares that finished while their sheet was not on screen, and the one-line status of the
// latest share.
namespace bt6::ui::community {

// openNote finds the session again by this text, so both sides must build it here; session 7 gives
// "share:7".
std::string ShareService::shareNoteKey(const Session& session)
{
    return "share:" + std::to_string(session.number);
}

void ShareService::noteSession(Session& session)
{
    const auto& model = session.model;
    if (session.outcomeSeen || !logic::isFinished(model.stage))
        return;
    LiveNote note;
    // Every finished stage other than live counts as failed. Such a note carries no community id,
    // which makes openNote lead to the session's sheet instead.
    note.failed = model.stage != logic::SheetStage::live;
    note.id = shareNoteKey(session);
    note.name = model.validatedName();
    note.communityId = note.failed ? std::string() : model.liveId();
    note.drum = model.drum;
    note.peaks = model.previewPeaks();
    notes.push_back(std::move(note));
}

std::vector<LiveNote> ShareService::takeNotes()
{
    // The list is handed over and left empty, so each note is delivered once.
    return std::exchange(notes, {});
}

void ShareService::openNote(const LiveNote& note)
{
    if (note.group) {
        if (folders->run() != nullptr && env.layer != nullptr)
            showFolder();
        return;
    }
    // A note without a usable community id has no page to open, so the session is looked up by its
    // key; if it is gone, nothing happens.
    if (note.failed || !cs::isCommunityId(note.communityId)) {
        for (const auto& session : sessions)
            if (shareNoteKey(*session) == note.id) {
                if (env.layer != nullptr)
                    showSession(*session);
                return;
            }
        return;
    }
    if (env.openInCommunity)
        env.openInCommunity(note.communityId);
}

std::optional<ShareService::StatusLine> ShareService::statusLine() const
{
    if (const auto* run = folders->run(); run != nullptr && (run->active || !run->outcomeSeen))
        if (auto pill = run->model.statusPill(); pill.state != logic::ShareStatusPill::None)
            return StatusLine{pill.state, std::move(pill.text)};
    // A session whose pill is None is passed over, and the search goes on to earlier ones.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        if ((*it)->outcomeSeen)
            continue;
        if (auto pill = (*it)->model.statusPill(); pill.state != logic::ShareStatusPill::None)
            return StatusLine{pill.state, std::move(pill.text)};
    }
    return StatusLine{};
}

logic::ShareStatusPill ShareService::statusPill() const
{
    const auto line = statusLine();
    if (!line || line->kind == 0)
        return {};
    return {line->kind, line->text};
}

void ShareService::showShareProgress()
{
    if (const auto* run = folders->run(); run != nullptr && (run->active || !run->outcomeSeen)) {
        showFolder();
        return;
    }
    // The same order and tests as in statusLine, so that the sheet opened is the one the line
    // described.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        if (!(*it)->outcomeSeen && (*it)->model.statusPill().state != logic::ShareStatusPill::None) {
            showSession(**it);
            return;
        }
}

} // namespace bt6::ui::community
