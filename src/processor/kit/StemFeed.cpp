#include "processor/kit/StemFeed.h"

#include "core/Paths.h"
#include "core/log/Log.h"
#include "sources/preview/AuditionWindow.h"

#include <thread>

namespace bt6 {

namespace {

constexpr int stopTimeoutMs = 250;
constexpr std::int64_t longestSleepMicros = 200;
constexpr std::int64_t largestDeficit = 96000; ///< beyond it, starting afresh is quicker than catching up
constexpr std::uint16_t handOffTrace = 0x0B05;

} // namespace

bool StemFeed::prepare(double sampleRate, int blockSize, bool shortHop)
{
    if (!separator) {
        separator = std::make_unique<kitsense::Rsc6>(shortHop, kitsense::modelFolderCandidates(), workerClock);
        separator->setGpuProfile(paths::appDataFolder().getFullPathName().toStdString(), BT6_VERSION);
    }
    const bool rebuilt = separator->configure(sampleRate, blockSize);

    staleFrames = latencyFrames = std::max(separator->latencySamples(), 0);
    pacer.setMaxWaitSeconds(separator->hopSeconds());
    capacity = blockSize;
    blockFrames = 0;
    for (auto& buffer : stems)
        buffer.resize(blockSize);
    return rebuilt;
}

void StemFeed::retireWorker()
{
    auto leaving = std::move(separator);
    latencyFrames = 0;
    if (!leaving || leaving->stopWorker(stopTimeoutMs, false))
        return;
    const auto stops = leaving->stopCount();
    kitsense::stoplaw::handOff(std::move(leaving));
    log::trace(handOffTrace, {stops, kitsense::stoplaw::handOffCount()});
}

bool StemFeed::separate(engine::ConstStereoSpan input, bool offline, bool heard, bool queued) noexcept
{
    if (!isAvailable() || !separator->isRunning() || (offline && !heard)) {
        skip(input.frames());
        return false;
    }
    blockFrames = input.frames();
    clearStems();
    return offline ? stepOffline(input) : stepRealtime(input, heard, queued);
}

void StemFeed::oweEarlier(int frames) noexcept
{
    if (std::exchange(stream, streamIdentity()) != stream)
        deficit = 0;
    deficit += frames;
}

bool StemFeed::hearEarlier(engine::ConstStereoSpan earlier) noexcept
{
    if (!isAvailable() || !separator->isRunning() || streamIdentity() != stream)
        return false;
    if (separator->pushInput(earlier.left.data(), earlier.right.data(), earlier.frames(), false))
        return true;
    separator->requestResync(true);
    stream = streamIdentity();
    deficit = 0;
    return false;
}

void StemFeed::skip(int frames) noexcept
{
    blockFrames = frames;
    staleFrames = latencyFrames;
    clearStems();
}

void StemFeed::forgetStems() noexcept
{
    deficit = 0;
    staleFrames = latencyFrames;
    for (auto& buffer : stems)
        buffer.first(capacity).clear();
}

void StemFeed::discardOffline(engine::ConstStereoSpan input) noexcept
{
    separate(input, true, true);
}

void StemFeed::noteBlockEnd(std::int64_t nowMicros) noexcept
{
    pacer.noteBlockEnd(nowMicros * 1000);
}

bool StemFeed::stepOffline(engine::ConstStereoSpan input) noexcept
{
    if (std::exchange(stream, streamIdentity()) != stream)
        deficit = 0;

    // A block that the worker never took would leave every later stem a block early.
    if (!separator->pushInputWaiting(input.left.data(), input.right.data(), blockFrames, offlinePatienceMs)) {
        if (!separator->isResyncing())
            separator->requestResync(false);
        deficit = 0;
        staleFrames = latencyFrames;
        return false;
    }

    // The stems of a block that waited in vain are still to come, and are skipped when they do, so that every later
    // block gets its own. Owing more than the latency, starting afresh loses no more.
    if (!separator->waitForOutput(static_cast<int>(deficit + blockFrames), offlinePatienceMs)) {
        if ((deficit += blockFrames) > latencyFrames) {
            separator->requestResync(false);
            deficit = 0;
        }
        staleFrames = latencyFrames;
        return false;
    }
    catchUp(blockFrames);
    staleFrames = std::max(staleFrames - blockFrames, 0);
    return takeStems();
}

bool StemFeed::stepRealtime(engine::ConstStereoSpan input, bool heard, bool queued) noexcept
{
    const int budgetMicros =
        pacer.waitAllowanceMicros(heard, blockFrames, separator->hostRate(), deficit, sources::steadyNowNs(clock));
    if (std::exchange(stream, streamIdentity()) != stream)
        deficit = 0;

    // A block that the worker had no room for is missing from its stream, which would put every later stem a block
    // out of place; a stream that starts after it loses no more than the silence it begins with.
    const bool pushed = queued || separator->pushInput(input.left.data(), input.right.data(), blockFrames, true);
    if (!pushed && separator->isRunning()) {
        restartStream();
        return false;
    }
    waitForFrames(deficit + 2 * blockFrames, budgetMicros);
    // The worker keeps what it takes while it restarts, and owes its stems behind the silence it starts with.
    if (separator->isResyncing()) {
        if (pushed)
            deficit += blockFrames;
        return false;
    }

    const int available = catchUp(blockFrames);
    if (deficit == 0 && available >= blockFrames)
        return takeStems();

    clearStems();
    ++underruns;
    if (available < blockFrames)
        separator->countDropout();
    if ((deficit += blockFrames) > largestDeficit) {
        separator->requestResync(false);
        deficit = 0;
    }
    return false;
}

/// Nothing is owed, and the stems are stale until the new stream's latency has passed.
void StemFeed::restartStream() noexcept
{
    separator->requestResync(false);
    deficit = 0;
    staleFrames = latencyFrames;
}

/// Changes with every start and every resync request, each of which begins a stream whose debt starts at nothing.
std::uint64_t StemFeed::streamIdentity() const noexcept
{
    return separator->stopCount() + static_cast<std::uint32_t>(separator->generation());
}

void StemFeed::waitForFrames(std::int64_t wanted, int budgetMicros) noexcept
{
    const auto isShort = [&] {
        return separator->isRunning() && !separator->isResyncing() && separator->availableOutput() < wanted;
    };
    if (budgetMicros < 1 || !isShort())
        return;

    ++waits;
    const auto deadline = core::monotonicMicros() + budgetMicros;
    for (std::int64_t left = budgetMicros; left > 0 && isShort(); left = deadline - core::monotonicMicros())
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(left, longestSleepMicros)));
}

/// Throws late stems away while more than a block is there. Returns how many frames are left.
int StemFeed::catchUp(int frames) noexcept
{
    int available = separator->availableOutput();
    while (true) {
        int late = static_cast<int>(std::min<std::int64_t>(deficit, available - frames));
        if (late < 1)
            return available;
        if (!separator->discardStems(late) && !readStems(late = std::min(late, capacity)))
            return available;
        separator->takePreRoll(late);
        deficit -= late;
        available -= late;
    }
}

bool StemFeed::readStems(int frames) noexcept
{
    std::array<kitsense::StemTarget, kitsense::separatedCount> targets;
    std::ranges::transform(stems, targets.begin(), [frames](engine::StereoBuffer& buffer) {
        return kitsense::StemTarget{buffer.first(frames).left.data(), buffer.first(frames).right.data()};
    });
    return separator->readAllStems(targets, frames) == kitsense::separatedCount;
}

bool StemFeed::takeStems() noexcept
{
    if (readStems(blockFrames))
        return separator->takePreRoll(blockFrames) == 0;

    // Some stems have been read and others not, so they no longer line up.
    clearStems();
    if (!separator->isResyncing())
        separator->requestResync(false);
    return false;
}

void StemFeed::clearStems() noexcept
{
    for (int index = 0; index < kitsense::separatedCount; ++index)
        stem(index).clear();
}

} // namespace bt6
