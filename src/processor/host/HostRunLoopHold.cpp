/*
 * Keeps one counted reference in an atomic pointer, which `take` replaces and the destructor gives
 * up.
 */
#include "processor/host/HostRunLoopHold.h"

namespace bt6 {

namespace {

// The Linux run loop interface of the VST3 SDK.
const Steinberg::TUID runLoopIid = INLINE_UID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

} // namespace

HostRunLoopHold::~HostRunLoopHold()
{
    if (auto* const last = runLoop.exchange(nullptr))
        last->release();
}

void HostRunLoopHold::take(Steinberg::FUnknown* hostApplication)
{
    void* found = nullptr;
    if (hostApplication == nullptr || hostApplication->queryInterface(runLoopIid, &found) != Steinberg::kResultOk ||
        found == nullptr)
        return;
    // The query has already added the reference that is stored here. The exchange hands the old
    // pointer to one caller only, so it is released once.
    if (auto* const before = runLoop.exchange(static_cast<Steinberg::FUnknown*>(found)))
        before->release();
}

HostRunLoopHold& processRunLoopHold()
{
    static auto* const hold = new HostRunLoopHold;
    return *hold;
}

} // namespace bt6
