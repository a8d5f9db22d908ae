#include "processor/host/HostModeArrival.h"

#include "core/threads/ThreadCheck.h"
#include "processor/block/OfflineWait.h"

namespace bt6 {
namespace {

constexpr const char* modeParameter = "input.mode";
thread_local int restoresUnderWay = 0;

} // namespace

// A parameter calls its listeners from the last added on, so this one runs before the tree's own, which stores the
// value that `ProcessorContext::inputMode` reads.
HostModeArrival::HostModeArrival(ProcessorContext& shared)
    : context(shared), mode(*context.parameters.getParameter(modeParameter))
{
    mode.addListener(this);
}

HostModeArrival::Restoring::Restoring() noexcept
{
    ++restoresUnderWay;
}

HostModeArrival::Restoring::~Restoring()
{
    --restoresUnderWay;
}

HostModeArrival::~HostModeArrival()
{
    mode.removeListener(this);
}

// The editor and the timer set the mode on the message thread, and a block reads it for itself. The host's thread
// that hands it over is the one that renders next, and its play head already tells of that block.
void HostModeArrival::parameterValueChanged(int, float)
{
    if (core::isMessageThread() || core::isInAudioBlock() || restoresUnderWay > 0 || !context.isPlainPlugin())
        return;
    const auto* head = context.plugin.getPlayHead();
    if (const auto info = head != nullptr ? head->getPosition() : juce::nullopt; info && info->getIsPlaying())
        context.engine.noteHostBlock(true);
}

void HostModeArrival::waitForLanes(bool playing) noexcept
{
    const auto lanesLag = [this] { return context.isKitInputMode() != context.lanesHoldKit.load(); };
    if (!lanesLag()) {
        gaveUp = false;
        return;
    }
    if (gaveUp || !playing || !context.plugin.isNonRealtime() || !mayWaitForMessageThread())
        return;
    counted.waits.fetch_add(1, std::memory_order_relaxed);
    const juce::ScopedUnlock letTheTimerIn(context.audioLock());
    gaveUp = !waitOffline(context.clock, lanesLag);
}

} // namespace bt6
