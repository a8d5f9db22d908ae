/*
 * Hands the lane's hits to the slots of its stack, which schedule and play them with samples of
 * their own. applySettings decides which slots are in `playing` and which zones are claimed, and
 * the other methods work from that. Detected, planned and zoned hits arrive by different methods,
 * yet pass through beginConfirm, which brings the slot's polarity and position up to date and
 * picks its sample; the slot then either measures the hit in a window or follows the lane's start.
 * MIDI hits skip the scheduler and join the due list in startVoices. Chains in one sharing group
 * also share takes and polarity.
 */
#include "engine/lane/StackSlots.h"

namespace bt6::engine {

// Only stores the chain. It takes no hits until applySettings has put it into `playing`.
void StackSlots::adopt(int slot, std::unique_ptr<SlotChain> chain) noexcept
{
    chains[slot] = chain.get();
    owned[slot] = std::move(chain);
}

void StackSlots::applySettings(const LaneParams& params) noexcept
{
    playing.clear();
    hasUnboundSlot = false;
    claimedZones = 0;
    forEachChain([&](int index, SlotChain& slot) {
        if (slot.chain.instrument() == nullptr)
            return;
        // Comes before the lines below, which read the class and route from the slot's new
        // parameters.
        slot.applySettings(params, params.slots[index]);
        playing.push(&slot);
        hasUnboundSlot |= slot.params().classKind == SlotClass::None;
        // Only slots whose class fits the lane's present routing mode claim zones, so the claims
        // depend on the main chain's routing and have to be worked out again when that changes.
        claimedZones |= isBoundToLaneMode(slot) ? slot.params().route : 0u;
    });
}

bool StackSlots::isBoundToLaneMode(const SlotChain& slot) const noexcept
{
    const auto kind = slot.params().classKind;
    const auto mode = main.routing().mode;
    return (kind == SlotClass::HiHat && mode == StackRouting::Mode::HiHat) ||
           (kind == SlotClass::Toms && mode == StackRouting::Mode::Toms);
}

bool StackSlots::serves(const SlotChain& slot, const HitRecord& hit) const noexcept
{
    if (!slot.admitsVelocity(hit.velocity) || !slot.admitsZone(hit.zone))
        return false;
    // A claimed zone belongs to the bound slots, any other to the slots without a class. If a
    // hi-hat slot claims zone 2, a plain slot with route 0 still plays zone 1 but stays silent in
    // zone 2. A bound slot with route 0 claims nothing itself, but joins in where another slot has
    // made a claim.
    return isClaimed(hit.zone) ? isBoundToLaneMode(slot) : slot.params().classKind == SlotClass::None;
}

// Slots without a class but with a route cannot judge a hit until it has a zone; these are the
// ones that takeLateZoned serves.
bool StackSlots::waitsForZones() const noexcept
{
    return std::ranges::any_of(playing, [](const SlotChain* slot) {
        return slot->params().route != 0 && slot->params().classKind == SlotClass::None;
    });
}

void StackSlots::beginBlock(std::int64_t blockStart) noexcept
{
    for (SlotChain* slot : playing) {
        slot->chain.scheduler.beginBlock(blockStart);
        slot->chain.probeBlocked = main.probeBlocked;
        adoptSharedPolarity(*slot);
    }
}

void StackSlots::takeScan(const ScanResult& scan, const ScanBlock& block, std::int64_t levelExpiry) noexcept
{
    if (playing.empty())
        return;
    // First, so that the slots choose the next samples as if the hits taken back had never come.
    for (const auto& [hit, heardAt] : scan.withdrawn)
        cancel(hit, heardAt);
    // Where the lane sorts hits into zones, the slots have to wait for the zone and get the hit
    // through takeZoned.
    if (!main.routesZones())
        confirmCandidates(scan, block);
    for (SlotChain* slot : playing) {
        for (const auto& level : scan.levels)
            slot->chain.voices.addChokeEvent(level.onset, level.heardTime, levelExpiry, level.level);
        // Repeated just before the probe, so that a decision made since the block began is used. A
        // slot that decides here also passes its decision on to later slots of its group in the
        // same walk.
        adoptSharedPolarity(*slot);
        slot->runProbes(scan.envelopeOnsets, history);
    }
}

void StackSlots::confirmCandidates(const ScanResult& scan, const ScanBlock& block) noexcept
{
    // These hits have no zone yet, so only slots without a route can take them.
    const auto takes = [](const SlotChain& slot, const HitRecord& hit) {
        return slot.params().route == 0 && slot.admitsVelocity(hit.velocity);
    };
    for (const auto& [lead, window, reach, trackedOnset] : scan.candidates) {
        // The plan already accounts for these hits, and confirming them here as well would stack a
        // live copy on the planned one.
        if (block.plan.isAnalysed(lead.mapPos, lead.mapWindowPos) ||
            block.plan.coversLiveHit(lead.mapPos, lead.mapWindowPos, main.identity()))
            continue;
        for (SlotChain* slot : playing)
            if (const auto hit = takes(*slot, lead) ? beginConfirm(*slot, lead) : std::nullopt)
                slot->confirmMeasured(*hit, window, block.start, lead.origin == HitOrigin::Windowed, reach,
                                      trackedOnset);
    }
    // Only envelope hits are taken from this list. They follow the lane's start, while the
    // candidates above were aligned in their windows.
    for (const auto& lead : scan.hits)
        for (SlotChain* slot : playing)
            if (lead.origin == HitOrigin::Envelope && takes(*slot, lead))
                confirmDue(*slot, lead, block.start);
}

void StackSlots::takePlanned(const HitRecord& hit, std::int64_t windowEnd) noexcept
{
    // A hit the user has edited is not measured or probed at a window, even if it has one.
    const bool hasTransient = hit.editId == 0 && windowEnd >= 0;
    const bool measurable = hasTransient && history.holdsWindow(windowEnd);
    HitRecord lead = hit;
    if (measurable)
        lead.hitPos = history.grid().snapped(windowEnd);
    else
        lead.sampleOnset = main.sampleOnset(lead.pick.sampleId);

    for (SlotChain* slot : playing) {
        const auto own = serves(*slot, lead) ? beginConfirm(*slot, lead) : std::nullopt;
        if (own && measurable)
            slot->confirmMeasured(*own, history.historyWindow(lead.hitPos), lead.playPos,
                                  lead.origin == HitOrigin::PreMapped);
        else if (own)
            slot->confirmFollowing(*own, lead, lead.playPos, hasTransient ? windowEnd : -1);
    }
}

void StackSlots::takeZoned(const HitRecord& hit, std::int64_t blockStart) noexcept
{
    for (SlotChain* slot : playing)
        if (serves(*slot, hit))
            confirmDue(*slot, hit, blockStart);
}

// Leaves out slots with route 0, which need no zone and so have no reason to wait for one; serving
// them here could play the hit twice.
void StackSlots::takeLateZoned(const HitRecord& hit, std::int64_t blockStart) noexcept
{
    for (SlotChain* slot : playing)
        if (slot->params().classKind == SlotClass::None && slot->params().route != 0 && slot->admitsZone(hit.zone) &&
            slot->admitsVelocity(hit.velocity))
            confirmDue(*slot, hit, blockStart);
}

void StackSlots::confirmDue(SlotChain& slot, const HitRecord& lead, std::int64_t blockStart) noexcept
{
    const auto hit = beginConfirm(slot, lead);
    // The start may have passed by now: a lead at 900 in a block that begins at 1000 is followed
    // from 1000.
    if (hit && lead.origin == HitOrigin::Envelope)
        slot.confirmFollowing(*hit, lead, std::max(blockStart, lead.playPos), -1);
    else if (hit)
        slot.confirmMeasured(*hit, history.historyWindow(lead.hitPos), blockStart, lead.origin == HitOrigin::Windowed);
}

std::optional<HitRecord> StackSlots::beginConfirm(SlotChain& slot, const HitRecord& lead) noexcept
{
    // The polarity comes first, as the alignment that follows the pick relies on the chain's
    // state.
    adoptSharedPolarity(slot);
    slot.chain.advanceTo(lead.hitPos);
    return pickFor(slot, lead);
}

/// The slot's own record of a hit, with its sample but not yet its start; none when it has no sample for it.
std::optional<HitRecord> StackSlots::pickFor(SlotChain& slot, const HitRecord& lead) noexcept
{
    TriggerChain& chain = slot.chain;
    // Noted even if no sample is found below; cancel undoes the note with takeBackHit once the
    // scheduler has dropped the hit.
    chain.noteHitAt(lead.hitPos);
    const int column = chain.columnForHit(lead);
    const HitRecord hit{
        .hitPos = lead.hitPos,
        .level = lead.level,
        .velocity = lead.velocity,
        .pick = chain.pickShared(lead.level, column, [&](int row) { return sharedPick(slot, lead, row, column); }),
        .noProbe = lead.noProbe,
        .mapPos = lead.mapPos,
        .origin = lead.origin,
        .mapHint = lead.mapHint,
        .zoneValue = lead.zoneValue,
        .windowPos = lead.windowPos,
        .articulation = static_cast<std::int16_t>(column),
        .zone = lead.zone,
        .hatIndex = lead.hatIndex,
        .levelFromRms = lead.levelFromRms,
        .rawLevel = lead.rawLevel};
    // Remembered at once, so that later slots in the same walk can share this take through
    // sharedPick.
    slot.rememberPick(hit);
    return chain.hasSample(hit.pick.sampleId) ? std::optional(hit) : std::nullopt;
}

/// Two copies of one set must play the same take, or they comb.
int StackSlots::sharedPick(const SlotChain& slot, const HitRecord& lead, int row, int column) const noexcept
{
    // Being in the same group is not enough: the sample must also sit in this slot's own layers at
    // the wanted row and column.
    const auto fits = [&](const TriggerChain& other, int sampleId) {
        return other.sharingGroup() == slot.chain.sharingGroup() &&
               slot.chain.layers().positionOf(sampleId, row, column) > 0;
    };
    if (fits(main, lead.pick.sampleId))
        return lead.pick.sampleId;
    // Slots that come earlier in `playing` win. The slot itself is passed over by giving it the id
    // 0.
    for (const SlotChain* other : playing)
        if (const int sampleId = other != &slot ? other->pickFor(lead) : 0; fits(other->chain, sampleId))
            return sampleId;
    return 0;
}

void StackSlots::adoptSharedPolarity(SlotChain& slot) const noexcept
{
    const auto group = slot.chain.sharingGroup();
    const auto decisionOf = [group](const TriggerChain& other) {
        // Group 0 stands for no sharing, so two chains that both have 0 do not influence each
        // other.
        return group != 0 && other.sharingGroup() == group ? other.polarity.decision() : std::nullopt;
    };
    auto shared = decisionOf(main);
    // The main chain's decision comes first, then that of the first slot in the group that has
    // one. A slot may find itself here, which changes nothing.
    for (auto other = playing.begin(); !shared && other != playing.end(); ++other)
        shared = decisionOf((*other)->chain);
    if (shared && shared != slot.chain.polarity.decision())
        slot.chain.polarity.decide(*shared);
}

void StackSlots::cancel(const HitRecord& hit, std::int64_t heardAt) noexcept
{
    for (SlotChain* slot : playing)
        if (slot->chain.scheduler.cancelHit(hit.hitPos, hit.mapPos, heardAt))
            slot->chain.takeBackHit(hit.hitPos);
}

void StackSlots::startVoices(std::span<const HitRecord> laneHits, const ScanBlock& block) noexcept
{
    // Has to come before the MIDI hits are added, because collectDue empties the list that playNow
    // inserts into.
    for (SlotChain* slot : playing)
        slot->collectDue(block);

    for (const auto& lead : laneHits) {
        if (lead.origin != HitOrigin::Midi)
            continue;
        for (SlotChain* slot : playing) {
            if (auto hit = serves(*slot, lead) ? pickFor(*slot, lead) : std::nullopt) {
                hit->blockOffset = lead.blockOffset;
                // Starts exactly with the lane's own hit: offset 64 in a block that begins at
                // 48000 gives 48064. There is no window to align in, so the aligned position is
                // the same.
                hit->alignedPos = hit->playPos = block.start + lead.blockOffset;
                hit->startTrim = lead.startTrim;
                slot->playNow(*hit);
            }
        }
    }
}

} // namespace bt6::engine
