/*
 * Copies samples into one ring per channel and sends commands that point at them to a consumer,
 * whose events return through a second queue. `writePosition` counts the samples ever written and
 * `consumedPosition` follows as commands finish, so their difference is the room in use.
 * `consumerTaken` keeps the thread and `runLeftovers` from running commands at the same time.
 */
#include "models/kitsense/InferenceQueue.h"

#include "models/kitsense/ModelSlot.h"
#include "platform/ThreadTuning.h"

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

constexpr double ringSeconds = 0.5;
constexpr int leastChunksPerRing = 4;
constexpr int leastBlocksPerRing = 2; ///< so that the thread may run one block while the next comes in
constexpr int eagerPolls = 2000;
constexpr std::chrono::microseconds eagerPollPeriod = 500us;
constexpr std::chrono::microseconds lazyPollPeriod = 5ms;

} // namespace

// At 48 kHz, with chunks of 288 and blocks of 512, the candidates are 1152, 24000 and 1024, so
// half a second wins. Blocks of 16384 would raise it to 32768.
InferenceQueue::InferenceQueue(ModelSlot& modelSlot, KitSenseCounters& totals, double sampleRate, int chunkSamples,
                               int blockSamples)
    : slot(modelSlot), counters(totals), chunk(chunkSamples),
      capacity(std::max({leastChunksPerRing * chunk, static_cast<int>(std::ceil(sampleRate * ringSeconds)),
                         leastBlocksPerRing * blockSamples}))
{
    sampleRings.fill(std::vector<float>(capacity + chunk));
}

void InferenceQueue::start()
{
    if (accepting)
        return;
    // If this throws, `accepting` is still false and the queue counts as not running.
    thread.start("bt6 kit sense", [this] { inferenceMain(); });
    accepting = true;
    ++counters.inferenceStarts;
}

void InferenceQueue::stop()
{
    counters.inferenceStops += accepting.exchange(false);
    thread.stop();
}

bool InferenceQueue::enqueueBlock(const KitBlock& block, int generation) noexcept
{
    const auto chunks = static_cast<std::size_t>((block.length + chunk - 1) / chunk);
    // Room for the whole block is checked before anything is written. The consumer only frees
    // room, so the answer holds throughout the loop.
    if (commands.size() + chunks > commands.capacity || writePosition + block.length - consumedPosition > capacity)
        return false;

    for (int offset = 0; offset < block.length; offset += chunk) {
        KitBlock part = block;
        part.length = std::min(chunk, block.length - offset);
        part.position += offset;
        for (int channel = 0; channel < KitBlock::channelCount; ++channel)
            if (block.channels[channel] != nullptr) {
                // With a capacity of 24000, a chunk of 288 that starts at 23900 runs on to 24188,
                // inside the spare room.
                float* place = &sampleRings[channel][writePosition % capacity];
                std::copy_n(block.channels[channel] + offset, part.length, place);
                part.channels[channel] = place;
            }
        // Advances for absent channels as well, so one position serves all the rings.
        writePosition += part.length;
        commands.push(KitCommand{false, part, writePosition, generation});
    }
    return true;
}

bool InferenceQueue::enqueueReset() noexcept
{
    // Carries the current position although it has no samples: a 0 here would set
    // `consumedPosition` back and make the ring look full.
    return commands.push(KitCommand{.reset = true, .ringEnd = writePosition});
}

void InferenceQueue::drainResults(int generation, EventSink& sink) noexcept
{
    results.drain([&](const KitResult& result) {
        if (result.generation == generation)
            sink.pushEvent(result.stem, result.event);
    });
}

void InferenceQueue::runLeftovers() noexcept
{
    if (accepting || consumerTaken.exchange(true))
        return;
    runCommands();
    consumerTaken = false;
}

void InferenceQueue::inferenceMain() noexcept
{
    platform::flushDenormalsToZero();
    while (consumerTaken.exchange(true))
        std::this_thread::yield();

    for (int idlePolls = 0; !thread.stopRequested();) {
        // About a second without commands, 2000 polls of 500 us, slows the polling to 5 ms; one
        // command brings the fast pace back.
        idlePolls = runCommands() ? 0 : std::min(idlePolls + 1, eagerPolls);
        if (idlePolls > 0)
            thread.waitFor(idlePolls < eagerPolls ? eagerPollPeriod : lazyPollPeriod);
    }
    // Picks up what was queued between the last pass and the stop request.
    runCommands();
    consumerTaken = false;
}

bool InferenceQueue::runCommands() noexcept
{
    return commands.drain([this](const KitCommand& command) {
        run(command);
        // Moved only after the run, because the detector reads the samples where they lie in the
        // ring.
        consumedPosition = command.ringEnd;
    }) > 0;
}

void InferenceQueue::run(const KitCommand& command) noexcept
{
    struct ResultSink final : EventSink {
        ResultSink(InferenceQueue& owner, int ofGeneration) : queue(owner), generation(ofGeneration) {}

        void pushEvent(int stem, const StemEvent& event) noexcept override
        {
            // A full result queue costs the event, which is counted, rather than making the thread
            // wait.
            if (!queue.results.push(KitResult{event, stem, generation}))
                ++queue.counters.resultOverflows;
        }

        InferenceQueue& queue;
        int generation;
    } sink(*this, command.generation);

    const auto detector = slot.borrowDetector();
    if (!detector)
        return;
    if (command.reset)
        return detector->resetRunState();
    counters.workerRuns += command.block.hasStems();
    detector->runBlock(command.block, sink);
}

} // namespace bt6::kitsense
