#pragma once

#include "store/community/CommunityStatus.h"
#include "ui/community/logic/LoadState.h"

#include <cstdint>

namespace bt6::ui::community::logic {

/// Where one of the browser's single requests stands, and the counter of its latest one: a due slot starts,
/// an answer with an older counter is dropped. A plain value. Message thread only.
class RequestSlot {
public:
    LoadState state() const noexcept { return loadState; }
    bool loaded() const noexcept { return loadState == LoadState::Loaded; }

    /// When the slot is due: moves it to loading and returns its request's counter; else 0.
    std::uint64_t start() noexcept;
    /// True when the answer is the current one and went well; a current failure takes its state.
    bool take(std::uint64_t token, const core::store::community::CommunityStatus& status) noexcept;
    /// The slot becomes due again, whatever it held.
    void forget() noexcept { loadState = LoadState::Idle; }
    /// A failed slot becomes due again.
    void retryFailed() noexcept;
    /// A slot that is not loading becomes due again.
    void refresh() noexcept;

private:
    std::uint64_t token = 0;
    LoadState loadState = LoadState::Idle;
};

} // namespace bt6::ui::community::logic
