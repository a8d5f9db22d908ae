/*
 * Decides for each host block what this instance does with it: watch the transport, play the
 * regions, add insert audio, or put the track's audio in the buffer for the engine. For the track
 * it reads ahead by the engine's latency and keeps in `continuity` where the next block should
 * begin; a block that begins elsewhere resets the engine and renders a pre-roll that nobody hears.
 * While the host stands, the pre-roll can be rendered in small steps ahead of the start. Document
 * data is read inside the reader side of the edit lock, and offline renders may wait for the
 * analysis and the stem worker, which real-time blocks do not.
 */
#include "ara/render/AraRenderer.h"

#include "ara/analysis/AraAnalysis.h"
#include "ara/document/Roles.h"
#include "ara/instance/InstanceBinding.h"
#include "ara/port/ProcessorPort.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "core/Clock.h"
#include "engine/DrumEngine.h"
#include "engine/plan/TriggerPlan.h"
#include "engine/status/PipelineMachine.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace bt6::ara {

namespace {

constexpr int smallestScratch = 16;
constexpr double regionReadAheadSeconds = 2.0;
// The sixth block in a row that is off by the same amount makes the offset count as steady.
constexpr int jitterRepeatsForOffset = 5;
constexpr double analysisWaitLimitMs = 5000.0;
constexpr int analysisWaitStepMs = 2;
/// How long a bounce waits for the stem worker to settle after a reset: before a jump that renders nothing first, and
/// before each stretch that it renders unheard.
constexpr double shortStemSettleMs = 20.0;
constexpr double longStemSettleMs = 2000.0;
constexpr double idleTickGapMs = 1000.0;
// Upper limit of chunkLength, so that a job which renders in such chunks has frequent points at
// which it can stop.
constexpr int longestJobChunk = 512;
constexpr double stemPrerollSeconds = 0.5;

constexpr auto nowMs = core::monotonicMillis;

} // namespace

// Raises the value to `candidate` unless it is already as large. A failed exchange loads the newer
// value into `seen`, so the loop ends as soon as another thread has stored something at least as
// large.
void raiseLongest(std::atomic<float>& value, float candidate) noexcept
{
    float seen = value.load();
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
    }
}

// The smaller of the wanted pre-roll and a fixed limit of 3 or 0.5 seconds, plus the latency. At
// 48000 Hz with a wanted second and a latency of 512, the short form gives 24000 + 512 = 24512
// samples and the long form 48000 + 512 = 48512. Negative inputs count as zero.
std::int64_t AraRenderer::prerollLength(double sampleRate, double prerollSeconds, bool long_, std::int64_t latency)
{
    const auto cap = std::llround(prerollSeconds * sampleRate);
    const auto base = static_cast<std::int64_t>(std::max(sampleRate, 0.0) * (long_ ? 3.0 : 0.5));
    return std::min(base, std::max<std::int64_t>(cap, 0)) + std::max<std::int64_t>(latency, 0);
}

// The stretch of the timeline to read ahead while the host stands: the pre-roll, and one second
// beyond it. At position 96000 with latency 1000, pre-roll 24000 and a rate of 48000 it is 73000
// to 145000. A planned target takes over the start only if it was planned for the same latency; a
// negative one means that there is no plan.
AraRenderer::ReadAhead AraRenderer::stoppedReadAhead(std::int64_t position, std::int64_t latency, std::int64_t preroll,
                                                     std::int64_t plannedTarget, std::int64_t plannedLatency,
                                                     double sampleRate) noexcept
{
    const auto delay = std::max<std::int64_t>(latency, 0);
    auto from = std::max<std::int64_t>(0, position + delay - std::max<std::int64_t>(preroll, 0));
    if (plannedTarget >= 0 && plannedLatency == latency)
        from = delay + plannedTarget;
    return {from, preroll + from + static_cast<std::int64_t>(sampleRate)};
}

void AraRenderer::prepare(int blockSize, double sampleRate)
{
    constexpr int insertBlocks = 8, insertMargin = 16, smallestInsertBlock = 8192;
    // The same size as AraPlaybackRenderer6::scratchLength gives, since the insert path calls the
    // same region reader.
    insertScratch.setSize(2, std::max(blockSize, smallestInsertBlock) * insertBlocks + insertMargin, false, true,
                          false);
    // Reserved here because addInsertAudio fills the list on the audio thread and must not
    // allocate; the capacity is also its limit.
    blockRegions.reserve(mostInsertRegions);
    preparedBlock = std::max(blockSize, 1);
    scratch.setSize(2, std::max(blockSize, smallestScratch), false, true, false);
    scratchMidi.ensureSize(6152);
    // The stream starts afresh: neither the last block nor a jitter seen before it may be compared
    // with the first block after a prepare.
    continuity = {};
    jitterDelta = 0;
    jitterRepeats = 0;
    documentPatience.reset();
    alignment.prepare(blockSize, sampleRate);
}

std::int64_t AraRenderer::hostLoopChanged(bool enabled, std::int64_t start, std::int64_t end) noexcept
{
    // An empty, reversed or negative loop is stored as -1 and -1, the same as no loop, and the
    // result is then -1.
    const bool valid = enabled && start >= 0 && start < end;
    loopStart.store(valid ? start : -1);
    loopEnd.store(valid ? end : -1);
    return loopStart.load();
}

// The opposite of a bounce for this class. An AAX host counts as not real-time even when its port
// does not say offline, so its reads may wait.
bool AraRenderer::readsInRealTime(const Links& links) const noexcept
{
    return !links.aax && !links.port->isOffline();
}

bool AraRenderer::checksLiveAlignment(const Links& links) noexcept
{
    return links.eventPlaybackAndView && !links.aax && links.port && !links.port->isOffline();
}

bool AraRenderer::renderBlock(const Links& links, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                              engine::TransportSnapshot& transport) noexcept
{
    // Comes before the position is read and before any lock on the document is taken, because it
    // may wait for the message thread.
    waitForEditTakenIn(links);
    if (links.mode == RenderMode::None || !links.port)
        return false;
    const auto position = links.port->playPosition();
    if (links.document != nullptr)
        if (const auto samples = position.getTimeInSamples()) {
            links.document->transport().hostPosition.store(*samples);
            links.document->transport().hostPlaying.store(position.getIsPlaying());
        }
    // The result depends on the role. Observing and region playback always return true and insert
    // audio always returns false; the track render returns false only when the buffer holds the
    // track's audio and `transport` has been set to match it.
    switch (links.mode) {
    case RenderMode::Observer: midi.clear(); return observe(links, position);
    case RenderMode::TrackRender: return renderTrackBlock(links, buffer, position, transport);
    case RenderMode::RegionPlayback: midi.clear(); return playRegions(links, buffer, position);
    case RenderMode::EditorInsert: return addInsertAudio(links, buffer, position);
    default: return false;
    }
}

// Publishes the host's position and loop for the other instances of the document and counts how
// often playback came round the loop. hasWrapped reads these values.
bool AraRenderer::observe(const Links& links, const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    if (links.document == nullptr)
        return true;
    auto& shared = links.document->transport();
    const std::int64_t at = position.getTimeInSamples().orFallback(-1);
    const bool playing = position.getIsPlaying();
    const auto loop = hostLoop();
    shared.loopStart.store(loop.start);
    shared.loopEnd.store(loop.end);
    if (!playing)
        shared.loopWraps.store(0);
    else if (shared.observerPlaying.load() && loop.isValid() && loop.start <= at && at < shared.observerPosition.load())
        shared.loopWraps.fetch_add(1);
    shared.observerPosition.store(at);
    shared.observerPlaying.store(playing);
    return true;
}

bool AraRenderer::playRegions(const Links& links, juce::AudioBuffer<float>& buffer,
                              const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    const bool playing = position.getIsPlaying();
    const int frames = buffer.getNumSamples();
    const std::int64_t known = position.getTimeInSamples().orFallback(-1);
    // Measured before the buffer is cleared, so it is the level that the host handed in and not
    // that of the regions.
    const float peak = buffer.getNumChannels() > 0 && frames > 0 ? buffer.getMagnitude(0, 0, frames) : 0.0f;
    const auto offset =
        regionPlayback.beginBlock(playing, known, frames, peak, links.port->isOffline(), nowMs());
    if (!playing) {
        // Without the regions, because the edit lock is not held here.
        journalBlock(links, known, frames, false, false);
        return true;
    }
    auto* playback = links.playback;
    if (playback == nullptr || !playback->isPrepared() || links.document == nullptr) {
        regionPlayback.countUnprepared();
        buffer.clear();
        return true;
    }
    const EditLock::ReadScope guard(links.document->editLock(), documentPatience, links.port->isOffline());
    buffer.clear();
    if (!guard.entered()) {
        regionPlayback.countClosing();
        return true;
    }
    // The regions are read for the journal too, so this has to stay after the lock was entered.
    journalBlock(links, known, frames, true, true);
    const std::int64_t at = std::max<std::int64_t>(known, 0);
    playback->readBlock(buffer, at, frames, readsInRealTime(links), true, false);
    if (buffer.getNumChannels() > 0) {
        const float* first = buffer.getReadPointer(0);
        // A NaN counts as sound.
        const auto audible = std::find_if(first, first + frames, [](float value) { return !(value == 0.0f); });
        // -1 says that the whole block was silent; otherwise the index of the first sample that is
        // not zero goes along, as seen in the first channel.
        regionPlayback.noteAudible(offset, at, audible == first + frames ? -1 : static_cast<int>(audible - first));
    }
    const auto ahead =
        static_cast<std::int64_t>(regionReadAheadSeconds * links.port->sampleRate());
    playback->planReads(at, at + ahead);
    return true;
}

/// The regions of the editor renderer, its own first, then those of its sequences, each once.
template <typename Add>
static void forEachEditorRegion(const EditorRenderer& editor, Add&& add)
{
    // A region that is in both lists reaches `add` twice; both callers drop the repeat themselves.
    for (auto* region : editor.playbackRegions())
        if (region)
            add(region);
    for (const auto* sequence : editor.regionSequences())
        for (auto* region : sequence->regions)
            if (region)
                add(region);
}

void AraRenderer::refreshInsertReaders(const Links& links, int blockSize, double sampleRate)
{
    if (links.document == nullptr || links.editor == nullptr || blockSize <= 0)
        return;
    std::vector<PlaybackRegion*> regions;
    forEachEditorRegion(*links.editor, [&](PlaybackRegion* region) {
        if (std::ranges::find(regions, region) == regions.end())
            regions.push_back(region);
    });
    if (!readerThread)
        readerThread = SharedTimeSliceThread6::acquire();

    ReaderMap fresh;
    bool changed = regions != insertRegions;
    for (const auto* region : regions) {
        const auto* source = region->source();
        if (source == nullptr || fresh.contains(source->id))
            continue;
        // The document's change count serves as the reader's generation. A reader opened at count
        // 2 is kept while the count is 2; once the source's signal has changed and the count is 3,
        // a new one is opened.
        const auto generation = static_cast<double>(links.document->sourceChanges().changeCount(source->id));
        if (auto known = insertReaders.find(source->id);
            known != insertReaders.end() && known->second.creatorValue == generation) {
            fresh.emplace(source->id, std::move(known->second));
            insertReaders.erase(known);
        } else {
            fresh.emplace(source->id, openHostReader(*source, *readerThread, blockSize, sampleRate, generation));
            changed = true;
        }
    }
    if (!changed && insertReaders.empty())
        return;
    const double started = nowMs();
    {
        // The writer side waits for the block that reads the old map.
        const EditScope edit(links.document->editLock());
        // The old map leaves in `fresh`, which outlives the scope, so its readers close only after
        // the lock was released and do not make a block wait.
        std::swap(insertReaders, fresh);
        insertRegions = std::move(regions);
    }
    // The time includes the wait for blocks that were inside the lock.
    links.document->noteReaderRefresh(static_cast<float>(nowMs() - started));
}

// Hands the buffer with the host's audio in it to the region reader, uncleared. Returns false in
// every case, and a block during an edit, while stopped or without an editor passes unchanged.
bool AraRenderer::addInsertAudio(const Links& links, juce::AudioBuffer<float>& buffer,
                                 const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    if (!position.getIsPlaying() || links.document == nullptr || links.editor == nullptr)
        return false;
    // Entered without patience, so even an offline block does not wait for an edit here.
    const EditLock::ReadScope guard(links.document->editLock());
    if (!guard.entered())
        return false;
    const std::int64_t at = position.getTimeInSamples().orFallback(0);
    blockRegions.clear();
    forEachEditorRegion(*links.editor, [&](PlaybackRegion* region) {
        // Regions beyond the reserved capacity are left out, since growing the list would allocate
        // on the audio thread.
        if (blockRegions.size() < blockRegions.capacity() &&
            std::ranges::find(blockRegions, region) == blockRegions.end())
            blockRegions.push_back(region);
    });
    const double rate = links.port->sampleRate();
    readRegionAudio(blockRegions, insertReaders, rate, buffer, at, buffer.getNumSamples(),
                    !links.port->isOffline(), insertScratch, links.document->excludedSource(), false);
    planRegionReads(blockRegions, insertReaders, rate, at,
                    at + static_cast<std::int64_t>(regionReadAheadSeconds * rate), links.document->excludedSource());
    return false;
}

bool AraRenderer::renderTrackBlock(const Links& links, juce::AudioBuffer<float>& buffer,
                                   const juce::AudioPlayHead::PositionInfo& position,
                                   engine::TransportSnapshot& transport) noexcept
{
    auto& port = *links.port;
    // A bounce waits until the awaited analysis is there. Outside AAX it does not wait on the
    // message thread, nor again once a wait has run out, so a stuck analysis delays the bounce
    // once and not at every block.
    if (port.isOffline() && links.perEventHost && links.analysis && links.analysis->isAwaited() &&
        (links.aax || (!juce::MessageManager::existsAndIsCurrentThread() && counted.analysisWaitTimeouts.load() == 0)))
        waitForAnalysis(links, [](const Links& awaiting) { return awaiting.analysis->isAwaited(); });

    const int frames = buffer.getNumSamples();
    const bool playing = position.getIsPlaying();
    std::int64_t at = position.getTimeInSamples().orFallback(-1);
    // Exchanged for every block, also for those that end early below, because idleTick measures
    // the gap since the last call with it.
    const double previousMs = lastBlockMs.exchange(nowMs());
    if (idleTick(links, playing, at, previousMs)) {
        journalBlock(links, at, frames, playing, false);
        buffer.clear();
        noteEnginePlaying(links, false);
        return true;
    }
    blockGeneration.fetch_add(1);
    plannedTarget.store(-1);

    auto* playback = links.playback;
    // The pre-roll and the reads below use two channels and buffers of the prepared size; a larger
    // block, one without a position or one without a document is treated as idle.
    const bool renderable = playing && at >= 0 && playback && playback->isPrepared() && frames >= 1 &&
                            frames <= preparedBlock && frames <= scratch.getNumSamples() &&
                            buffer.getNumChannels() >= 2 && links.document != nullptr;
    if (!renderable) {
        idleBlock(links, buffer, playing, at);
        return true;
    }
    // What was prepared while stopped is used up by the first playing block. If it fits,
    // `continuity` already says so, and the block goes on without a reset.
    stopped = {};
    warm = {};

    const EditLock::ReadScope guard(links.document->editLock(), documentPatience, port.isOffline());
    if (!guard.entered()) {
        buffer.clear();
        return true;
    }
    journalBlock(links, at, frames, true, true);
    const std::int64_t latency = engineLatency(port);
    counted.blockLatency.store(latency);
    // A bridge that began left the engine somewhere between here and its target.
    const bool bridged = bridgeProgress.exchange(-1) >= 0;
    const auto raw = hostLoop();
    // The loop counts only while the position is inside it. Playback before or behind it reads
    // straight on and does not wrap.
    const render::Loop loop = raw.contains(at) ? raw : render::Loop{};

    // The call may move `at` to the expected position, so everything below works with the
    // corrected value.
    if (bridged || !continuesWithoutReset(links, at, frames, latency, loop)) {
        if (continuity.wasPlaying && raw.contains(at)) {
            counted.loopJumps.fetch_add(1);
            counted.loopJumpPosition.store(at);
            counted.loopJumpExpected.store(continuity.expectedNext);
        }
        prerollForJump(links, at, latency, loop, hasWrapped(links, at, loop));
    }
    // Stored after the decision above, which needs the previous block. The next block is expected
    // where this one ends.
    continuity = {at + frames, true, frames, latency, loop};

    const bool aligning = checksLiveAlignment(links);
    // The live input has to be captured before the buffer is cleared for the track's audio, or
    // there is nothing left to compare.
    if (aligning)
        alignment.alignCaptureInput(buffer, frames);
    buffer.clear();
    // Read ahead by the latency, which the engine then takes up again: at 48000 with a latency of
    // 512 the audio comes from 48512, and what the engine puts out in this block belongs to 48000.
    readTrackAudio(links, buffer, 0, at + latency, frames, loop);
    if (aligning) {
        alignment.alignStoreTrackAudio(buffer, at + latency, frames);
        alignment.alignRecordLevels(at, frames);
        alignment.alignCompareBlock(at, frames);
    }
    if (readsInRealTime(links)) {
        // Starts where the next block will read, so its audio is asked for before it is needed.
        const auto from = at + latency + frames;
        playback->planReads(from, from + static_cast<std::int64_t>(port.sampleRate()));
    }
    const float peak = buffer.getMagnitude(0, 0, frames);
    counted.blocksRead.fetch_add(1);
    if (peak == 0.0f)
        counted.silentBlocks.fetch_add(1);
    raiseLongest(counted.largestPeak, peak);

    // The engine is told the position of the audio in the buffer, not the one that the host is at.
    transport = overrideAt(at + latency, loop);
    return false;
}

// Tells whether the engine can go on from the last block without a reset, and corrects `at` where
// the host's position only jitters. With 10000 expected and 10003 given in blocks of 512, the
// block is taken as 10000. If the host stays 3 off, the sixth such block is accepted at its own
// position, and the following ones match exactly. A changed latency always means a reset.
bool AraRenderer::continuesWithoutReset(const Links& links, std::int64_t& at, int frames, std::int64_t latency,
                                        const render::Loop& loop) noexcept
{
    auto& last = continuity;
    // Coming round the loop is no jump: the reads of the last blocks already went through the wrap
    // by the latency, so the engine has heard the start of the loop.
    if (latency == last.lastLatency && loop == last.lastLoop && last.wasPlaying && last.lastLoop.isValid() &&
        last.expectedNext == last.lastLoop.end && at == last.lastLoop.start) {
        counted.loopContinues.fetch_add(1);
        return true;
    }
    if (last.wasPlaying && last.expectedNext >= 0 && last.expectedNext == at) {
        jitterDelta = 0;
        jitterRepeats = 0;
        return latency == last.lastLatency;
    }

    // Off by at most one block, the larger of this and the last, counts as jitter. Offline and in
    // AAX there is no tolerance at all.
    const int tolerance = std::max(frames, last.lastBlockSize);
    const std::int64_t delta = at - last.expectedNext;
    const bool jump = links.aax || links.port->isOffline() || !last.wasPlaying || last.expectedNext < 0 ||
                      tolerance < 1 || delta < -tolerance || delta > tolerance;
    bool steadyOffset = false;
    if (!jump) {
        // Another offset starts the count again at 1, so only one that repeats unchanged can
        // become steady.
        jitterRepeats = delta == jitterDelta ? jitterRepeats + 1 : 1;
        steadyOffset = jitterRepeats > jitterRepeatsForOffset;
        jitterDelta = delta;
    }
    if (jump || steadyOffset) {
        jitterDelta = 0;
        jitterRepeats = 0;
    }
    if (jump || latency != last.lastLatency)
        return false;
    if (steadyOffset) {
        // The host's timeline now runs this far from ours; the engine takes it as continuous.
        counted.offsetAccepts.fetch_add(1);
        return true;
    }
    // The caller's position is replaced, so the reads stay seamless although the host reported
    // another one.
    at = last.expectedNext;
    counted.jitterSnaps.fetch_add(1);
    return true;
}

// Notes the block for the log. With `withRegions` the caller must be inside the edit lock, because
// the first region's bounds are read from the document; both calls that ask for it are.
void AraRenderer::journalBlock(const Links& links, std::int64_t at, int frames, bool playing, bool withRegions) noexcept
{
    RenderJournal::Block block{.position = at,
                               .length = frames,
                               .playing = playing,
                               .offline = links.port->isOffline(),
                               .onMessageThread = juce::MessageManager::existsAndIsCurrentThread(),
                               .threadId = reinterpret_cast<std::uintptr_t>(juce::Thread::getCurrentThreadId())};
    if (withRegions && links.playback != nullptr) {
        const auto& regions = links.playback->playbackRegions();
        block.regionCount = static_cast<std::int32_t>(std::ssize(regions) & 0xFFFF);
        if (!regions.empty() && regions.front() != nullptr) {
            const double rate = links.port->sampleRate();
            const auto& first = *regions.front();
            // Rounded to the nearest sample: a region that starts at 1.5 seconds gives 72000 at
            // 48000 Hz.
            block.regionStart = static_cast<std::int64_t>(std::floor(first.startInPlaybackSeconds * rate + 0.5));
            block.regionEnd = static_cast<std::int64_t>(
                std::floor((first.startInPlaybackSeconds + first.durationInPlaybackSeconds) * rate + 0.5));
        }
    }
    notable.note(block);
}

// Lets a stopped block pass without touching what a warm-up has prepared, which idleBlock would
// clear. The first block at a position passes so; another at the same position less than a second
// after the last block does not, and goes the idle way.
bool AraRenderer::idleTick(const Links& links, bool playing, std::int64_t at, double previousMs) noexcept
{
    if (playing || !readsInRealTime(links) || warm.position < 0)
        return false;
    if (at == warm.lastIdlePosition && nowMs() - previousMs < idleTickGapMs)
        return false;
    warm.lastIdlePosition = at;
    counted.idleTicks.fetch_add(1);
    return true;
}

void AraRenderer::idleBlock(const Links& links, juce::AudioBuffer<float>& buffer, bool playing,
                            std::int64_t at) noexcept
{
    const int frames = buffer.getNumSamples();
    journalBlock(links, at, frames, playing, false);
    buffer.clear();
    counted.idleBlocks.fetch_add(1);
    noteEnginePlaying(links, playing);
    const auto* playback = links.playback;
    if (!playing && at >= 0 && playback && playback->isPrepared() && frames >= 1 && frames <= preparedBlock &&
        buffer.getNumChannels() >= 2 && links.document != nullptr)
        stoppedPrerollStep(links, at, frames);
    else
        stopped = {};
    warm = {};
    // A finished stopped pre-roll already says where playback goes on.
    if (!stopped.done) {
        continuity.wasPlaying = playing;
        // -1 while stopped, which makes the next playing block a jump with a pre-roll of its own.
        continuity.expectedNext = playing && at >= 0 ? at + frames : -1;
        continuity.lastBlockSize = frames;
    }
}

// Renders the pre-roll for a start at `position` while the host stands, one chunk for each stopped
// block, so that no single callback carries all of it. When it is complete, playback from there
// goes on without a reset. It applies only in real time, with the stems heard and their worker
// running; otherwise the progress is dropped.
void AraRenderer::stoppedPrerollStep(const Links& links, std::int64_t position, int count) noexcept
{
    auto& port = *links.port;
    if (!stemsHeard(links) || !port.stems().workerRunning || !readsInRealTime(links) || position < 0) {
        stopped = {};
        return;
    }
    const EditLock::ReadScope guard(links.document->editLock());
    // During an edit the step is left out and the progress stays, so the next stopped block takes
    // it up again.
    if (!guard.entered())
        return;

    const std::int64_t latency = engineLatency(port);
    // Another position or latency makes the work so far useless, and the pre-roll starts over for
    // the new target.
    if (position != stopped.target || latency != stopped.latency) {
        const auto end = position + std::max<std::int64_t>(latency, 0);
        // A warm-up for the same position and latency has done this work already, so nothing is
        // rendered.
        if (warm.done && warm.position == position && warm.latency == latency) {
            stopped = {position, latency, end, end, true};
            counted.stoppedFromWarm.fetch_add(1);
        } else {
            // The reset below breaks the stream that the last block belonged to, so no later block
            // may count as following it.
            continuity.expectedNext = -1;
            continuity.wasPlaying = false;
            continuity.lastLatency = -1;
            continuity.lastLoop = {};
            const auto total = resetForJump(links, latency, true);
            const double rate = port.sampleRate();
            const auto quarter = rate > 0.0 ? static_cast<std::int64_t>(rate / 4.0) : 0;
            // A quarter of a second more than the reset asks for. At 48000 Hz, position 96000,
            // latency 512 and a total of 29312, the end is 96512 and rendering starts at 96512 -
            // (29312 + 12000) = 55200; in blocks of 512 that takes 81 steps.
            stopped = {position, latency, end - (std::max<std::int64_t>(total, 0) + quarter), end, false};
            counted.stoppedStarts.fetch_add(1);
        }
    }
    if (stopped.done || count < 1 || stopped.next >= stopped.end)
        return;

    const auto chunk = static_cast<int>(std::min<std::int64_t>(
        {count, stopped.end - stopped.next, scratch.getNumSamples(), static_cast<std::int64_t>(preparedBlock)}));
    renderChunk(links, stopped.next, chunk, {});
    stopped.next += chunk;
    counted.stoppedChunks.fetch_add(1);
    // The chunk was rendered as playing; the host still stands.
    noteEnginePlaying(links, false);
    if (stopped.next < stopped.end)
        return;
    stopped.done = true;
    // The start at `position` then matches the expected position exactly. idleBlock leaves this
    // alone as long as `done` is set.
    continueAt(position, latency, {});
    counted.prerollStamp.fetch_add(1);
    counted.stoppedDone.fetch_add(1);
}

// The stems matter only in kit mode, while separating and with a worker there. Without these, the
// resets and waits for the stem worker are skipped.
bool AraRenderer::stemsHeard(const Links& links) const noexcept
{
    const auto stems = links.port->stems();
    return links.port->isKitMode() && stems.separating && stems.workerPresent;
}

void AraRenderer::noteEnginePlaying(const Links& links, bool playing) noexcept
{
    // Without a block of its own the engine would go on reporting the transport of the last one it rendered.
    links.port->engine().transport().hostPlaying.store(playing);
}

// The engine's own latency, and on top of it the look-ahead of the stem worker when stems are in
// use: 512 and a look-ahead of 4800 give 5312. A change of the result between two blocks forces a
// reset.
std::int64_t AraRenderer::engineLatency(const ProcessorPort& port) noexcept
{
    std::int64_t latency = std::max<std::int64_t>(port.engine().latency(), 0);
    const auto stems = port.stems();
    if (stems.state != engine::PipelineState::SingleLane && stems.workerPresent && port.isKitMode())
        latency += port.stemLookAhead();
    return latency;
}

// Tells whether a hit of the full-kit plan is sounding at the position, in any lane. With windows
// from 600 to 1000 and from 1700 to 2000, the plan position 1800 is inside the second, while 1200
// finds the second too but lies before its start. The search needs the windows of a lane sorted by
// their ends.
bool AraRenderer::isInsideKnownHit(ProcessorPort& port, std::int64_t position) noexcept
{
    const auto* plan = port.engine().playingPlan();
    if (plan == nullptr || !plan->fullKitPlan || position < 0)
        return false;
    const auto at = plan->toPlan(position);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // A hit's window runs from its onset to the end of its analysis; the nearest window ending after the
        // position is the one that can hold it.
        const auto& windows = plan->captureWindows[static_cast<std::size_t>(lane)];
        const auto next = std::ranges::upper_bound(windows, at, {}, &map::PlanCaptureWindow::position);
        if (next != windows.end() && next->windowStart <= at)
            return true;
    }
    return false;
}

// Puts the engine back to a fresh state and returns how many samples the caller must render
// unheard before the new position. `position` matters only when `stopped` is false.
std::int64_t AraRenderer::resetForJump(const Links& links, std::int64_t latency, bool stopped,
                                       std::int64_t position) noexcept
{
    auto& port = *links.port;
    const double rate = port.sampleRate();
    const double tail = links.document ? links.document->trackStores().tailSeconds() : 0.0;
    const bool stems = stemsHeard(links);
    // Kept in a member, because prerollForJump and continueAt read it after the reset.
    insideKnownHits = stems && !stopped && isInsideKnownHit(port, position);
    if (insideKnownHits)
        counted.knownHitJumps.fetch_add(1);
    auto& engine = port.engine();
    engine.setOffline(links.aax || port.isOffline());
    engine.laneBank().resetAll();
    engine.captureFeed().reset();
    engine.captureFeed().seek(std::nullopt);
    engine.resetPlayback();
    // The choice of samples after the jump is the one that the seeds give, whatever was drawn before it.
    engine.laneBank().restartGenerators();
    // The stem worker forgets what it heard before the jump as well as its rings, and the stems start over: heard
    // at once where the pre-roll below gives the worker what the new position needs, else as from a cold start.
    if (stems)
        port.restartStemsAfterJump(insideKnownHits || stopped, links.aax || port.isOffline());
    // With a tail of 2 seconds at 48000 Hz and a latency of 512 this is 24512 samples in real
    // time, and 96512 in a bounce, where time does not press.
    if (!stems)
        return prerollLength(rate, tail, links.aax || port.isOffline(), latency);
    // The stems of a hit that sounds at the new position need the audio before it.
    if (insideKnownHits)
        return prerollLength(rate, tail, false, latency);
    // Outside a known hit the stems start cold, so there is nothing to render first.
    if (!stopped)
        return 0;
    // The stem worker hears its look-ahead again before the engine hears the stems.
    return prerollLength(rate, std::min(tail, stemPrerollSeconds), false, latency) +
           port.stemLookAhead();
}

void AraRenderer::forgetLastBlock() noexcept
{
    continuity = {};
}

void AraRenderer::continueAt(std::int64_t position, std::int64_t latency, const render::Loop& loop) noexcept
{
    // Makes the next playing block at `position` count as the direct successor. The last block
    // size of 0 leaves the jitter tolerance to the size of that block, and a negative position is
    // stored as -1, which matches none.
    continuity = {position >= 0 ? position : -1, true, 0, latency, loop};
    jitterDelta = 0;
    jitterRepeats = 0;
    counted.savedInsideKnownHits.store(insideKnownHits, std::memory_order_relaxed);
}

// The length of the next chunk, within the scratch buffer, the prepared block and 512 samples;
// 1300 samples left give 512, 512 and 276. Zero means that there is nothing to render.
int AraRenderer::chunkLength(std::int64_t remaining) const noexcept
{
    const auto longest = std::min({scratch.getNumSamples(), preparedBlock, longestJobChunk});
    const auto length = std::min<std::int64_t>(remaining, longest);
    return length > 0 ? static_cast<int>(length) : 0;
}

void AraRenderer::renderUnheard(const Links& links, std::int64_t position, int count, const render::Loop& loop,
                                bool direct) noexcept
{
    renderChunk(links, position, count, loop, direct);
}

// Tells a jump by the loop from a start inside it, using the observing instance. In a loop from
// 1000 to 5000, a block at 1000 has wrapped if the observer is still at 4800, or if it has counted
// a wrap. With the observer also at 1000 and no wrap counted, playback has just begun there.
bool AraRenderer::hasWrapped(const Links& links, std::int64_t at, const render::Loop& loop) noexcept
{
    if (links.document == nullptr || !loop.isValid())
        return false;
    const auto& shared = links.document->transport();
    const auto observed = shared.observerPosition.load();
    return shared.observerPlaying.load() && loop.contains(at) && loop.contains(observed) &&
           !(observed <= at && shared.loopWraps.load() < 1);
}

void AraRenderer::prerollForJump(const Links& links, std::int64_t at, std::int64_t latency, const render::Loop& loop,
                                 bool loopWrapped) noexcept
{
    const int chunk = std::min(scratch.getNumSamples(), preparedBlock);
    if (chunk < 1 || links.playback == nullptr)
        return;
    const double started = nowMs();
    counted.jumps.fetch_add(1);
    // A bounce waits for the stems, so it can afford the stem worker's whole look-ahead again.
    const bool bouncingStems = stemsHeard(links) && links.port->isOffline() && !links.aax;
    if (bouncingStems)
        counted.offlineStemPrerolls.fetch_add(1);
    // A bounce with stems takes the stopped form, which renders a pre-roll with the worker's
    // look-ahead, where a real-time jump outside a hit gets none.
    const auto total = resetForJump(links, latency, bouncingStems, at);
    if ((total == 0 || insideKnownHits) && !readsInRealTime(links))
        waitForStemSettle(links, shortStemSettleMs);
    // Playback came round the loop: the pre-roll reads, through the wrap, the end of the loop that was just heard.
    if (loopWrapped && loop.contains(at))
        at += loop.end - loop.start;
    // Ends at the position plus the latency, exactly where the caller's own read begins, so the
    // engine hears no gap. A total of zero renders nothing.
    for (std::int64_t from = at + latency - total; from < at + latency;) {
        const int count = static_cast<int>(std::min<std::int64_t>(chunk, at + latency - from));
        renderChunk(links, from, count, loop);
        from += count;
    }
    counted.prerollStamp.fetch_add(1);
    raiseLongest(counted.longestPrerollMs, static_cast<float>(nowMs() - started));
}

// Renders one stretch through the engine and drops the sound. `count` is not cut here and must fit
// the scratch buffer, and the caller holds the reader side of the edit lock. The direct form reads
// through the fallback readers and does not wrap at the loop.
void AraRenderer::renderChunk(const Links& links, std::int64_t position, int count, const render::Loop& loop,
                              bool direct) noexcept
{
    if (links.playback == nullptr || count < 1)
        return;
    if (!readsInRealTime(links))
        waitForStemSettle(links, longStemSettleMs);
    // Cleared first, because the reads below write nothing when the playback renderer is not
    // prepared, and the last chunk would be rendered again.
    for (int channel = 0; channel < scratch.getNumChannels(); ++channel)
        scratch.clear(channel, 0, count);
    if (!direct)
        readTrackAudio(links, scratch, 0, position, count, loop);
    else if (links.playback->isPrepared())
        links.playback->readBlock(scratch, position, count, false, true, true);
    juce::AudioBuffer<float> view(scratch.getArrayOfWritePointers(), 2, count);
    scratchMidi.clear();
    links.port->renderUnheard(view, scratchMidi, overrideAt(position, loop));
}

// Fills the buffer from `offset` up to `count`, which is an end and not a length, and splits the
// read where the loop ends. With a loop from 1000 to 5000, 512 samples from 4900 become 100 from
// 4900 and 412 from 1000.
void AraRenderer::readTrackAudio(const Links& links, juce::AudioBuffer<float>& buffer, int offset,
                                 std::int64_t position, int count, const render::Loop& loop) noexcept
{
    auto* playback = links.playback;
    if (playback == nullptr || !playback->isPrepared())
        return;
    const bool realtime = readsInRealTime(links);
    while (offset < count) {
        const auto at = loop.wrap(position + offset);
        int piece = count - offset;
        if (loop.isValid() && at < loop.end)
            piece = static_cast<int>(std::min<std::int64_t>(piece, loop.end - at));
        // A view into the same memory, so each piece lands at its place without a copy.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, offset, piece);
        // Real-time reads leave out the excluded source and do without the fallback readers;
        // offline it is the other way round on both counts.
        playback->readBlock(view, at, piece, realtime, realtime, !realtime);
        offset += piece;
    }
}

// The transport for audio read at `position`: always playing, wrapped into the loop as the read
// was, so that the engine's position and the audio agree.
engine::TransportSnapshot AraRenderer::overrideAt(std::int64_t position, const render::Loop& loop) noexcept
{
    return {.playing = true,
            .positionValid = true,
            .position = loop.wrap(position),
            .loopActive = loop.isValid(),
            .loopStart = loop.isValid() ? loop.start : 0,
            .loopEnd = loop.isValid() ? loop.end : 0};
}

void AraRenderer::waitForStemSettle(const Links& links, double limitMs) noexcept
{
    if (!stemsHeard(links))
        return;
    const double started = nowMs();
    // Sleeps in the rendering thread, so it is called only where the reads are not real-time.
    // After the limit the render goes on whether the worker has settled or not.
    while (links.port->stems().workerResyncing && nowMs() - started < limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AraRenderer::waitForEditTakenIn(const Links& links) noexcept
{
    const auto pending = [](const Links& awaiting) {
        return awaiting.analysis->isBehindDocument(awaiting.document->editCount());
    };
    // The message thread takes the edit in, so it is not the one that waits; nor does a render that waited in vain.
    if (links.port && links.document && links.analysis && links.port->isOffline() && pending(links) &&
        !juce::MessageManager::existsAndIsCurrentThread() && counted.analysisWaitTimeouts.load() == 0)
        waitForAnalysis(links, pending);
}

// Polls every 2 ms for at most 5 seconds until `pending` is false. `pending` is a plain function
// pointer, so the tests passed in cannot capture and get all they need from `links`.
void AraRenderer::waitForAnalysis(const Links& links, bool (*pending)(const Links&)) noexcept
{
    const double started = nowMs();
    {
        // The callback lock, which this thread must hold on entry, is released while waiting, so
        // that a thread which needs it to finish the analysis can go on. It is taken again at the
        // end of the scope, before the render continues.
        const juce::ScopedUnlock outside(links.port->callbackLock());
        while (pending(links) && nowMs() - started < analysisWaitLimitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(analysisWaitStepMs));
    }
    counted.analysisWaits.fetch_add(1);
    // Asked again after the wait. One timeout is enough to turn off the later waits that test this
    // counter.
    if (pending(links))
        counted.analysisWaitTimeouts.fetch_add(1);
    raiseLongest(counted.longestAnalysisWaitMs, static_cast<float>(nowMs() - started));
}

} // namespace bt6::ara
