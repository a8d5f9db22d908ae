/*
 * Hands audio blocks from the audio thread to a worker through a ring of small messages, and lets
 * other threads read what the worker has filed. A block goes from `processBlock` through
 * `queuePiece` into the ring, then from `run` through `file` into the archive, which is touched
 * only under `archiveMutex`. Raising `currentGeneration` makes messages, archive and take state of
 * older generations void, and each side notices that by itself. Readers compare `queuedCount` with
 * `filedCount` to tell when the audio they want has arrived.
 */
#include "engine/audition/OriginalAuditionCache.h"

#include <algorithm>
#include <system_error>

namespace bt6 {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t messagesPerWake = 32;
constexpr auto workerPoll = 50ms;
// With a cancel flag, a waiting reader looks at it only this often, so giving up can take as long.
constexpr auto readerPatience = 250ms;
constexpr auto offlinePoll = 1ms;
constexpr auto offlinePatience = 10s;

} // namespace

bool OriginalAuditionCache::isReady()
{
    const std::scoped_lock lock(startMutex);
    if (started)
        return true;
    // The ring has to exist before the worker runs, and `started` is set last, so an audio thread
    // that sees it true finds both.
    ring = std::make_unique<decltype(ring)::element_type>();
    try {
        worker.start("bt6 audition", [this] { run(); });
    } catch (const std::system_error&) {
        ring.reset();
        return false;
    }
    started = true;
    return true;
}

void OriginalAuditionCache::processBlock(Feed feed, const ChannelPointers& left, const ChannelPointers& right,
                                         unsigned sourceMask, const engine::TransportSnapshot& transport, int frames,
                                         bool record, unsigned silentMask) noexcept
{
    if (!started)
        return;
    FeedState& state = feeds[static_cast<std::size_t>(feed)];
    // Each feed notices an invalidation at its own next block and starts a new take there.
    if (const std::uint64_t now = generation(); state.generation != now) {
        state.generation = now;
        state.takes.restart();
    }

    static constexpr ChannelPointers noAudio{};
    for (const auto& piece : state.takes.follow(transport, frames, rateCheckEnabled && transport.rateCheckAllowed)) {
        // Taking away the left pointers is enough to make every source forget the block, since a
        // source needs both channels to count as having audio.
        if (!queuePiece(piece, state.generation, record ? left : noAudio, right, sourceMask, silentMask)) {
            // With a block missing, the archive might keep an older take where this one was heard.
            ++overflows;
            invalidate();
            return;
        }
    }
    if (!record)
        state.takes.endTake();
}

bool OriginalAuditionCache::queuePiece(const engine::TakeTracker::Piece& piece, std::uint64_t generation,
                                       const ChannelPointers& left, const ChannelPointers& right, unsigned sourceMask,
                                       unsigned silentMask) noexcept
{
    // Frames before position 0 are skipped. A piece of 512 frames at -100 starts at `done` = 100
    // and gives messages of 256 frames at 0 and 156 frames at 256.
    const auto beforeOrigin = static_cast<int>(std::clamp<std::int64_t>(-piece.position, 0, piece.length));
    for (int done = beforeOrigin; done < piece.length; done += messageFrames) {
        for (int source = 0; source < engine::auditionSources; ++source) {
            if ((sourceMask >> source & 1) == 0)
                continue;
            BlockMessage* message = claimMessage();
            if (message == nullptr)
                return false;
            message->generation = generation;
            message->tag = piece.tag;
            message->position = piece.position + done;
            message->source = source;
            message->frames = std::min(messageFrames, piece.length - done);
            message->hasAudio = left[source] != nullptr && right[source] != nullptr;
            // Silence is interleaved by the worker, off the audio thread.
            message->silent = message->hasAudio && (silentMask >> source & 1) != 0;
            if (const int first = piece.offset + done; message->hasAudio && !message->silent)
                engine::interleaveFinite(left[source] + first, right[source] + first, message->samples());
            // Counted only after the push, so a reader never waits for a message that is not in
            // the ring yet. Six stems in blocks of 512 frames make 12 messages a block, so from a
            // count of 0 the third block wakes the worker; its own poll picks up smaller
            // remainders.
            ring->commitPush();
            if (++queuedCount % messagesPerWake == 0)
                worker.wake();
        }
    }
    return true;
}

OriginalAuditionCache::BlockMessage* OriginalAuditionCache::claimMessage() noexcept
{
    BlockMessage* message = ring->beginPush();
    if (message != nullptr || !offlineWait)
        return message;

    // Any progress of the worker frees a slot, so only one that is stuck lets the time run out.
    ++offlineWaits;
    // The limit holds for a single message. When it runs out, null goes back to `processBlock`,
    // which then invalidates the cache as in real time.
    const auto deadline = std::chrono::steady_clock::now() + offlinePatience;
    while (message == nullptr && worker.isRunning() && std::chrono::steady_clock::now() < deadline) {
        worker.wake();
        std::this_thread::sleep_for(offlinePoll);
        message = ring->beginPush();
    }
    return message;
}

void OriginalAuditionCache::run()
{
    while (worker.waitFor(workerPoll)) {
        for (bool more = true; more && !worker.stopRequested();) {
            BlockMessage* message = ring->front();
            more = message != nullptr;
            {
                // Filing and counting share one hold of the lock, so a reader that sees the count
                // also sees the audio in the archive.
                const std::scoped_lock lock(archiveMutex);
                // Done even when the ring is empty, so that an invalidated archive is released at
                // the next poll although nothing more is played.
                dropStaleArchive();
                if (more) {
                    file(*message);
                    ring->dropFront();
                    ++filedCount;
                }
            }
            messageFiled.notify_all();
        }
    }
}

void OriginalAuditionCache::dropStaleArchive()
{
    if (const std::uint64_t now = generation(); archiveGeneration != now) {
        archive.reset();
        archiveGeneration = now;
    }
}

void OriginalAuditionCache::file(BlockMessage& message)
{
    // A message from an older generation is dropped here, but `run` still counts it; otherwise
    // `filedCount` would stay behind and readers would wait in vain.
    if (message.generation != archiveGeneration)
        return;
    if (!archive)
        archive = std::make_shared<Archive>();
    if (message.silent)
        std::ranges::fill(message.samples(), 0.0f);
    if (!message.hasAudio)
        archive->eraseRange(message.source, message.position, message.position + message.frames);
    else if (!archive->write(message.source, message.position, message.samples(), message.tag))
        ++lostWrites;
}

template <class Use>
OriginalAuditionCache::ReadResult OriginalAuditionCache::withFiledArchive(const std::atomic<bool>* cancel, Use use)
{
    // Both values are taken once, so blocks queued during the wait do not prolong it. With 40
    // queued and 38 filed, the reader waits for two more messages, however many follow.
    const std::uint64_t wanted = generation(), queued = queuedCount;
    const auto isSettled = [&] { return filedCount >= queued || generation() != wanted || !worker.isRunning(); };

    std::unique_lock lock(archiveMutex);
    while (!isSettled()) {
        worker.wake();
        // `invalidate` takes no lock and notifies nobody, so the time limit also bounds how late a
        // reader learns of it.
        if (!messageFiled.wait_for(lock, readerPatience, isSettled) && (cancel == nullptr || *cancel))
            return ReadResult::GaveUp;
    }
    // The wait may also have ended because the generation changed or the worker stopped, so the
    // count is checked again. `use` runs with the lock held: the worker files nothing meanwhile,
    // and the ring has to take up what is played.
    const bool found = filedCount >= queued && archive && archiveGeneration == wanted && use(*archive);
    // The audio thread can invalidate while `use` is reading, which makes the result void after
    // all.
    return found && generation() == wanted ? ReadResult::Read : ReadResult::Unavailable;
}

OriginalAuditionCache::ReadResult OriginalAuditionCache::readRange(int source, std::int64_t start, std::int64_t frames,
                                                                   std::vector<float>& out,
                                                                   const std::atomic<bool>* cancel)
{
    const ReadResult result =
        withFiledArchive(cancel, [&](Archive& filed) { return filed.read(source, start, frames, out); });
    // The read may have filled `out` before its generation was found to be over.
    if (result != ReadResult::Read)
        out.clear();
    return result;
}

bool OriginalAuditionCache::listRanges(int source, std::int64_t from, std::int64_t to,
                                       std::vector<engine::TaggedRange>& out, const std::atomic<bool>* cancel)
{
    const ReadResult result = withFiledArchive(cancel, [&](const Archive& filed) {
        // An empty list still counts as `Read` here; the return value below is what tells the
        // caller that there are no takes.
        out = filed.listRanges(source, from, to);
        return true;
    });
    if (result != ReadResult::Read)
        out.clear();
    return !out.empty();
}

void OriginalAuditionCache::adoptArchive(std::shared_ptr<Archive> finished)
{
    // `processBlock` queues nothing until the worker has been started, and later playing is to be
    // filed over this archive.
    isReady();
    const std::scoped_lock lock(archiveMutex);
    // Raising the generation voids messages still queued from before. Giving the archive the same
    // number under the lock keeps `dropStaleArchive` from discarding it.
    archiveGeneration = ++currentGeneration;
    archive = std::move(finished);
}

} // namespace bt6
