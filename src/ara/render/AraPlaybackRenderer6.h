#pragma once

#include "ara/document/EditLock.h"
#include "ara/document/Roles.h"
#include "ara/read/HostReaders.h"

#include <memory>
#include <set>

namespace bt6::ara {

class AraDocumentController6;

/// Plays the host's own audio of the regions it is given, through one read-ahead reader per source.
class AraPlaybackRenderer6 : public PlaybackRenderer {
public:
    explicit AraPlaybackRenderer6(AraDocumentController6& controller);
    ~AraPlaybackRenderer6() override;

    /// The scratch area that a block of `maximumBlockSize` needs: room for a resampled read of any block.
    static int scratchLength(int maximumBlockSize) noexcept;

    /// @name Not the audio thread. Never during a block.
    /// @{
    void prepareToPlay(double rate, int maximumSamplesPerBlock, int channelCount, bool alwaysNonRealtime) override;
    void releaseResources() override;
    /// @}

    /// Audio thread. Always true: a block that cannot play is silence. An offline block waits for an edit of the
    /// document to end, as `ReaderPatience` allows; a real-time block during an edit is silence.
    bool processBlock(juce::AudioBuffer<float>& buffer, bool realtime,
                      const juce::AudioPlayHead::PositionInfo& position) noexcept override;
    using PlaybackRenderer::processBlock;

    bool isPrepared() const noexcept { return prepared; }
    /// What the prepare step sized. Tests read them; the renderer's reads use the members.
    int maximumBlockSize() const noexcept { return maxBlockSize; }
    const juce::AudioBuffer<float>& scratchBuffer() const noexcept { return scratch; }
    /// Under the document's edit lock: the writer side to change it, the reader side to read it.
    ReaderMap& readerCache() noexcept { return readers; }

    /// @name Message thread. With the edit lock's writer side held.
    /// @{
    /// Opens a reader for each source of the regions that has none.
    void ensureSourceReaders();
    /// True when a region's source lacks its readers, or its direct reader is unusable and older than half a second.
    bool fallbackReadersStale() const;
    void refreshFallbackReaders();
    /// Reopens the readers of these sources, whose signal changed, one generation on.
    void reopenReaders(const std::set<ObjectId>& sources);
    /// The source is going.
    void dropReaders(ObjectId source);
    /// @}

    /// @name Audio thread. Inside the edit lock's reader side; nothing while not prepared.
    /// @{
    void readBlock(juce::AudioBuffer<float>& buffer, std::int64_t position, int count, bool realtime,
                   bool useExclusion, bool useFallback);
    void planReads(std::int64_t from, std::int64_t to);
    /// @}

private:
    AraDocumentController6& controller;
    std::shared_ptr<juce::TimeSliceThread> thread;
    ReaderMap readers;
    ReaderPatience patience;
    juce::AudioBuffer<float> scratch;
    double rate = 44100.0;
    int maxBlockSize = 1024;
    bool prepared = false;
};

} // namespace bt6::ara
