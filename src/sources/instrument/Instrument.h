#pragma once

#include "core/Result.h"
#include "dsp/routing/LayerTable.h"
#include "format/Qub6ReaderPolicy.h"
#include "format/model/DrumType.h"
#include "sources/instrument/DetectorSnapshotCache.h"
#include "sources/instrument/RoomLinkTable.h"
#include "sources/instrument/SamplePlace.h"
#include "sources/instrument/SampleSource.h"

#include <array>
#include <string>

namespace bt6::fmt {
class LegacyTailReader;
class MemorySampleSource;
class Qub6File;
class Qub6SampleSource;
class ResidentAudioSource;
struct LegacyQub;
} // namespace bt6::fmt

namespace bt6 {

/// A loaded sample set, ready to play at one sample rate: the tables that choose a sample, the decoded head of every
/// sample, and the reader that streams the rest.
///
/// It is built away from the audio thread. Once installed it does not change, so any thread may read it; the detector
/// operations take the lock of their cache. The per-sample lists count from 0, `layers` and `roomLinks` from 1.
class Instrument {
public:
    using SamplePlace = bt6::SamplePlace;
    using DetectorSnapshotCache = bt6::DetectorSnapshotCache;

    static constexpr std::size_t roomChannelLimit = 12;
    static constexpr std::size_t overviewBinCount = 220;

    /// The numbers appear in messages and logs.
    enum class LoadCode {
        Loaded,
        NoSamples,
        DuplicateUid,
        NoBands,
        BandsNotNumbered,
        BandWithoutImpulse,
        SelectionInvalid,
        RoomLinksInvalid,
        SourceUnopened,
        SampleCountMismatch,
        MixedRates,
        BoundsInvalid,
        RegionUnreadable,
        HeadsIncomplete,
        NoDecodedAudio,
    };

    struct LoadResult {
        std::unique_ptr<Instrument> instrument; ///< null on failure
        std::string error;
        std::vector<std::string> notes; ///< warnings to show with the instrument
        LoadCode code = LoadCode::Loaded;
    };

    /// Streams from `path`, which it opens again. A set that mixes sample rates is decoded into memory instead.
    static LoadResult fromQub6(const fmt::Qub6File& file, const std::string& path, int sampleRate);

    /// For a plain audio file, `sourcePath`, whose set is cached at `path`.
    static LoadResult fromResidentSource(std::shared_ptr<fmt::ResidentAudioSource> source, const std::string& path,
                                         const std::string& sourcePath, int sampleRate);

    static LoadResult fromLegacyQub(const fmt::LegacyQub& legacy, const std::string& path, int sampleRate);

    /// Every sample of a version-6 set in memory, converted to the set's most common rate.
    static fmt::Result<std::shared_ptr<fmt::MemorySampleSource>>
    decodeWholeSet(const std::string& path, const fmt::Qub6ReaderPolicy& policy = {});

    bool hasSampleData() const noexcept { return sampleCount > 0; }

    /// The reader of the samples as they play; null when there is none.
    std::shared_ptr<stream::TailReader> activeSource() const;

    /// Recognises the same set in a later session. Never 0.
    std::uint32_t identityHash() const noexcept;

    /// Makes a configured detector know the direct samples, by copying a snapshot where it can. Returns their number.
    int prepareDetector(detect::Al6& detector) const;

    /// Configures the detector and prepares it.
    int reconfigureDetector(detect::Al6& detector, const detect::DetectorSettings& settings) const;

    /// The prepared detector for these settings, if there has been one.
    DetectorSnapshotCache::Snapshot findDetectorSnapshot(const detect::DetectorSettings& settings) const;

    // These change the instrument, so they come before it is installed.

    /// Fills `overviewBins` and `overviewSample`.
    void computeOverview();

    /// Fills `onsetRms` and `attackStarts` from the heads.
    void measureOnsets();

    /// For resident audio: adopts equal heads that another instrument holds. True when it did.
    bool shareHeads();

    std::uint64_t id = nextId(); ///< unique in the process; copies keep it
    engine::LayerTable layers;
    engine::RoomLinkTable roomLinks;
    std::vector<SamplePlace> places;
    std::vector<float> peaks;                ///< of each playback region
    std::vector<float> onsetRms;             ///< of the first 15 ms of each attack
    std::vector<int> attackStarts;           ///< frames from the start of each sample to the foot of its attack
    std::vector<std::uint8_t> roomChannelOf; ///< 0 for a direct sample
    std::vector<float> overviewBins;         ///< the outline of the loudest sample, or empty
    std::uint32_t overviewSample = 0;
    std::array<float, roomChannelLimit> roomGains{};
    float directGain = 1.0f;
    std::array<std::string, roomChannelLimit> roomNames;
    std::array<std::string, engine::maxArticulations> articulationNames;
    int sampleCount = 0;
    int rate = 44100; ///< of the session
    std::string path;
    std::string sourcePath; ///< the plain audio file behind a cached set; else empty
    lib::DrumType drumType = lib::DrumType::Unknown;
    stream::SampleSource heads;

    std::shared_ptr<fmt::LegacyTailReader> legacySource;
    std::shared_ptr<fmt::Qub6SampleSource> streamSource;
    std::shared_ptr<fmt::ResidentAudioSource> residentSource;
    std::shared_ptr<stream::TailReader> regionSource; ///< over one of the others, when some sample does not play whole

    mutable DetectorSnapshotCache snapshots;

private:
    static std::uint64_t nextId() noexcept;
};

} // namespace bt6
