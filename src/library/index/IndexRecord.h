#pragma once

#include "format/head/AudioMeasurement.h"
#include "library/index/Fingerprint.h"

#include <memory>

namespace bt6::lib {

enum class IndexKind : std::uint8_t { Legacy3, Legacy4, Set, Audio };

/// All that the library shows of one file.
struct IndexRecord {
    std::string path; ///< Absolute.
    std::string name;
    std::string label; ///< The publisher's badge.
    DrumType drumType = DrumType::Unknown;
    IndexKind kind = IndexKind::Set;
    fmt::PublisherKind publisherKind = fmt::PublisherKind::None;

    std::uint64_t fileBytes = 0;
    std::int64_t fileTime = 0; ///< Seconds since 1970.
    Fingerprint fingerprint{};

    // Of audio files only.
    std::string measurementPath;
    std::uint64_t measurementBytes = 0;
    std::int64_t measurementTime = 0;
    Fingerprint measurementFingerprint{};
    std::int64_t fileWriteTime = 0; ///< In 100 ns ticks.

    std::uint16_t dynamicsCount = 0;
    std::uint16_t articulationCount = 0;
    std::uint16_t roundRobinCount = 0; ///< Of legacy sets only.

    bool hasFeatures = false;
    FeatureVector features{};
    PlanePoint mapPoint;                ///< Among the sounds of its class.
    std::uint32_t articulationMask = 0; ///< The `characterBits` of the features.

    std::uint16_t previewCount = 0;
    std::vector<ArticulationMeasurement> articulations; ///< Of sets that carry measurements, and of audio files.

    /// Describes a version-6 set at `path`. Where the set names no drum, `guessPath` may. Features stay absent unless
    /// the head has some.
    void fillFromHead(AudioMeasurement head, const std::string& guessPath);

    /// With the place and the character that follow from them.
    void setFeatures(const FeatureVector& measured);

    bool operator==(const IndexRecord&) const = default;
};

/// The index at one moment. Cheap to copy, and safe to read on any thread.
struct IndexSnapshot {
    std::shared_ptr<const std::vector<IndexRecord>> shared; ///< Sorted by path. Null counts as empty.
    std::uint64_t generation = 0;                           ///< Changes whenever the records do.

    std::span<const IndexRecord> records() const noexcept;

    /// Null when the file is not listed.
    const IndexRecord* find(std::string_view path) const noexcept;
};

} // namespace bt6::lib
