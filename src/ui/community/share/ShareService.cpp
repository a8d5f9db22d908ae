/*
 * Runs sharing for the editor: it checks the host and sign-in, asks for the terms, and then hands
 * single shares to sessions and folder shares to folders. Both are given the same thread pool,
 * record of what is shown and closing flag. Where status, notes or progress are asked for, the
 * folder share is tried before single ones.
 */
#include "ui/community/share/ShareService.h"

#include "core/Paths.h"
#include "store/community/CommunityAddresses.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

constexpr int periodMs = 250;
// One hour.
constexpr std::int64_t copyLifetimeMs = 3600000;

/// "<id>-v<version>.qub": the upload copy that the share pipeline writes.
bool isUploadCopyName(const std::string& name)
{
    // The last "-v" is taken, so an id that contains one stays whole. For "abc-v12.qub" dash is 3
    // and the digits' length is 11 - 3 - 2 - 4 = 2, giving "12"; the id part must then pass
    // isCommunityId.
    const auto dash = name.rfind("-v");
    if (dash == std::string::npos || !name.ends_with(".qub"))
        return false;
    const auto digits = name.substr(dash + 2, name.size() - dash - 2 - 4);
    return cs::isCommunityId(name.substr(0, dash)) && !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

bool isWithoutCopyName(const std::string& name)
{
    return name.starts_with("without-") && name.ends_with(".qub");
}

} // namespace

// Members are built in the order the class declares them, not in this list's order.
// uploadsFolder() reads dataFolder, so dataFolder has to be declared before sessions.
ShareService::ShareService(Env environment, std::string folder)
    : env(std::move(environment)),
      dataFolder(folder.empty() ? paths::appDataFolder().getFullPathName().toStdString() : std::move(folder)),
      ledger(dataFolder + "/shared-community.txt"),
      pool(juce::ThreadPoolOptions{}.withThreadName("bt6-t31").withNumberOfThreads(2)),
      sessions(env, *this, shown, ledger, pool, closing, uploadsFolder()),
      earlier(env, *this, sessions, shown, ledger, pool),
      folders(env, *this, shown, dataFolder, pool, closing)
{
    if (env.layer != nullptr)
        env.layer->setOnClosed([this] {
            shown.clear();
            if (env.relayoutPane)
                env.relayoutPane();
        });
    startTimer(periodMs);
}

// The order matters. The timer and the close handler go first so that neither calls into a service
// being taken apart, and resetting alive disarms terms actions still waiting for an answer.
ShareService::~ShareService()
{
    stopTimer();
    if (env.layer != nullptr)
        env.layer->setOnClosed({});
    closing = true;
    alive.reset();
    // A copy that is being written cannot be stopped, and it uses what the members hold: wait for every job.
    pool.removeAllJobs(true, -1);
    folders.close(); // frees the folder-share lock; a saved run stays for the next service
    // Shown sheets refer to models held by this service, so they are closed while the members
    // still exist.
    if (env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing)
        env.layer->close();
}

cs::CommunityHost* ShareService::host() const
{
    return env.host ? env.host() : nullptr;
}

bool ShareService::passesGate() const
{
    const auto* community = host();
    return community != nullptr && community->signedIn();
}

bool ShareService::ready() const
{
    return passesGate();
}

std::string ShareService::uploadsFolder() const
{
    return dataFolder + "/Community Uploads";
}

std::uint64_t ShareService::nowMs() const
{
    return env.clock ? env.clock() : static_cast<std::uint64_t>(juce::Time::getMillisecondCounter());
}

// Without a host nothing happens; without a sign-in the user is asked for one and the request ends
// here. The path is captured by value because the terms may be answered long after this call.
void ShareService::shareQub(const std::string& path)
{
    if (host() == nullptr)
        return;
    if (!passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    withTerms([this, path] { sessions.open(path, {}); });
}

void ShareService::withTerms(std::function<void()> action)
{
    if (!env.showTerms)
        return;
    // The action may use the service, so the callback holds a weak token and does nothing once the
    // destructor has reset alive.
    std::weak_ptr<int> token = alive;
    env.showTerms([token, action = std::move(action)] {
        if (!token.expired())
            action();
    });
}

void ShareService::refresh()
{
    // The folder sheet is refreshed only when sessions reports that it had none to refresh; the
    // pane is laid out again in both cases.
    if (!sessions.refreshShown())
        folders.refreshShown();
    if (env.relayoutPane)
        env.relayoutPane();
}

void ShareService::addNote(LiveNote note)
{
    notes.push_back(std::move(note));
}

std::vector<LiveNote> ShareService::takeNotes()
{
    return std::exchange(notes, {});
}

// Failed notes and those without a valid community id lead back to the session's sheet, the others
// to the community page.
void ShareService::openNote(const LiveNote& note)
{
    if (note.group)
        folders.showIfAny();
    else if (note.failed || !cs::isCommunityId(note.communityId))
        sessions.showNoted(note.id);
    else if (env.openInCommunity)
        env.openInCommunity(note.communityId);
}

std::optional<ShareService::StatusLine> ShareService::statusLine() const
{
    auto pill = folders.pendingPill();
    if (!pill)
        pill = sessions.unseenPill();
    // An empty line is returned instead of no value; statusPill treats its kind of 0 as nothing to
    // show.
    if (!pill)
        return StatusLine{};
    return StatusLine{pill->state, std::move(pill->text)};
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
    // The same preference as in statusLine, so the user lands on the share that the line
    // describes.
    if (!folders.showPending())
        sessions.showNewestUnseen();
}

void ShareService::tick()
{
    // The sweep runs once per service, on the first tick instead of in the constructor.
    if (!cleanedUp) {
        cleanedUp = true;
        sweepOldCopies();
    }
    folders.tick();
}

void ShareService::sweepOldCopies()
{
    const auto cutOff = juce::Time::currentTimeMillis() - copyLifetimeMs;
    const juce::File folder(juce::String::fromUTF8(uploadsFolder().c_str()));
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.qub")) {
        const auto name = file.getFileName().toStdString();
        // Files that fit neither naming pattern are left alone, whatever their age.
        if (!isWithoutCopyName(name) && !isUploadCopyName(name))
            continue;
        const auto written = file.getLastModificationTime().toMilliseconds();
        // A time of 0 or less means that it could not be read, and the file then counts as old. At
        // 10:00 a copy written at 8:59 goes and one from 9:30 stays.
        if (written <= 0 || written < cutOff)
            file.deleteFile();
    }
}

} // namespace bt6::ui::community
