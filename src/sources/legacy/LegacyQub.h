#pragma once

#include "dsp/routing/LayerTable.h"
#include "sources/instrument/SamplePlace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bt6::fmt {

/// The fixed-layout sample-set files of earlier versions. They are read and converted, never written.
enum class LegacyVersion : std::uint8_t { V30, V31, V32, V33, V34, V35, V40 };

/// The eight bytes with which such a file begins, such as "Qub_v3.2".
std::string_view legacyVersionName(LegacyVersion version);

inline constexpr int legacyRooms = 3;
inline constexpr int legacyArticulations = 16;

enum class LegacyCodec : std::uint8_t { Raw, Flac };

/// One sample of a legacy set. What a layout does not store stays at its default.
struct LegacySample {
    std::string name;
    int dynamicPart = 0;  ///< dynamics group, from 1; stored or derived
    int articulation = 1; ///< 1..16 in a sound file
    int take = 0;         ///< round-robin position, from 1

    std::int32_t length = 0; ///< in interleaved values
    std::int32_t sampleRate = 0;
    int bits = 0;
    std::uint8_t stereo = 0;

    bool sampleFlag = false;
    bool excluded = false; ///< never played
    bool useLevelOverride = false;
    std::uint8_t hand = 0;

    std::uint8_t roomSlot = 0; ///< 0 for a direct sample, else its room channel
    std::array<bool, legacyRooms> roomUsed{};
    std::array<std::int32_t, legacyRooms> roomLookup{}; ///< the number of its recording on each room channel

    float headerImpulse = 0.0f; ///< the peak that the header states
    float levelOverride = 0.0f;
    float nativePeak = 0.0f; ///< measured on request, else `headerImpulse`

    std::uint64_t payloadOffset = 0;
    std::uint64_t payloadBytes = 0; ///< as stored
    LegacyCodec codec = LegacyCodec::Raw;
    std::uint32_t storedCrc = 0;

    int channels() const { return stereo != 0 ? 2 : 1; }
    std::uint64_t values() const { return static_cast<std::uint64_t>(std::max(length, 0)); }
    std::uint64_t frames() const { return values() / static_cast<unsigned>(channels()); }
    std::uint64_t frameBytes() const { return static_cast<std::uint64_t>(channels() * bits / 8); }
    std::uint64_t decodedBytes() const { return values() * static_cast<unsigned>(bits / 8); }

    SamplePlace place() const
    {
        const bool known = articulation >= 1 && articulation <= legacyArticulations;
        return {std::max(dynamicPart, 0), static_cast<std::uint8_t>(known ? articulation : 0)};
    }
};

/// A parsed legacy set, without its audio. Messages and links number the samples from 1.
struct LegacyQub {
    LegacyVersion version = LegacyVersion::V30;
    bool legacyProps = false; ///< a 4.0 file that holds a 3.0 or 3.1 set, whose groups must be derived
    std::string title;
    std::vector<LegacySample> samples;

    std::vector<float> dynamicLevels; ///< one for each dynamics group
    double groupingThresholdDb = 0.0; ///< 0 unless the groups were derived
    bool hasArticulations = false;
    std::array<std::string, legacyArticulations> articulationNames;
    engine::LayerTable selection;

    int roomCount = 0;
    std::array<std::string, legacyRooms> roomNames;
    std::array<float, legacyRooms> roomLevel{};
    std::array<bool, legacyRooms> directAt{}; ///< the unused slot that holds the direct channel's level

    std::uint64_t fileSize = 0; ///< the payload offsets hold only while the file keeps this size
    bool truncated = false;
    std::uint64_t trailingBytes = 0;
    std::vector<std::string> notes; ///< warnings, in the order in which they arose

    int sampleCount() const { return static_cast<int>(samples.size()); }
    int dynamicCount() const { return static_cast<int>(dynamicLevels.size()); }
    float directLevel() const { return directAt[1] ? roomLevel[1] : (directAt[2] ? roomLevel[2] : 1.0f); }

    /// In the form that the peak cache keeps.
    std::vector<float> nativePeaks() const;

    /// The sample's recording on each room channel, or 0. A link to no sample is dropped with a line in `warnings`.
    std::array<std::int32_t, legacyRooms> roomLinksOf(std::size_t index, std::vector<std::string>& warnings) const;
};

/// "sample 3" for index 2: how messages name a sample.
std::string sampleLabel(std::size_t index);

} // namespace bt6::fmt
