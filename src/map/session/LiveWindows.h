#pragma once

#include "map/hits/Timeline.h"

#include <optional>

namespace bt6::map {

/// Where the host is playing.
struct Playhead {
    std::int64_t position = noPosition;
    Range loop; ///< empty for none
};

/// What will be heard in the next ten seconds, and is therefore measured first.
struct FocusWindows {
    Range ahead;
    Range afterWrap; ///< empty unless `ahead` reaches the end of the loop

    /// A negative position counts as 0.
    static FocusWindows around(Playhead playhead, int rate, int decimation) noexcept;

    bool contains(std::int64_t position) const noexcept
    {
        return ahead.contains(position) || afterWrap.contains(position);
    }

    bool operator==(const FocusWindows&) const = default;
};

/// How a session keeps the plan alive under the play head while its hits are measured again.
struct LiveWindows {
    FocusWindows focus;
    Playhead center;     ///< what `focus` was made for
    bool active = false; ///< the last rebuild ran with them while the host played
    bool used = false;   ///< a plan has been published since they were set
    bool armed = false;  ///< the play head moved them, and the old plan stays until they are measured

    /// The windows that background work last went by. Once there are any, hits that lack their capture window wait
    /// for it instead of being aligned roughly.
    std::optional<FocusWindows> mirror;

    /// The next tick moves the windows there and rebuilds.
    std::optional<Playhead> pendingUpdate;
};

} // namespace bt6::map
