/*
 * Keeps links with their serials, and windows with the link each shows. It stores bare pointers
 * and owns nothing, so links and windows must be taken out before they are destroyed; for a link
 * that means forgetWindowsOf as well as remove, since remove leaves the window map alone.
 */
#include "ara/controller/InstanceRegistry.h"

#include <algorithm>

namespace bt6::ara {

bool InstanceRegistry::contains(const AraInstanceLink& link) const
{
    return std::ranges::find(linkList, &link) != linkList.end();
}

void InstanceRegistry::add(AraInstanceLink& link)
{
    if (contains(link))
        return;
    linkList.push_back(&link);
    // Serials are not reused: A gets 0, B gets 1, and A removed and added again gets 2 and moves
    // to the end.
    serials[&link] = nextSerial++;
}

void InstanceRegistry::remove(const AraInstanceLink& link)
{
    serials.erase(&link);
    std::erase(linkList, &link);
}

std::int64_t InstanceRegistry::serialOf(const AraInstanceLink& link) const
{
    return registeredSerial(link).value_or(nextSerial);
}

Claimant InstanceRegistry::claimantOf(const AraInstanceLink* link) const
{
    if (!link)
        return {};
    return {link->trackIdentity(), serialOf(*link)};
}

std::optional<std::int64_t> InstanceRegistry::registeredSerial(const AraInstanceLink& link) const
{
    const auto found = serials.find(&link);
    return found == serials.end() ? std::nullopt : std::optional(found->second);
}

void InstanceRegistry::addWindow(TrackWindow& window)
{
    if (std::ranges::find(windowList, &window) == windowList.end())
        windowList.push_back(&window);
}

void InstanceRegistry::removeWindow(const TrackWindow& window)
{
    std::erase(windowList, &window);
    shown.erase(&window);
}

void InstanceRegistry::claimTrackWindow(TrackWindow& window, AraInstanceLink& link)
{
    // The losers are gathered first, since erasing inside the loop, here or from a callback, would
    // invalidate its iterator.
    std::vector<TrackWindow*> losing;
    for (const auto& [other, otherLink] : shown)
        if (other != &window && otherLink == &link)
            losing.push_back(const_cast<TrackWindow*>(other));
    for (auto* other : losing) {
        shown.erase(other);
        other->trackClaimedElsewhere();
    }
    shown[&window] = &link;
}

AraInstanceLink* InstanceRegistry::shownBy(const TrackWindow& window) const
{
    const auto found = shown.find(&window);
    return found == shown.end() ? nullptr : found->second;
}

void InstanceRegistry::forgetWindowsOf(AraInstanceLink& link)
{
    // Iterates over a copy, so a window may unregister itself from within its callback.
    const auto windowsNow = windowList;
    for (auto* window : windowsNow)
        window->instanceLeaving(link);
    std::erase_if(shown, [&](const auto& entry) { return entry.second == &link; });
}

} // namespace bt6::ara
