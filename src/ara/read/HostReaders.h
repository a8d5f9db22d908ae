#pragma once

#include "ara/model/Document.h"
#include "ara/read/SourceReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/// Reading the host's audio for playback: one read-ahead reader per source, filled on a thread that the whole
/// process shares, and the reads of the regions that overlap a block.
namespace bt6::ara {

/// The thread "Brontal6 ARA Reader", alive while anyone holds it.
class SharedTimeSliceThread6 {
public:
    /// Any thread.
    static std::shared_ptr<juce::TimeSliceThread> acquire();
};

/// One timed host read.
struct HostReadRecord {
    double startMs = 0;
    float durationMs = 0;
    std::int64_t startSample = 0;
};

/// What every host read of the process adds to.
/// Any thread. A ring record may be torn while a report reads it.
class HostReadStats {
public:
    static constexpr std::size_t ringSize = 8;

    std::atomic<std::uint32_t> reads{0};
    std::atomic<std::uint32_t> failures{0};
    std::atomic<float> longestMs{0};

    /// Counts one read that started at `startMs` and took until `endMs`.
    void record(double startMs, double endMs, std::int64_t startSample, bool failed) noexcept;
    /// The read that the count `read` stood at when it was made; overwritten eight reads later.
    HostReadRecord recorded(std::uint32_t read) const noexcept;

private:
    struct Slot {
        std::atomic<double> startMs{0};
        std::atomic<float> durationMs{0};
        std::atomic<std::int64_t> startSample{0};
    };
    std::array<Slot, ringSize> ring{};
};

HostReadStats& hostReadStats() noexcept;

/// When a region of any renderer last read the host, on the high-resolution millisecond counter. Any thread.
std::atomic<double>& lastRenderReadMs() noexcept;

/// A direct reader beside the buffered one, for callers that cannot wait for the buffer.
struct FallbackReader {
    std::unique_ptr<SourceReader> reader;
    std::atomic<std::int32_t> failures{0};
    double createdMs = 0;
};

/// The readers of one source.
struct SourceReaders {
    /// Read-ahead over a timed reader of the host.
    std::unique_ptr<juce::BufferingAudioReader> buffered;
    double sourceRate = 44100;
    /// The creator's own value: the generation of the source's signal that the readers were opened for.
    double creatorValue = 0;
    std::unique_ptr<FallbackReader> fallback;
};

/// Keyed by the source's id, which no later source takes.
using ReaderMap = std::map<ObjectId, SourceReaders>;

/// The read-ahead that a source gets: at least two seconds, and four blocks at its own rate, in whole blocks of
/// the buffering reader.
int readAheadSamples(double sourceRate, int blockSize, double hostRate) noexcept;

/// Not the audio thread.
SourceReaders openHostReader(const AudioSource& source, juce::TimeSliceThread& thread, int blockSize, double hostRate,
                             double creatorValue);

/// The 16-tap windowed-sinc value at `position`; samples outside the values repeat the edge ones.
float interpolate16(const float* values, int count, double position) noexcept;

/// @name Audio thread. Inside the reader side of the document's edit lock.
/// @{
/// Adds `count` samples from `sourcePosition` (source samples, `step` apart) to `dest` from `destStart`; a clear
/// destination is copied into instead. Returns the samples written, 0 when nothing was read.
int readSourceInto(SourceReaders& readers, juce::AudioBuffer<float>& dest, int destStart, int count,
                   double sourcePosition, double step, juce::AudioBuffer<float>& scratch, bool useFallback);

/// Reads the part of every region that overlaps `count` samples from `position` on the song's timeline at `rate`.
/// Stretched regions, regions of `excluded` and regions whose source has no readers are skipped; what cannot be
/// read stays as it was.
void readRegionAudio(const std::vector<PlaybackRegion*>& regions, ReaderMap& readers, double rate,
                     juce::AudioBuffer<float>& dest, std::int64_t position, int count, bool realtime,
                     juce::AudioBuffer<float>& scratch, ObjectId excluded, bool useFallback);
/// @}

/// Where the buffering should start for one source.
struct PrefetchEntry {
    int regionIndex = 0;
    std::int64_t position = 0;
    ObjectId source = noObject;
};

using PrefetchPlan = std::array<PrefetchEntry, 32>;

/// The first position of [from, to) inside each source's regions, earliest first, one entry for each source.
int planPrefetch(const std::vector<PlaybackRegion*>& regions, double rate, std::int64_t from, std::int64_t to,
                 PrefetchPlan& plan) noexcept;

/// Audio thread. Points each source's buffering at the start of its part of [from, to).
void planRegionReads(const std::vector<PlaybackRegion*>& regions, ReaderMap& readers, double rate, std::int64_t from,
                     std::int64_t to, ObjectId excluded);

/// Reads `length` frames of `reader` from `start` into `buffer`, which it sizes, `chunk` frames at a time (65536 when
/// not positive), and reports the frames read after each chunk. False on a failed read, a set `cancel` or a range
/// that is not one; what was read stays. The thread that asks.
bool readReaderInChunks(juce::AudioFormatReader& reader, std::int64_t start, std::int64_t length,
                        juce::AudioBuffer<float>& buffer, const std::atomic<bool>* cancel,
                        const std::function<void(std::int64_t)>& progress, int chunk);

/// Whether the region plays its modification at another speed, which is not read.
bool isStretched(const PlaybackRegion& region) noexcept;

} // namespace bt6::ara
