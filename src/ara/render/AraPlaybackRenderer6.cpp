/*
 * Reads the audio of the renderer's regions from the host into a block, with one entry of readers
 * per source in a map that all methods share. prepareToPlay sizes the scratch area and opens the
 * readers, and until then processBlock gives silence and readBlock and planReads do nothing. The
 * message-thread methods open, replace and drop entries of the map under the writer side of the
 * edit lock, while the audio thread uses them under its reader side.
 */
#include "ara/render/AraPlaybackRenderer6.h"

#include "ara/controller/AraDocumentController6.h"

#include <algorithm>

namespace bt6::ara {

namespace {

constexpr int scratchFloorSamples = 8192;
constexpr int scratchBlocks = 8;
constexpr int scratchMargin = 16;
constexpr double fallbackRetryMs = 500;

} // namespace

AraPlaybackRenderer6::AraPlaybackRenderer6(AraDocumentController6& owner)
    : PlaybackRenderer(owner), controller(owner), thread(SharedTimeSliceThread6::acquire())
{
}

AraPlaybackRenderer6::~AraPlaybackRenderer6()
{
    // The readers were opened on the shared thread, so they go while `thread` still holds it.
    scratch.setSize(0, 0);
    readers.clear();
}

int AraPlaybackRenderer6::scratchLength(int maximumBlockSize) noexcept
{
    // A block size of 512 gives 8192 * 8 + 16 = 65552 samples, and one of 16384 gives 131088.
    return std::max(maximumBlockSize, scratchFloorSamples) * scratchBlocks + scratchMargin;
}

void AraPlaybackRenderer6::prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int, bool)
{
    rate = sampleRate;
    maxBlockSize = maximumSamplesPerBlock;
    const int length = scratchLength(maxBlockSize);
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != length)
        scratch.setSize(2, length, false, false, false);
    // Opens the readers with the rate and block size stored above, so it cannot come earlier.
    ensureSourceReaders();
    patience.reset();
    prepared = true;
}

void AraPlaybackRenderer6::releaseResources()
{
    prepared = false;
    readers.clear();
    if (scratch.getNumChannels() > 0 || scratch.getNumSamples() > 0)
        scratch.setSize(0, 0);
}

bool AraPlaybackRenderer6::processBlock(juce::AudioBuffer<float>& buffer, bool realtime,
                                        const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    // Cleared before the checks, so each early return below leaves silence.
    buffer.clear();
    if (!prepared || !position.getIsPlaying())
        return true;
    const EditLock::ReadScope document(controller.editLock(), patience, !realtime);
    if (!document.entered())
        return true;
    const auto start = position.getTimeInSamples().orFallback(0);
    readRegionAudio(playbackRegions(), readers, rate, buffer, start, buffer.getNumSamples(), realtime, scratch,
                    controller.excludedSource(), false);
    return true;
}

void AraPlaybackRenderer6::ensureSourceReaders()
{
    // The map goes by source, so regions that share a source share one entry, and a source already
    // in the map is left alone.
    for (const auto* region : playbackRegions())
        if (const auto* source = region->source(); source && !readers.contains(source->id))
            readers.emplace(source->id, openHostReader(*source, *thread, maxBlockSize, rate, 0));
}

bool AraPlaybackRenderer6::fallbackReadersStale() const
{
    if (!prepared)
        return false;
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (const auto* region : playbackRegions()) {
        const auto* source = region->source();
        if (!source)
            continue;
        const auto found = readers.find(source->id);
        if (found == readers.end() || !found->second.fallback)
            return true;
        const auto& fallback = *found->second.fallback;
        const bool unusable = !fallback.reader || !fallback.reader->isValid() || fallback.failures.load() > 0;
        // The age limit leaves a reader that has just failed in place for a while, so a source
        // that cannot be read is not reopened at every check.
        if (unusable && now - fallback.createdMs > fallbackRetryMs)
            return true;
    }
    return false;
}

void AraPlaybackRenderer6::refreshFallbackReaders()
{
    if (!prepared)
        return;
    ensureSourceReaders();
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (const auto* region : playbackRegions()) {
        const auto* source = region->source();
        if (!source)
            continue;
        // The entry exists, since ensureSourceReaders has just made one for each source of these
        // regions.
        auto& entry = readers.at(source->id);
        if (entry.fallback) {
            const auto& fallback = *entry.fallback;
            const bool sound = fallback.reader && fallback.reader->isValid() && fallback.failures.load() == 0;
            // The opposite of the test in fallbackReadersStale: a reader that works stays, and so
            // does a broken one up to half a second old.
            if (sound || now - fallback.createdMs <= fallbackRetryMs)
                continue;
        }
        auto fresh = std::make_unique<FallbackReader>();
        fresh->reader = std::make_unique<SourceReader>(source->access);
        fresh->createdMs = now;
        entry.fallback = std::move(fresh);
    }
}

void AraPlaybackRenderer6::reopenReaders(const std::set<ObjectId>& sources)
{
    for (auto& [id, entry] : readers) {
        if (!sources.contains(id))
            continue;
        // The whole entry is replaced and its number raised by one, which tells it from the entry
        // of the old signal. Sources that have no entry get none here.
        if (const auto* source = controller.document().findSource(id))
            entry = openHostReader(*source, *thread, maxBlockSize, rate, entry.creatorValue + 1);
    }
}

void AraPlaybackRenderer6::dropReaders(ObjectId source)
{
    readers.erase(source);
}

void AraPlaybackRenderer6::readBlock(juce::AudioBuffer<float>& buffer, std::int64_t position, int count,
                                     bool realtime, bool useExclusion, bool useFallback)
{
    if (!prepared)
        return;
    // noObject means that no source is left out. planReads, in contrast, always leaves the
    // excluded source out.
    readRegionAudio(playbackRegions(), readers, rate, buffer, position, count, realtime, scratch,
                    useExclusion ? controller.excludedSource() : noObject, useFallback);
}

void AraPlaybackRenderer6::planReads(std::int64_t from, std::int64_t to)
{
    if (!prepared)
        return;
    planRegionReads(playbackRegions(), readers, rate, from, to, controller.excludedSource());
}

} // namespace bt6::ara
