/*
 * Builds a whole legacy set in memory from a plain description. The constructor sizes the buffer
 * to the fixed header of the version in the magic, fills that header's tables and then appends the
 * samples' audio behind it. Both header writers pass their own table offsets to writeShape for the
 * fields they share. A test can overwrite single fields with put before save writes the buffer to
 * disk.
 */
#pragma once

#include "format/audio/FlacCodec.h"
#include "platform/FileReplace.h"
#include "sources/build/WavData.h"
#include "sources/legacy/LegacyPayload.h"

#include <cstring>

// Writes the legacy layouts, which the product only reads. The offsets are stated here a second time on purpose.

namespace bt6::test {

struct LegacySampleSpec {
    lib::WavData audio;
    int group = 1;        ///< version 3.2 and later
    int articulation = 1; ///< version 3.1 and later
    int roomSlot = 0;     ///< version 3.4 and later
    int roomPartner = 0;  ///< the number of its recording on room channel 1
    bool flac = false;    ///< version 4.0
};

struct LegacySetSpec {
    std::string magic = "Qub_v3.5";
    std::vector<LegacySampleSpec> samples;
    std::vector<float> groupLevels{0.5f};
    // Stored in versions 3.0, 3.1 and 4.0; the headers of 3.2 to 3.5 are written without it.
    double thresholdDb = 1.0;
    bool legacyProps = false;
};

class LegacyFile {
public:
    // The digits at 5 and 7 give the version: "Qub_v3.5" becomes 3 * 10 + 5 = 35. It has to be 30
    // to 35 or 40, since other values fall outside the table of sizes.
    explicit LegacyFile(const LegacySetSpec& set) : version((set.magic[5] - '0') * 10 + set.magic[7] - '0')
    {
        const std::size_t sizes[]{2893, 5184, 36579, 36579, 39379, 42844};
        bytes.resize(version == 40 ? 47729 : sizes[version - 30]);
        text(0, set.magic);
        version < 32 ? writeOldHeader(set) : writeNewHeader(set);
        for (std::size_t i = 0; i < set.samples.size(); ++i)
            writePayload(set.samples[i], i);
    }

    // The index counts elements of T, so entry 2 of a 32-bit table at 29666 lands at 29674.
    // Nothing grows the buffer here: the field must lie within its present size.
    template <class T>
    LegacyFile& put(std::size_t offset, std::size_t index, auto value)
    {
        fmt::writeLE<T>(&bytes[offset + index * sizeof(T)], static_cast<T>(value));
        return *this;
    }

    std::string save(const std::string& path) const
    {
        const auto file = fs::openForWrite(path);
        fs::writeAll(file.get(), bytes, path);
        return path;
    }

    fmt::Bytes bytes;

private:
    void text(std::size_t offset, const std::string& value) { std::memcpy(&bytes[offset], value.data(), value.size()); }
    // One length byte, then the characters. In a 31-byte name slot that leaves room for 30.
    void counted(std::size_t offset, const std::string& value)
    {
        text(offset, static_cast<char>(value.size()) + value);
    }

    void writeOldHeader(const LegacySetSpec& set)
    {
        // Version 3.1 has these tables 102 bytes further on. The articulation offset 2240 below
        // belongs to 3.1 alone and already counts from the start of the file.
        const std::size_t shift = version == 31 ? 102 : 0;
        counted(8 + shift, "Title");
        put<std::int8_t>(264 + shift, 0, set.samples.size()).put<double>(2786 + shift, 0, set.thresholdDb);
        for (std::size_t i = 0; i < set.samples.size(); ++i) {
            writeShape(set.samples[i].audio, i, {265 + shift, 1754 + shift, 2186 + shift, 2234 + shift, 2590 + shift});
            if (version == 31)
                put<std::int8_t>(2240, i, set.samples[i].articulation);
        }
    }

    void writeNewHeader(const LegacySetSpec& set)
    {
        counted(110, "Title");
        put<std::int16_t>(366, 0, set.samples.size()).put<std::int16_t>(368, 0, set.groupLevels.size());
        for (std::size_t i = 0; i < set.groupLevels.size(); ++i)
            put<float>(370, i, set.groupLevels[i]);
        text(13810 + 31, "Foot");
        for (std::size_t i = 0; i < set.samples.size(); ++i) {
            const LegacySampleSpec& sample = set.samples[i];
            writeShape(sample.audio, i, {14306, 26210, 33506, 33890, 29666});
            put<std::int8_t>(28514, i, sample.articulation).put<std::int16_t>(28898, i, sample.group);
            // The header of 3.2 and 3.3 ends at 36579, just where the room tables begin, so
            // writing them would run past the buffer.
            if (version < 34)
                continue;
            put<std::uint8_t>(36579, i, sample.roomSlot).put<std::uint8_t>(36964, 3 * i, sample.roomPartner != 0);
            // The partner number takes one byte in 3.4 and four from 3.5 on, which also moves the
            // fields behind the table. For i = 2 it lands at 38122 or 38140.
            version == 34 ? put<std::int8_t>(38116, 3 * i, sample.roomPartner)
                          : put<std::int32_t>(38116, 3 * i, sample.roomPartner);
            text(version == 34 ? 39271 : 42736, "Hall");
            put<float>(version == 34 ? 39367 : 42832, 0, 0.25f);
        }
        if (version == 40) {
            text(42844, "QUB4EXT");
            // 42844 + 4885 = 47729, the full size of the 4.0 header.
            put<std::uint32_t>(42852, 0, 4885)
                .put<std::uint8_t>(42856, 0, set.legacyProps)
                .put<double>(44777, 0, set.thresholdDb);
        }
    }

    struct ShapeTables {
        std::size_t name, length, stereo, bits, rate;
    };

    void writeShape(const lib::WavData& audio, std::size_t index, const ShapeTables& at)
    {
        counted(at.name + 31 * index, "Hit " + std::to_string(index + 1));
        // Counts samples over all channels: 1000 stereo frames are stored as 2000.
        put<std::uint32_t>(at.length, index, audio.frames * static_cast<unsigned>(audio.channels));
        put<std::uint8_t>(at.stereo, index, audio.channels - 1).put<std::uint8_t>(at.bits, index, audio.bitsPerSample);
        put<std::uint32_t>(at.rate, index, audio.sampleRate);
    }

    void writePayload(const LegacySampleSpec& sample, std::size_t index)
    {
        const lib::WavData& audio = sample.audio;
        const bool flac = sample.flac && version == 40;
        const fmt::Bytes stored = flac ? *fmt::encodeFlacPayload(audio.bytes, audio.bitsPerSample, audio.channels,
                                                                 static_cast<unsigned>(audio.sampleRate), audio.frames)
                                       : audio.bytes;
        if (version == 40) {
            // Size and checksum describe the bytes as stored, so after FLAC encoding where that is
            // used.
            put<std::uint8_t>(42857, index, flac).put<std::uint32_t>(43241, index, stored.size());
            put<std::uint32_t>(45937, index, fmt::crc32Ieee(stored));
        }
        // No payload offset is written to the header, so the payloads have to follow in the order
        // of the samples.
        fmt::putBytes(bytes, stored);
    }

    int version;
};

} // namespace bt6::test
