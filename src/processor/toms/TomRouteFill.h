#pragma once

#include "processor/ProcessorContext.h"

#include <array>
#include <cstdint>
#include <span>

namespace bt6 {

/// Which of the tom routes a fill may choose: only unset ones, as for a set that a saved session names, or also those
/// chosen automatically before.
enum class TomRoutesToFill { Unset, UnsetOrAutomatic };

/// Chooses the sample of each tom zone, while the automatic tom option is on and the routes are no choice of the
/// user's: it fills routes that are all unset, and fills them again when the splits move while they are still the ones
/// that it or the editor chose itself, so that each tom plays the drum that its note names. Which routes those are is
/// saved with the session. Routes that the user set are left as they are. Under the state lock.
class TomRouteFill {
public:
    explicit TomRouteFill(ProcessorContext& shared) noexcept : context(shared) {}

    /// Message thread. Fills the routes for the current splits and the song's tom hits. True when they changed; the
    /// caller publishes the lane's stack.
    bool fill(TomRoutesToFill which = TomRoutesToFill::UnsetOrAutomatic);

    /// Message thread. The routes in the lane panel were chosen by the editor itself from the articulations
    /// `lowToHigh`, lowest tom first: they follow the splits as this one's own do.
    void adopt(std::span<const int> lowToHigh);

    /// Message thread. The routes were chosen from the sounds of another set, and follow the splits no more.
    void forget();

private:
    bool mayFill(const std::array<std::uint8_t, 4>& routes, TomRoutesToFill which) const noexcept;
    std::vector<int> lowToHigh(const Instrument& instrument, const std::array<std::uint8_t, 4>& routes) const;

    ProcessorContext& context;
};

} // namespace bt6
