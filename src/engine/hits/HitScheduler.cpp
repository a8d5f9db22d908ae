#include "engine/hits/HitScheduler.h"

#include <algorithm>
#include <utility>

namespace bt6::engine {

void HitScheduler::place(HitRecord& hit, std::int64_t delaySpent) const noexcept
{
    const std::int64_t budget = lookahead - delaySpent - windowDelay - hit.sampleOnset;
    std::int64_t shift = hit.alignShift;
    if (budget < 0 && shift > 0)
        shift = std::max<std::int64_t>(shift + budget, 0);
    hit.delayUsed = static_cast<int>(std::clamp<std::int64_t>(budget, 0, lookahead));
    hit.alignedPos = hit.hitPos + shift;
    hit.playPos = hit.alignedPos + hit.delayUsed;
}

void HitScheduler::clear() noexcept
{
    pending.reset();
    waiting.clear();
    leads.clear();
    beginBlock(blockStart);
}

void HitScheduler::beginBlock(std::int64_t start) noexcept
{
    blockStart = start;
    due.clear();
    dueLeads.clear();
}

bool HitScheduler::advance(std::int64_t position) noexcept
{
    bool accepted = false;
    for (;;) {
        const bool armedIsDue = !waiting.empty() && waiting.front().playPos < position;
        const bool pendingIsFirst =
            pending && pending->alignedPos < position && !(armedIsDue && waiting.front().playPos < pending->alignedPos);
        if (pendingIsFirst)
            accepted |= acceptPending();
        else if (armedIsDue)
            releaseArmed();
        else
            return accepted;
    }
}

bool HitScheduler::acceptPending() noexcept
{
    const HitRecord hit = *std::exchange(pending, std::nullopt);
    if (!waiting.push(hit))
        return false;
    if (synthLead > 0) {
        const SynthLeadEvent event{0,           hit.velocity, SynthLeadKey::of(hit).value_or(SynthLeadKey{}),
                                   hit.playPos, hit.mapPos,   hit.mapWindowPos,
                                   hit.origin};
        leads.push({std::max(hit.playPos - synthLead, hit.alignedPos), hit.hitPos, event});
    }
    return true;
}

void HitScheduler::releaseArmed() noexcept
{
    HitRecord hit = waiting.front();
    waiting.erase(waiting.begin());
    if (hit.playPos >= blockStart) {
        hit.blockOffset = static_cast<int>(hit.playPos - blockStart);
        due.push(hit);
    }
    if (!waiting.empty())
        waiting.front().playPos = std::max(waiting.front().playPos, hit.playPos + 1);
}

HitScheduler::DueHits& HitScheduler::collectDue(int frames) noexcept
{
    const auto blockEnd = blockStart + frames;
    advance(blockEnd);
    leads.eraseIf([&](WaitingLead& lead) {
        if (lead.time >= blockEnd)
            return false;
        lead.event.blockOffset = static_cast<int>(std::max<std::int64_t>(0, lead.time - blockStart));
        dueLeads.push(lead.event);
        return true;
    });
    return due;
}

bool HitScheduler::cancelHit(std::int64_t hitPos, std::int64_t mapPos, std::int64_t heardAt) noexcept
{
    const auto matches = [=](std::int64_t otherHitPos, std::int64_t otherMapPos, std::int64_t playPos) {
        return playPos >= heardAt && (mapPos >= 0 ? otherMapPos == mapPos : otherHitPos == hitPos);
    };
    const auto isCancelled = [&](const HitRecord& hit) { return matches(hit.hitPos, hit.mapPos, hit.playPos); };

    std::size_t cancelled = 0;
    if (pending && isCancelled(*pending)) {
        pending.reset();
        ++cancelled;
    }
    cancelled += waiting.eraseIf(isCancelled);
    // A stack slot whose sample starts earlier than the main one may have listed the hit already.
    cancelled += due.eraseIf(isCancelled);
    leads.eraseIf([&](const WaitingLead& lead) { return matches(lead.hitPos, lead.event.mapPos, lead.event.playPos); });
    return cancelled > 0;
}

} // namespace bt6::engine
