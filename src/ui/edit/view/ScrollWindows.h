#pragma once

#include <algorithm>
#include <cstdint>

// Where a view of `viewWidth` samples starts when it keeps a position in sight.
namespace bt6::ui::edit {

/// Where a followed playhead rides, as a share of the view's width.
inline constexpr double followShare = 0.985;

constexpr std::int64_t followLead(std::int64_t viewWidth) noexcept
{
    return static_cast<std::int64_t>(static_cast<double>(viewWidth) * followShare);
}

struct ScrollWindow {
    std::int64_t start = 0;
    std::int64_t timelineLength = 0;

    bool operator==(const ScrollWindow&) const = default;
};

/// With `pin` the timeline grows past its content so that the view can start there.
constexpr ScrollWindow anchoredWindow(std::int64_t start, std::int64_t viewWidth, std::int64_t contentLength,
                                      bool pin) noexcept
{
    const auto lastStart = std::max<std::int64_t>(contentLength - viewWidth, 0);
    if (pin && start > lastStart)
        return {start, start + viewWidth};
    return {std::clamp<std::int64_t>(start, 0, lastStart), contentLength};
}

constexpr ScrollWindow centredWindow(std::int64_t centre, std::int64_t viewWidth, std::int64_t contentLength,
                                     bool pin) noexcept
{
    return anchoredWindow(centre - viewWidth / 2, viewWidth, contentLength, pin);
}

/// A position that ran out on the right comes to ride near that edge; any other is centred.
constexpr std::int64_t followScrollStart(std::int64_t position, std::int64_t viewStart, std::int64_t viewWidth,
                                         std::int64_t contentLength) noexcept
{
    const auto lead = position < viewStart + viewWidth ? viewWidth / 2 : followLead(viewWidth);
    return anchoredWindow(position - lead, viewWidth, contentLength, false).start;
}

} // namespace bt6::ui::edit
