#pragma once

#include "ara/document/EditLock.h"
#include "ara/read/HostReaders.h"
#include "ara/render/LiveAlignment.h"
#include "ara/render/RenderJournal.h"
#include "engine/transport/TransportSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <limits>

namespace bt6::ara {

class AraDocumentController6;
class AraPlaybackRenderer6;
class AraAnalysis;
class EditorRenderer;
class ProcessorPort;
enum class RenderMode : std::uint8_t;

namespace render {

/// A host loop range in session samples; {-1, -1} when there is none.
struct Loop {
    std::int64_t start = -1;
    std::int64_t end = -1;

    bool isValid() const noexcept { return start >= 0 && start < end; }
    bool contains(std::int64_t position) const noexcept { return isValid() && position >= start && position < end; }
    /// Positions at or after a valid loop's end come back into it.
    std::int64_t wrap(std::int64_t position) const noexcept
    {
        return isValid() && position >= end ? start + (position - start) % (end - start) : position;
    }

    bool operator==(const Loop&) const = default;
};

} // namespace render

/// Any thread. Raises `value` to `candidate` when that is larger, whoever else raises it meanwhile.
void raiseLongest(std::atomic<float>& value, float candidate) noexcept;

/// How the block that an instance renders continued the one before: what the track render counts, for the log.
/// Any thread. The audio thread writes them.
struct RenderCounters {
    std::atomic<std::uint32_t> prerollStamp{0};
    std::atomic<float> longestPrerollMs{0};
    std::atomic<std::int64_t> blockLatency{0};
    std::atomic<std::uint64_t> blocksRead{0};
    std::atomic<std::uint64_t> silentBlocks{0};
    std::atomic<float> largestPeak{0};
    std::atomic<std::uint64_t> jitterSnaps{0};
    std::atomic<std::uint64_t> offsetAccepts{0};
    std::atomic<std::uint64_t> loopContinues{0};
    std::atomic<std::uint64_t> loopJumps{0};
    std::atomic<std::int64_t> loopJumpPosition{0};
    std::atomic<std::int64_t> loopJumpExpected{0};
    std::atomic<std::uint64_t> jumps{0};
    std::atomic<std::uint64_t> idleBlocks{0};
    std::atomic<std::uint32_t> analysisWaits{0};
    std::atomic<std::uint32_t> analysisWaitTimeouts{0};
    std::atomic<float> longestAnalysisWaitMs{0};
    std::atomic<std::uint64_t> idleTicks{0};
    std::atomic<std::uint64_t> stoppedStarts{0};
    std::atomic<std::uint64_t> stoppedChunks{0};
    std::atomic<std::uint64_t> stoppedDone{0};
    std::atomic<std::uint64_t> stoppedFromWarm{0};     ///< stopped pre-rolls that a finished warm-up had already done
    std::atomic<std::uint64_t> offlineStemPrerolls{0}; ///< jumps in a bounce that pre-roll the stem look-ahead too
    std::atomic<std::uint64_t> knownHitJumps{0};       ///< jumps that landed inside a hit of the kit map
    /// Whether the engine that the last finished pre-roll, warm-up or bridge left behind was reset inside a hit of
    /// the kit map.
    std::atomic<bool> savedInsideKnownHits{false};
};

/// The audio side of a bound instance: it plays the host's regions, watches a track that another instance renders,
/// or, in a host that binds per event, renders the drums from the host's track, read ahead of the play position by
/// the engine's latency so that they come out in time although the instance reports none. A jump of the play
/// position resets the engine and renders the stretch before it, with nobody listening, so that the first block after
/// it sounds as if playback had always been there.
///
/// Audio thread. It runs inside the host's callback lock, takes no lock of its own and never allocates; a member that
/// names another thread says so.
class AraRenderer {
public:
    /// The playback renderer and the document may be absent.
    struct Links {
        ProcessorPort* port = nullptr;
        AraDocumentController6* document = nullptr;
        AraPlaybackRenderer6* playback = nullptr;
        AraAnalysis* analysis = nullptr;
        EditorRenderer* editor = nullptr;
        RenderMode mode{};
        bool aax = false;
        bool perEventHost = false;
        /// A host that binds per event gave the instance both the playback renderer and the editor view.
        bool eventPlaybackAndView = false;
    };

    /// Not the audio thread. Never during a block. Sizes the scratch and forgets the last block.
    void prepare(int blockSize, double sampleRate);

    /// Message thread. In the track's insert: opens readers for the sources of the editor renderer's regions and
    /// drops those of sources no longer played. The swap waits for a block that reads them to end.
    void refreshInsertReaders(const Links& links, int blockSize, double sampleRate);

    /// False when the engine is to render the block; in the track render the block then holds the host's audio, and
    /// `transport` says where it plays.
    bool renderBlock(const Links& links, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                     engine::TransportSnapshot& transport) noexcept;

    /// Any thread. The host's loop, where it says; the only writer of it.
    std::int64_t hostLoopChanged(bool enabled, std::int64_t start, std::int64_t end) noexcept;
    render::Loop hostLoop() const noexcept { return {loopStart.load(), loopEnd.load()}; }

    /// Any thread.
    const RenderCounters& counters() const noexcept { return counted; }
    const RenderJournal& journal() const noexcept { return notable; }
    const PlaybackStatistics& playbackStatistics() const noexcept { return regionPlayback; }
    /// The estimate of the live input's offset is the message thread's; the rest the audio thread's.
    LiveAlignment& liveAlignment() noexcept { return alignment; }
    const LiveAlignment& liveAlignment() const noexcept { return alignment; }
    /// Whether the track render compares the live input with the host's audio: in real time, outside AAX, for an
    /// instance that a host binding per event gave both the playback renderer and the editor view.
    static bool checksLiveAlignment(const Links& links) noexcept;
    /// Samples before the read position that a jump renders first: the pre-roll and the engine's latency.
    static std::int64_t prerollLength(double sampleRate, double prerollSeconds, bool long_, std::int64_t latency);
    /// What a track render asks its readers to hold while the host stands at `position`: what a jump there would
    /// pre-roll, or where the last warm-up or bridge left the engine, and a second of playing after it.
    struct ReadAhead {
        std::int64_t from = 0;
        std::int64_t to = 0;

        bool operator==(const ReadAhead&) const = default;
    };
    static ReadAhead stoppedReadAhead(std::int64_t position, std::int64_t latency, std::int64_t preroll,
                                      std::int64_t plannedTarget, std::int64_t plannedLatency,
                                      double sampleRate) noexcept;

    /// What the last block leaves for the next: a block that starts where it expects continues without a reset.
    struct Continuity {
        std::int64_t expectedNext = -1;
        bool wasPlaying = false;
        int lastBlockSize = 0;
        std::int64_t lastLatency = -1;
        render::Loop lastLoop;
    };

    /// Where a warm-up prepares the engine for playback to start; the blocks of a stopped host leave it alone.
    struct WarmTarget {
        static constexpr std::int64_t noIdlePosition = std::numeric_limits<std::int64_t>::min();

        std::int64_t position = -1;
        std::int64_t latency = -1;
        bool done = false;
        std::int64_t lastIdlePosition = noIdlePosition;
    };

    /// The pre-roll that a stopped host gets, one of its blocks per callback, so that playback starting where it
    /// stands goes on without a jump.
    struct StoppedPreroll {
        std::int64_t target = -1;
        std::int64_t latency = -1;
        std::int64_t next = 0; ///< the next read position to render
        std::int64_t end = 0;
        bool done = false;
    };

    /// Whether `position` lies inside a hit of the kit map that the engine plays. The stems of such a hit need the
    /// audio before it again.
    static bool isInsideKnownHit(ProcessorPort& port, std::int64_t position) noexcept;

    /// Any thread. How far the engine's output lags its input: its stage delays and, while the stems are heard, the
    /// stem worker's look-ahead.
    static std::int64_t engineLatency(const ProcessorPort& port) noexcept;

    /// @name Worker thread (Brontal6 ARA Warm). With the processor's callback lock held, which keeps the audio out.
    /// @{
    Continuity lastBlock() const noexcept { return continuity; }
    /// The next block is a jump, unless a job says where playback goes on.
    void forgetLastBlock() noexcept;
    /// The next playing block at `position` continues what a job rendered.
    void continueAt(std::int64_t position, std::int64_t latency, const render::Loop& loop) noexcept;
    /// Resets the engine as a jump to `position` does (-1 when it is not known). Returns how many samples before the
    /// read position the pre-roll starts.
    std::int64_t resetForJump(const Links& links, std::int64_t latency, bool stopped,
                              std::int64_t position = -1) noexcept;
    /// Renders `count` samples of the track from `position` through the engine, unheard. `direct` reads the host's
    /// audio past the read-ahead, as a job may wait for it.
    void renderUnheard(const Links& links, std::int64_t position, int count, const render::Loop& loop,
                       bool direct) noexcept;
    /// The longest piece of `remaining` that a job renders at once.
    int chunkLength(std::int64_t remaining) const noexcept;
    WarmTarget& warmTarget() noexcept { return warm; }
    StoppedPreroll& stoppedPreroll() noexcept { return stopped; }
    /// A warm-up has left the engine where playback will start.
    void notePrerollDone() noexcept { counted.prerollStamp.fetch_add(1); }
    /// @}

    /// @name Any thread. What a job compares to notice that the audio thread has rendered meanwhile.
    /// @{
    std::uint32_t blockCount() const noexcept { return blockGeneration.load(); }
    double lastBlockStartMs() const noexcept { return lastBlockMs.load(); }
    /// Target and latency of the last completed warm-up or bridge; a block that plays forgets the target.
    std::atomic<std::int64_t> plannedTarget{-1};
    std::atomic<std::int64_t> plannedLatency{-1};
    /// The next position of a bridge under way, -1 for none. A block that finds one treats itself as a jump.
    std::atomic<std::int64_t> bridgeProgress{-1};
    /// @}

private:
    bool observe(const Links& links, const juce::AudioPlayHead::PositionInfo& position) noexcept;
    bool playRegions(const Links& links, juce::AudioBuffer<float>& buffer,
                     const juce::AudioPlayHead::PositionInfo& position) noexcept;
    bool addInsertAudio(const Links& links, juce::AudioBuffer<float>& buffer,
                        const juce::AudioPlayHead::PositionInfo& position) noexcept;
    bool renderTrackBlock(const Links& links, juce::AudioBuffer<float>& buffer,
                          const juce::AudioPlayHead::PositionInfo& position,
                          engine::TransportSnapshot& transport) noexcept;
    bool continuesWithoutReset(const Links& links, std::int64_t& position, int frames, std::int64_t latency,
                               const render::Loop& loop) noexcept;
    /// Whether the observer of the track, which hears the host's playback, has come round the loop to `position`.
    static bool hasWrapped(const Links& links, std::int64_t position, const render::Loop& loop) noexcept;
    void prerollForJump(const Links& links, std::int64_t position, std::int64_t latency, const render::Loop& loop,
                        bool loopWrapped) noexcept;
    void renderChunk(const Links& links, std::int64_t position, int count, const render::Loop& loop,
                     bool direct = false) noexcept;
    bool idleTick(const Links& links, bool playing, std::int64_t at, double previousMs) noexcept;
    void idleBlock(const Links& links, juce::AudioBuffer<float>& buffer, bool playing, std::int64_t at) noexcept;
    void stoppedPrerollStep(const Links& links, std::int64_t position, int count) noexcept;
    bool stemsHeard(const Links& links) const noexcept;
    void noteEnginePlaying(const Links& links, bool playing) noexcept;
    void journalBlock(const Links& links, std::int64_t at, int frames, bool playing, bool withRegions) noexcept;
    void readTrackAudio(const Links& links, juce::AudioBuffer<float>& buffer, int offset, std::int64_t position,
                        int count, const render::Loop& loop) noexcept;
    /// Offline only: waits, at most five seconds and outside the callback lock, while `pending` holds.
    void waitForAnalysis(const Links& links, bool (*pending)(const Links&)) noexcept;
    /// Offline only: a block that comes while the analysis lags the document, as straight after the host moved a
    /// clip, waits for it to catch up: the hits that the plan maps still lie where the edit found them.
    void waitForEditTakenIn(const Links& links) noexcept;
    /// Offline only: waits, at most `limitMs`, while the stem worker still clears what it held before a reset.
    void waitForStemSettle(const Links& links, double limitMs) noexcept;
    static engine::TransportSnapshot overrideAt(std::int64_t position, const render::Loop& loop) noexcept;
    bool readsInRealTime(const Links& links) const noexcept;

    Continuity continuity;
    std::int64_t jitterDelta = 0;
    int jitterRepeats = 0;
    int preparedBlock = 0;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer scratchMidi;
    std::atomic<std::int64_t> loopStart{-1};
    std::atomic<std::int64_t> loopEnd{-1};
    std::atomic<std::uint32_t> blockGeneration{0};
    std::atomic<double> lastBlockMs{0.0};
    WarmTarget warm;
    StoppedPreroll stopped;
    bool insideKnownHits = false;    ///< the last jump landed inside a hit of the kit map
    ReaderPatience documentPatience; ///< how long a block waits for an edit of the document to end

    // The insert's own readers, and the regions that they were opened for. The readers go before their thread.
    static constexpr std::size_t mostInsertRegions = 512;
    std::shared_ptr<juce::TimeSliceThread> readerThread;
    ReaderMap insertReaders;
    std::vector<PlaybackRegion*> insertRegions;
    std::vector<PlaybackRegion*> blockRegions; ///< never grows on the audio thread
    juce::AudioBuffer<float> insertScratch;
    RenderCounters counted;
    RenderJournal notable;
    PlaybackStatistics regionPlayback;
    LiveAlignment alignment;
};

} // namespace bt6::ara
