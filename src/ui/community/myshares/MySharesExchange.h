#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/MySharesModel.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace bt6::ui::community {

/// What the my-shares page exchanges with the world: it reads the sign-in, the clock and the rows' downloads through
/// the hooks, sends the requests that the model wants and the confirmed unshares, deletes and handles, and hands
/// every answer back to the model while it lives. Without a my-shares service an answer comes at once as not
/// available. Message thread.
class MySharesExchange {
public:
    /// What the exchange asks of the page that owns it.
    class Owner {
    public:
        virtual ~Owner() = default;
        /// The page mirrors the model again.
        virtual void refresh() = 0;
        /// The page mirrors the model again and its owner issues the requests that are due.
        virtual void refreshAndNotify() = 0;
        /// The my-shares list arrived, or a new handle was saved.
        virtual void mineLoaded() = 0;
    };

    /// The model and hooks are the page's and outlive this.
    MySharesExchange(Owner&, logic::MySharesModel&, CommunityHooks&);

    /// Reads the sign-in, the clock and the rows' downloads (and, when forced or every tenth call, local
    /// versions); the page mirrors the model again when any changed.
    void sync(bool force);
    /// Issues every request the model wants.
    void pump();
    /// Sends the confirmed unshare or delete once; false when none is waiting or one is in flight.
    bool sendUnshare();
    bool sendDelete();
    /// Sends a handle that the model has checked.
    void sendHandle(const std::string& handle);

private:
    void issue(const logic::MySharesModel::Fetch&);
    void applyMineAnswer(std::uint64_t token, const core::store::community::CommunityStatus&,
                         core::store::community::MineAnswer);
    void applyListAnswer(logic::MySharesModel::FetchKind kind, std::uint64_t token, const core::store::community::CommunityStatus&,
                         core::store::community::AccountListPage);
    void applyUnshareAnswer(const logic::UnsharePrompt&, const core::store::community::CommunityStatus&);
    void applyDeleteAnswer(const logic::DeletePrompt&, const core::store::community::CommunityStatus&);
    void applyHandleAnswer(const core::store::community::CommunityStatus&, const std::string& storedHandle);

    Owner& owner;
    logic::MySharesModel& shares;
    CommunityHooks& hooks;
    int syncCounter = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MySharesExchange)
};

} // namespace bt6::ui::community
