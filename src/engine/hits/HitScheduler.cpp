/*
 * Carries a measured hit from detection to the block in which its sample starts. A submitted hit
 * stays pending until the input has passed its aligned position, then joins a queue, and is listed
 * as due once its start falls into the block. Joining the queue also books its synth lead, which
 * goes out at a time of its own. Call beginBlock before collectDue, because offsets count from the
 * block start that it sets.
 */
#include "engine/hits/HitScheduler.h"

#include <algorithm>
#include <utility>

namespace bt6::engine {

void HitScheduler::place(HitRecord& hit, std::int64_t delaySpent) const noexcept
{
    // With a look-ahead of 1000, nothing spent, a window delay of 256 and a sample onset of 800,
    // the budget is -56. A shift of 100 then shrinks to 44, and delayUsed is 0.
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
    soundedLeads.clear();
    beginBlock(blockStart);
}

void HitScheduler::beginBlock(std::int64_t start) noexcept
{
    blockStart = start;
    due.clear();
    dueLeads.clear();
    // Once a hit has left the queue its sample has started, which the take-back goes by.
    soundedLeads.eraseIf([this](const WaitingLead& lead) {
        return std::ranges::none_of(waiting, [&](const HitRecord& hit) {
            return hit.hitPos == lead.hitPos && hit.mapPos == lead.event.mapPos;
        });
    });
}

bool HitScheduler::advance(std::int64_t position) noexcept
{
    bool accepted = false;
    for (;;) {
        const bool armedIsDue = !waiting.empty() && waiting.front().playPos < position;
        // Steps run in order of time, the pending hit first on a tie. If the armed hit starts at
        // 500 and the pending one is aligned at 450, the pending one joins the queue first, so the
        // release can still push its start back.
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
    // When the queue is full the hit is dropped, and leaving here keeps the synth from sounding
    // without its sample.
    if (!waiting.push(hit))
        return false;
    if (synthLead > 0) {
        const SynthLeadEvent event{0,           hit.velocity, SynthLeadKey::of(hit).value_or(SynthLeadKey{}),
                                   hit.playPos, hit.mapPos,   hit.mapWindowPos,
                                   hit.origin};
        // The lead never precedes the aligned position: with that at 1000, a start at 1300 and a
        // synthLead of 480, it falls at 1000 and not at 820.
        leads.push({std::max(hit.playPos - synthLead, hit.alignedPos), hit.hitPos, event});
    }
    return true;
}

void HitScheduler::releaseArmed() noexcept
{
    HitRecord hit = waiting.front();
    waiting.erase(waiting.begin());
    // A start before this block is not listed, but it still holds back the next one below.
    if (hit.playPos >= blockStart) {
        hit.blockOffset = static_cast<int>(hit.playPos - blockStart);
        due.push(hit);
    }
    // After a start at 700, a next start of 690 becomes 701.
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
        // A lead accepted too late for its time goes out at the first frame of the block.
        lead.event.blockOffset = static_cast<int>(std::max<std::int64_t>(0, lead.time - blockStart));
        dueLeads.push(lead.event);
        soundedLeads.pushDroppingOldest(lead);
        return true;
    });
    return due;
}

namespace {

bool isSameHit(std::int64_t hitPos, std::int64_t mapPos, std::int64_t otherHitPos, std::int64_t otherMapPos) noexcept
{
    // A given map position decides alone, even if the measured positions differ.
    return mapPos >= 0 ? otherMapPos == mapPos : otherHitPos == hitPos;
}

} // namespace

bool HitScheduler::cancelHit(std::int64_t hitPos, std::int64_t mapPos, std::int64_t heardAt) noexcept
{
    const auto matches = [=](std::int64_t otherHitPos, std::int64_t otherMapPos, std::int64_t playPos) {
        return playPos >= heardAt && isSameHit(hitPos, mapPos, otherHitPos, otherMapPos);
    };
    const auto isCancelled = [&](const HitRecord& hit) { return matches(hit.hitPos, hit.mapPos, hit.playPos); };

    bool removed = pending && isCancelled(*pending);
    if (removed)
        pending.reset();
    removed |= waiting.eraseIf(isCancelled) > 0;
    // A stack slot whose sample starts earlier than the main one may have listed the hit already.
    removed |= due.eraseIf(isCancelled) > 0;
    // Leads that have already gone out stay listed, and removing a lead does not count towards the
    // result.
    leads.eraseIf([&](const WaitingLead& lead) { return matches(lead.hitPos, lead.event.mapPos, lead.event.playPos); });
    return removed;
}

bool HitScheduler::leadHasSounded(std::int64_t hitPos, std::int64_t mapPos, std::int64_t heardAt) const noexcept
{
    // Whether a lead has gone out or is only listed for a later part of this block depends on the block size.
    const auto hasSounded = [=](const WaitingLead& lead) {
        return lead.time < heardAt && isSameHit(hitPos, mapPos, lead.hitPos, lead.event.mapPos);
    };
    return std::ranges::any_of(leads, hasSounded) || std::ranges::any_of(soundedLeads, hasSounded);
}

} // namespace bt6::engine
