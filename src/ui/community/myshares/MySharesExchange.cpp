/*
 * Carries requests from the my-shares model to the service hooks and brings the answers back into
 * the model. pump() issues the fetches that the model lists as pending, each with the model's
 * token, while unshares and deletes start from the prompt that the model holds. An answer goes to
 * an apply function, which updates the model before it asks the page to refresh and notify.
 * Service callbacks hold a weak reference, so an answer that comes after the exchange is gone is
 * dropped. Without a service the same apply functions run at once with an unavailable status.
 */
#include "ui/community/myshares/MySharesExchange.h"

#include <optional>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::MySharesModel;

cs::CommunityStatus notAvailable()
{
    auto status = cs::CommunityStatus::make(cs::CommunityStatus::Code::Unavailable, 404);
    status.message = "This service is not available.";
    return status;
}

using Send = void (MySharesRequests::*)(std::string, StatusAnswered);

/// Sends a confirmed unshare or delete once: marks it in flight, clears its last refusal, and hands the service's
/// answer back while the exchange lives. False when there is nothing to send.
template <typename Prompt, typename Apply>
bool sendConfirmed(MySharesExchange& exchange, const std::optional<Prompt>& prompt, bool& inFlight, std::string& error,
                   MySharesRequests* service, Send single, Send collection, Apply apply)
{
    // The flag is raised before the service is called, so a second confirmation while the first is
    // under way sends nothing.
    if (!prompt || inFlight)
        return false;
    inFlight = true;
    error.clear();
    // A copy, because the callback needs the request later, when the model's prompt may have been
    // changed or cleared.
    const auto request = *prompt;
    juce::WeakReference<MySharesExchange> self(&exchange);
    if (service != nullptr)
        (service->*(request.isCollection ? collection : single))(request.id,
                                                                 [self, request, apply](cs::CommunityStatus status) {
                                                                     if (auto* alive = self.get())
                                                                         (alive->*apply)(request, status);
                                                                 });
    else
        (exchange.*apply)(request, notAvailable());
    return true;
}

cs::AccountList accountListOf(MySharesModel::FetchKind kind)
{
    // Anything but Got becomes Liked, so MyShares must not come here; issue() returns before it
    // could.
    return kind == MySharesModel::FetchKind::Got ? cs::AccountList::Got : cs::AccountList::Liked;
}

} // namespace

MySharesExchange::MySharesExchange(Owner& page, logic::MySharesModel& model, CommunityHooks& outward)
    : owner(page), shares(model), hooks(outward)
{
}

void MySharesExchange::sync(bool force)
{
    bool changed = false;
    if (hooks.account != nullptr) {
        const bool signedIn = hooks.account->isSignedIn();
        // Compared before setSignedIn() overwrites the old value.
        changed = changed || signedIn != shares.signedIn;
        shares.setSignedIn(signedIn);
    }
    if (hooks.clock != nullptr) {
        const auto now = static_cast<std::uint64_t>(hooks.clock->wallMillis() / 1000);
        // setNow() stands on the left so that it runs even when changed is already true; the other
        // way round, || would skip it and the model's time would stand still for that call.
        changed = shares.setNow(now) || changed;
    }
    // A forced call skips the count and then resets it. Otherwise nine calls pass without local
    // versions and the tenth reads them.
    if (!force && ++syncCounter >= 10)
        force = true;
    if (force)
        syncCounter = 0;
    for (const auto* list : {&shares.got, &shares.liked})
        for (const auto& row : list->rows) {
            if (hooks.downloads != nullptr) {
                const auto view = hooks.downloads->downloadView(row.id);
                if (shares.noteDownload(row.id, view)) {
                    changed = true;
                    // A download that has just reached the library has a new local version. With
                    // the counter at 10 the next call counts to 11 and reads the versions, even
                    // when it is not forced.
                    if (view.state == logic::DownloadView::InLibrary)
                        syncCounter = 10;
                }
            }
            if (force && hooks.downloads != nullptr) {
                changed = shares.noteLocalVersion(row.id, hooks.downloads->localVersion(row.id)) || changed;
            }
        }
    if (changed)
        owner.refresh();
}

void MySharesExchange::pump()
{
    for (const auto& fetch : shares.pendingFetches())
        issue(fetch);
}

void MySharesExchange::issue(const MySharesModel::Fetch& fetch)
{
    juce::WeakReference<MySharesExchange> self(this);
    const auto token = fetch.token;
    if (fetch.kind == MySharesModel::FetchKind::MyShares) {
        if (hooks.myShares == nullptr)
            return applyMineAnswer(token, notAvailable(), {});
        hooks.myShares->fetchMine([self, token](cs::CommunityStatus status, cs::MineAnswer answer) {
            if (auto* alive = self.get())
                alive->applyMineAnswer(token, status, std::move(answer));
        });
        return;
    }
    const auto kind = fetch.kind;
    if (hooks.myShares == nullptr)
        return applyListAnswer(kind, token, notAvailable(), {});
    hooks.myShares->fetchAccountList(accountListOf(kind), fetch.page,
                                     [self, kind, token](cs::CommunityStatus status, cs::AccountListPage page) {
                                         if (auto* alive = self.get())
                                             alive->applyListAnswer(kind, token, status, std::move(page));
                                     });
}

void MySharesExchange::applyMineAnswer(std::uint64_t token, const cs::CommunityStatus& status, cs::MineAnswer answer)
{
    // Taken before the model sees the answer, which may change its token. An answer with an
    // outdated token is still handed to the model, but it does not announce the list as loaded.
    const bool current = token == shares.mineToken;
    shares.onMineAnswer(token, status, std::move(answer));
    if (current && status.ok())
        owner.mineLoaded();
    sync(true);
    owner.refreshAndNotify();
}

void MySharesExchange::applyListAnswer(MySharesModel::FetchKind kind, std::uint64_t token, const cs::CommunityStatus& status,
                                       cs::AccountListPage page)
{
    shares.onAccountListAnswer(accountListOf(kind), token, status, std::move(page));
    // Forced, so that newly listed rows get their download state and local version now instead of
    // up to ten calls later. sync() may refresh the page itself, but it does not notify, so the
    // call below is still needed.
    sync(true);
    owner.refreshAndNotify();
}

bool MySharesExchange::sendUnshare()
{
    return sendConfirmed(*this, shares.unsharePrompt, shares.unshareInFlight, shares.unshareError, hooks.myShares,
                         &MySharesRequests::unshare, &MySharesRequests::unshareCollection,
                         &MySharesExchange::applyUnshareAnswer);
}

bool MySharesExchange::sendDelete()
{
    return sendConfirmed(*this, shares.deletePrompt, shares.deleteInFlight, shares.deleteError, hooks.myShares,
                         &MySharesRequests::deleteShare, &MySharesRequests::deleteCollection,
                         &MySharesExchange::applyDeleteAnswer);
}

void MySharesExchange::applyUnshareAnswer(const logic::UnsharePrompt& request, const cs::CommunityStatus& status)
{
    shares.onUnshareAnswer(request, status);
    owner.refreshAndNotify();
}

void MySharesExchange::applyDeleteAnswer(const logic::DeletePrompt& request, const cs::CommunityStatus& status)
{
    shares.onDeleteAnswer(request, status);
    owner.refreshAndNotify();
}

void MySharesExchange::sendHandle(const std::string& handle)
{
    juce::WeakReference<MySharesExchange> self(this);
    if (hooks.myShares != nullptr)
        hooks.myShares->setHandle(handle, [self](cs::CommunityStatus status, std::string stored) {
            if (auto* alive = self.get())
                alive->applyHandleAnswer(status, stored);
        });
    else
        applyHandleAnswer(notAvailable(), {});
}

void MySharesExchange::applyHandleAnswer(const cs::CommunityStatus& status, const std::string& storedHandle)
{
    shares.onHandleAnswer(status, storedHandle);
    // A saved handle is announced in the same way as a loaded list; a failed save just refreshes
    // the page, so that the model's error can be shown.
    if (status.ok())
        owner.mineLoaded();
    owner.refreshAndNotify();
}

} // namespace bt6::ui::community
