/*
 * Converts a set of an old layout into the current model, adding its samples as FLAC. A record
 * parsed earlier supplies names, levels and groups, while the audio is read from the file again.
 * The conversion first compares the file's size with the record, then hashes the file and keeps
 * its header, describes the set, and decodes and adds the samples one at a time. An error drops
 * the whole result, whereas oddities that can be absorbed become notes.
 */
#include "sources/legacy/LegacyImporter.h"

#include "format/Failure.h"
#include "platform/PathText.h"
#include "sources/build/PeakEnvelope.h"
#include "sources/legacy/LegacyReader.h"

#include <cmath>
#include <set>

namespace bt6::fmt {
namespace {

using std::to_string;

std::optional<std::string> unlessEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

std::vector<LayerEntry> layersOf(const LegacyQub& legacy)
{
    std::vector<LayerEntry> layers{{.id = 1, .name = "DIRECT", .slot = directSlot, .level = legacy.directLevel()}};
    // The direct layer has id 1, so the room at index 0 gets id 2 and slot 1. `describeSample`
    // relies on this when it takes slot + 1 as the layer id.
    for (std::size_t room = 0; room < legacyRooms; ++room)
        layers.push_back({room + 2, unlessEmpty(legacy.roomNames[room]), room + 1, legacy.roomLevel[room]});
    return layers;
}

std::vector<ArticulationEntry> articulationsOf(const LegacyQub& legacy)
{
    std::vector<ArticulationEntry> articulations;
    for (int id = 1; id <= legacyArticulations; ++id) {
        const auto name = unlessEmpty(legacy.articulationNames[static_cast<std::size_t>(id - 1)]);
        // An articulation is listed if it has a name or if a sample uses it, so a nameless one in
        // use is not lost.
        if (name || std::ranges::count(legacy.samples, id, &LegacySample::articulation) > 0)
            articulations.push_back({static_cast<std::uint64_t>(id), name});
    }
    return articulations;
}

/// Each band reaches halfway to the next level on either side.
std::vector<DynamicsEntry> bandsOf(const LegacyQub& legacy)
{
    // The infinities give every finite level a neighbour on both sides, so neither lookup below
    // can miss. Levels 0.2 and 0.6 give one band from minus infinity to 0.4 and one from 0.4 to
    // infinity. Equal levels merge in the set and get the same bounds.
    std::set<double> levels{-HUGE_VAL, HUGE_VAL};
    for (const float level : legacy.dynamicLevels)
        if (std::isfinite(level))
            levels.insert(level);

    std::vector<DynamicsEntry> bands;
    for (const double level : legacy.dynamicLevels) {
        // Bands keep the order of the group levels, not that of loudness, because samples refer to
        // them by group number. A level that is not finite still gets its band, without bounds, so
        // that later numbers do not shift.
        DynamicsEntry band{.band = bands.size() + 1};
        if (std::isfinite(level)) {
            band.lower = (level + *std::prev(levels.find(level))) / 2.0;
            band.upper = (level + *levels.upper_bound(level)) / 2.0;
        }
        band.setGroupImpulse(level);
        bands.push_back(std::move(band));
    }
    return bands;
}

// One conversion, to be run once: `run` moves the result out. It holds references to the record,
// path and options, which must outlive it. `path` must stay declared before `file`, which is
// opened from it.
class Conversion {
public:
    Conversion(const LegacyQub& record, const std::string& filePath, const LegacyImportOptions& importOptions)
        : legacy(record), path(filePath), options(importOptions), file(fs::openReadDescriptor(path))
    {}

    Result<LegacyImport> run() &&
    {
        BT6_TRY(checkFile());
        BT6_TRY(recordOrigin());
        describeSet();
        noteOddLengths();
        BT6_TRY(addSamples(makeEntries()));
        return std::move(result);
    }

private:
    Error readFailure() const { return failure(ErrorCode::ReadIo, "I/O error reading '", path, "'"); }

    Result<Unit> checkFile() const
    {
        if (!file)
            return failure(ErrorCode::ReadIo, "cannot open '", path, "'");
        // The payload offsets come from the earlier parse, and a file of another size would no
        // longer match them.
        if (const auto size = file.size(); std::cmp_not_equal(size, legacy.fileSize))
            return failure(ErrorCode::ReadIo, "'", path, "' changed size since it was parsed (", size, " vs ",
                           legacy.fileSize, ")");
        return Unit{};
    }

    Result<Digest128> hashFile() const
    {
        Blake2b128Stream hash;
        Bytes buffer(1 << 20);
        // Reads blocks of 1 MiB, the last one cut to what remains, so a file of any size is hashed
        // with one small buffer.
        for (std::uint64_t at = 0; at < legacy.fileSize; at += buffer.size()) {
            const auto block = std::span(buffer).first(std::min(buffer.size(), legacy.fileSize - at));
            if (!file.preadAll(block, at))
                return readFailure();
            hash.update(block);
        }
        return hash.finish();
    }

    Result<Unit> recordOrigin()
    {
        BT6_TRY_VALUE(hash, hashFile());
        // The first payload starts where the header ends, so its offset is the header's size. This
        // needs at least one sample.
        Bytes header(legacy.samples.front().payloadOffset);
        if (!file.preadAll(header, 0))
            return readFailure();
        Bytes tag;
        putText(tag, legacyVersionName(legacy.version));
        result.model.mtad.legacy = MtadLegacy{tag, hash};
        // Notes from parsing are stored with the origin; those made during conversion go to the
        // result's own list.
        result.model.legacy_origin = Lgcy{tag, std::move(header), hash, legacy.notes};
        return Unit{};
    }

    void describeSet()
    {
        Mtad& mtad = result.model.mtad;
        mtad.creator = "Brontal 6 LegacyImporter M7a";
        mtad.name = fs::fileStem(path);
        mtad.aux_text_6 = unlessEmpty(legacy.title);
        mtad.layers = layersOf(legacy);
        mtad.articulations = articulationsOf(legacy);
        mtad.dynamics = bandsOf(legacy);
        mtad.import_params = ImportParams{options.headMs};
    }

    void noteOddLengths()
    {
        // The length counts values over all channels: 9 in a stereo sample make 4 frames and leave
        // one value over.
        for (std::size_t i = 0; i < legacy.samples.size(); ++i)
            if (const LegacySample& sample = legacy.samples[i]; sample.length % sample.channels() != 0)
                result.notes.push_back(sampleLabel(i) + ": odd interleaved length " + to_string(sample.length) +
                                       " for " + to_string(sample.channels()) +
                                       " channels — trailing value dropped (no loader ever played it)");
    }

    /// Sample n gets uid n, so the legacy links serve as uids.
    std::vector<SmplEntry> makeEntries()
    {
        std::vector<SmplEntry> entries(legacy.samples.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            RoomPartners partners{};
            std::ranges::copy(legacy.roomLinksOf(i, result.notes), partners.begin());
            if (partners != RoomPartners{})
                entries[i].setRoomPartners(partners);
            // Uids count from 1, hence the subtraction. The first sample that names a partner is
            // recorded there: if samples 1 and 2 both name 5, entry 5 keeps 1.
            for (const std::uint64_t partner : partners)
                if (partner != 0 && !entries[partner - 1].unsigned21)
                    entries[partner - 1].unsigned21 = i + 1;
        }
        for (std::size_t i = 0; i < entries.size(); ++i)
            describeSample(i, entries[i]);
        return entries;
    }

    void describeSample(std::size_t index, SmplEntry& entry)
    {
        const LegacySample& sample = legacy.samples[index];
        if (sample.articulation < 0)
            result.notes.push_back(sampleLabel(index) + ": articulation " + to_string(sample.articulation) +
                                   " negative — stored as 0 (raw byte survives in LGCY)");
        if (sample.dynamicPart < 0)
            result.notes.push_back(sampleLabel(index) + ": dynamic_part " + to_string(sample.dynamicPart) +
                                   " negative — stored as 0");
        entry.name = unlessEmpty(sample.name);
        entry.layer_id = sample.roomSlot + 1;
        // The model takes no negative numbers here, so they become 0, after the notes above have
        // recorded them.
        entry.articulation_id = std::max(sample.articulation, 0);
        entry.dynamics_band = std::max(sample.dynamicPart, 0);
        entry.unsigned6 = sample.take;
        entry.peak = sample.nativePeak;
        entry.unsigned23 = index + 1;
        if (sample.excluded)
            entry.muted = true;
        if (sample.sampleFlag)
            entry.soloed = true;
    }

    Result<lib::WavData> decode(std::size_t index) const
    {
        const LegacySample& sample = legacy.samples[index];
        auto pcm = readLegacyPcm(file, legacy, index, &legacyBlobDecoder());
        if (!pcm) {
            const auto& [code, message] = pcm.error();
            if (code == ErrorCode::ReadIo)
                return sample.codec == LegacyCodec::Raw
                           ? readFailure()
                           : failure(code, sampleLabel(index), ": v4 payload spans past EOF");
            return code == ErrorCode::FlacError ? pcm.error() : failure(code, sampleLabel(index), ": ", message);
        }
        // The checksum is compared with the payload as it was read, so this must come before the
        // cut to whole frames below.
        if (legacy.version == LegacyVersion::V40 && sample.codec == LegacyCodec::Raw)
            if (const std::string mismatch = crcMismatchText(*pcm, sample.storedCrc); !mismatch.empty())
                return failure(ErrorCode::ChunkCrcMismatch, sampleLabel(index), ": v4 codec-0 payload ", mismatch);
        pcm->resize(sample.frames() * sample.frameBytes());
        return lib::WavData{sample.bits, sample.channels(), sample.sampleRate, sample.frames(), std::move(*pcm)};
    }

    Result<Unit> addSamples(std::vector<SmplEntry> entries)
    {
        // The thumbnail needs the total length before the first sample, to know how many frames
        // each of its points covers.
        std::uint64_t totalFrames = 0;
        for (const LegacySample& sample : legacy.samples)
            totalFrames += sample.frames();
        sources::PeakEnvelope thumbnail(thumbnailBytes / bytesPerPeakPoint, totalFrames);

        for (std::size_t i = 0; i < entries.size(); ++i) {
            BT6_TRY_VALUE(audio, decode(i));
            // The entry is moved away here and must not be used again in this loop.
            const auto added =
                result.addSample(std::move(entries[i]), audio, {Codec::Flac, options.headMs, options.withPayloads});
            if (!added)
                return failure(added.error().code, sampleLabel(i), ": ", added.error().message);
            thumbnail.add(audio.toFloat(), audio.channels);
        }

        Qub6Model& model = result.model;
        // The totals and the flag are taken from the finished entries, so they have to follow the
        // loop.
        model.summ.tally(model.samples);
        model.summ.thumbnail = thumbnail.row();
        model.mtad.aux_flag =
            std::ranges::any_of(model.samples, [](const auto& entry) { return entry.audt_uid.has_value(); });
        return Unit{};
    }

    const LegacyQub& legacy;
    const std::string& path;
    const LegacyImportOptions& options;
    const fs::ReadDescriptor file;
    LegacyImport result;
};

} // namespace

Result<LegacyImport> importLegacyQub(const std::string& path, const LegacyImportOptions& options)
{
    // Peaks are measured during this read because the conversion copies them into the entries.
    const LegacyReadResult read = readLegacyQub(path, {.measurePeaks = true, .blobDecoder = &legacyBlobDecoder()});
    if (!read.qub)
        return failure(ErrorCode::ModelInvalid, "legacy read refused: ", read.error);
    return convertLegacyQub(*read.qub, path, options);
}

Result<LegacyImport> convertLegacyQub(const LegacyQub& legacy, const std::string& path,
                                      const LegacyImportOptions& options)
{
    // Recording the origin uses the first sample, which must therefore exist.
    if (legacy.samples.empty())
        return failure(ErrorCode::ModelInvalid, "legacy qub has no samples (importer requires >= 1)");
    return Conversion(legacy, path, options).run();
}

} // namespace bt6::fmt
