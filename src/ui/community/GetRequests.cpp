/*
 * Turns presses on the get buttons into downloads, sign-ins or lane loads, according to the action
 * the model reports. A get that should also load is kept in pendingGets with its lane until
 * loadFinishedGets, called repeatedly, finds it finished or failed.
 */
#include "ui/community/GetRequests.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::GetAction;

bool isAction(std::uint8_t action, GetAction wanted)
{
    return action == static_cast<std::uint8_t>(wanted);
}

} // namespace

// Model and hooks are held by reference and must outlive this object; replaced hooks therefore
// take effect at the next call. onChanged must hold a callable.
GetRequests::GetRequests(logic::CommunityModel& model, CommunityHooks& hooks, std::function<void()> onChanged)
    : catalog(model), outward(hooks), changed(std::move(onChanged))
{}

// Lanes run from 0 to 5, so an answer of 7 becomes 5; without a lanes hook it is lane 1.
int GetRequests::laneForGets() const
{
    return outward.lanes != nullptr ? std::clamp(outward.lanes->loadLane(), 0, 5) : 1;
}

void GetRequests::pressGet(const std::string& id, bool loadAfter)
{
    const auto action = catalog.actionFor(id);
    // Read at the press, so choosing another lane during the download does not redirect it.
    const int lane = laneForGets();
    if (isAction(action, GetAction::Get) || isAction(action, GetAction::Update) ||
        isAction(action, GetAction::TryAgain)) {
        if (outward.downloads != nullptr) {
            const auto answer = outward.downloads->getQub(id);
            if (answer == logic::GetAnswer::started) {
                // Noted only once the download has started; a repeated press with loadAfter
                // overwrites the remembered lane.
                catalog.noteGetRequested({id});
                if (loadAfter)
                    pendingGets[id] = lane;
            } else if (answer == logic::GetAnswer::signIn) {
                askSignIn();
            }
        }
    } else if (isAction(action, GetAction::SignIn)) {
        askSignIn();
    } else if (loadAfter && isAction(action, GetAction::InLibrary) && outward.downloads != nullptr) {
        // Already in the library, so it loads at once without waiting in pendingGets.
        const auto path = outward.downloads->localPathOf(id);
        if (!path.empty() && outward.lanes != nullptr)
            outward.lanes->loadIntoLane(lane, path);
    }
    changed();
}

void GetRequests::pressGetAll()
{
    const auto action = catalog.getAllAction();
    if (isAction(action, GetAction::SignIn)) {
        askSignIn();
        return;
    }
    if (isAction(action, GetAction::Downloading) || isAction(action, GetAction::InLibrary) ||
        outward.downloads == nullptr)
        return;
    outward.downloads->getCollection(
        catalog.collection().id(),
        [self = juce::WeakReference<GetRequests>(this)](cs::CommunityStatus status, std::vector<std::string> ids) {
            if (self != nullptr)
                self->applyGetAllAnswer(status, ids);
        });
}

void GetRequests::applyGetAllAnswer(const cs::CommunityStatus& status, const std::vector<std::string>& ids)
{
    if (status.code == cs::CommunityStatus::Code::SignIn) {
        askSignIn();
        return;
    }
    // These ids never enter pendingGets, so getting a collection loads nothing into a lane.
    catalog.noteGetRequested(ids);
    changed();
}

// With a waiting for lane 2 and finished, and b still downloading, a is loaded, b stays and the
// result is true. Dropping a failed get does not count as loading.
bool GetRequests::loadFinishedGets()
{
    bool loaded = false;
    for (auto it = pendingGets.begin(); it != pendingGets.end();) {
        const auto state = catalog.downloadStateOf(it->first).state;
        if (state == logic::DownloadView::Failed) {
            it = pendingGets.erase(it);
            continue;
        }
        if (state == logic::DownloadView::InLibrary && outward.downloads != nullptr) {
            const auto path = outward.downloads->localPathOf(it->first);
            // Without a path yet the entry stays and is tried again at the next call.
            if (!path.empty()) {
                if (outward.lanes != nullptr)
                    outward.lanes->loadIntoLane(it->second, path);
                it = pendingGets.erase(it);
                loaded = true;
                continue;
            }
        }
        // Only kept entries advance here; erase already returns the next one.
        ++it;
    }
    return loaded;
}

void GetRequests::askSignIn()
{
    if (outward.account != nullptr)
        outward.account->signIn();
}

} // namespace bt6::ui::community
