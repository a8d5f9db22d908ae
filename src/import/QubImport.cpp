/*
 * Turns decoded audio into a sample set and writes it as a `.qub` file. `buildQubModel` checks the
 * items first, then a one-shot `Import` guesses roles, measures each item, defines layers,
 * articulations and bands, and adds the samples in item order. Its vectors share the item index,
 * and uids are that index plus one. `writeImportedQub` saves the result, while `freeQubStem` lets
 * a caller pick an unused name beforehand.
 */
#include "import/QubImport.h"

#include "core/log/Log.h"
#include "dsp/math/Decibels.h"
#include "format/Failure.h"
#include "format/Qub6Writer.h"
#include "format/audio/PackedPcm.h"
#include "import/AudioFileReader.h"
#include "import/DynamicsPlacement.h"
#include "import/SampleRoles.h"
#include "platform/Files.h"
#include "platform/PathText.h"

#include <map>
#include <set>

namespace bt6::lib {
namespace {

using namespace fmt;
using libimport::DynamicsRow;

constexpr int mostDynamicsGroups = 8;
// Layer ids: `describeSet` declares them and `addSample` refers to them, so both must use the same
// values.
constexpr std::uint64_t directLayer = 1, roomLayer = 2;

// One bad item fails the whole import. The byte count must match the format exactly: 100 stereo
// frames of 24 bits need 600 bytes, no more and no less.
Result<Unit> checkItems(std::span<const ImportItem> items)
{
    if (items.empty())
        return failure(ErrorCode::ModelInvalid, "import: no samples");
    for (const auto& [audio, name] : items) {
        const bool usable = isPackedPcm(audio.bitsPerSample) && (audio.channels == 1 || audio.channels == 2) &&
                            isImportableRate(audio.sampleRate) && audio.frames > 0 &&
                            audio.bytes.size() == packedBytes(audio.frames, audio.channels, audio.bitsPerSample);
        if (!usable)
            return failure(ErrorCode::ModelInvalid, "import: '", name,
                           "' is not mono or stereo audio at 8 kHz to 384 kHz");
    }
    return Unit{};
}

/// Item i becomes the sample with uid i + 1.
class Import {
public:
    // Sizing `regions` and `rows` from `items` relies on `items` being declared before them. The
    // names are guessed together, because a room recording is paired with another item.
    Import(std::span<const ImportItem> importItems, const ImportOptions& importOptions)
        : items(importItems), options(importOptions), regions(items.size()), rows(items.size())
    {
        std::vector<std::string> names;
        for (const ImportItem& item : items)
            names.push_back(item.name);
        roles = guessSampleRoles(names);
    }

    // Callable only on an rvalue, since it moves the finished set out and leaves the object spent.
    Result<SetDraft> run() &&
    {
        // Direct samples go first, because `measure` of a room recording reads the region already
        // found for its direct sample.
        for (const bool rooms : {false, true})
            for (std::size_t i = 0; i < items.size(); ++i)
                if (roles[i].isRoom == rooms)
                    measure(i);

        // Room recordings don't count towards the bands: 3 direct and 3 room samples with 4 groups
        // asked for give 3 bands.
        const auto hits = static_cast<int>(std::ranges::count(rows, false, &DynamicsRow::isRoom));
        const int bands = std::clamp(options.dynamicsGroups, 1, std::min(hits, mostDynamicsGroups));
        describeSet(bands);
        // Uses the same band count as `describeSet`, so that the placements agree with the bands
        // that the set declares. Placement i belongs to item i.
        const auto placements = libimport::placeDynamics(rows, evenBoundaries(bands));
        for (std::size_t i = 0; i < items.size(); ++i)
            BT6_TRY(addSample(i, placements[i].bandPosition + 1));
        set.summarise();
        return std::move(set);
    }

private:
    void measure(std::size_t index)
    {
        const WavData& audio = items[index].audio;
        const std::vector<float> values = audio.toFloat();
        // `region` refers to the stored element, so trimming here and the room adjustment below
        // both change what `addSample` later writes.
        trim::FrameRange& region = regions[index] = {0, audio.frames};
        if (options.autoTrim.enabled)
            region = trim::findAudibleRange(values, audio.channels, audio.sampleRate, options.autoTrim.thresholds);

        DynamicsRow& row = rows[index];
        row.uid = index + 1;
        row.articulation = roles[index].articulation;
        row.isRoom = roles[index].isRoom;
        if (row.isRoom && !roles[index].roomOf)
            log::write("import: '" + items[index].name + "' stays without a direct sample: " + roles[index].unpaired);
        if (const auto direct = roles[index].roomOf) {
            // Written into the direct sample's row, which was filled in the earlier pass; the link
            // is thus kept from both sides.
            rows[*direct].roomPartners[0] = row.uid;
            // Cut where the direct sample is cut, so that the room keeps its delay.
            const std::uint64_t directStart = regions[*direct].first * static_cast<unsigned>(audio.sampleRate) /
                                              static_cast<unsigned>(items[*direct].audio.sampleRate);
            // The earlier start wins. A direct cut at frame 4410 at 44.1 kHz becomes 4800 at 48
            // kHz; a room whose own cut is at 5280 then starts at 4800 and keeps 480 frames, or 10
            // ms, of delay.
            region.first = std::min(region.first, directStart);
        }
        // Comes last, so that a room is measured over its widened region.
        row.analysis = measureAttack(values, audio.channels, audio.sampleRate, region);
    }

    // Needs `rows` already measured, as the room layer is added only when some row is a room.
    void describeSet(int bands)
    {
        Mtad& mtad = set.model.mtad;
        mtad.creator = "Brontal 6 importer v1";
        mtad.name = options.name;
        if (options.drumType != DrumType::Unknown)
            mtad.drum_type = drumTypeName(options.drumType);

        mtad.layers.push_back({directLayer, "Direct", directSlot, 1.0, false});
        if (std::ranges::any_of(rows, &DynamicsRow::isRoom))
            mtad.layers.push_back({roomLayer, "Room A", 1, 0.0, false});
        // The ordered set drops duplicates and lists ids ascending, which puts Center, the lowest
        // id, first.
        std::set<int> articulations;
        for (const SampleRole& role : roles)
            articulations.insert(role.articulation);
        for (const int id : articulations)
            mtad.articulations.push_back({static_cast<std::uint64_t>(id), importedArticulationName(id), 0});
        set.defineEvenBands(bands);
    }

    Result<Unit> addSample(std::size_t index, int band)
    {
        const auto& [audio, name] = items[index];
        const DynamicsRow& row = rows[index];
        SmplEntry entry{.name = name,
                        .layer_id = row.isRoom ? roomLayer : directLayer,
                        .articulation_id = row.articulation,
                        .dynamics_band = band,
                        .float13 = dsp::dbToGain(row.analysis.wholeDb)};
        // The uid of the direct sample, which is its index plus one.
        if (const auto direct = roles[index].roomOf)
            entry.unsigned21 = *direct + 1;
        // Takes count from 1 within each articulation and band, in item order: three Center hits
        // in band 2 get 1, 2 and 3. Rooms use up no number.
        if (!row.isRoom)
            entry.unsigned6 = ++takes[{row.articulation, band}];
        if (row.roomPartners != RoomPartners{})
            entry.setRoomPartners(row.roomPartners);
        // Trimming only sets playback bounds; the audio is handed on whole. An untrimmed sample
        // gets no bounds.
        if (regions[index] != trim::FrameRange{0, audio.frames}) {
            entry.playback_start = regions[index].first;
            entry.playback_end = regions[index].end;
        }

        const SampleStorage storage =
            options.codedPayload ? SampleStorage{} : SampleStorage{Codec::RawPcm, std::nullopt};
        BT6_TRY(set.addSample(std::move(entry), audio, storage));
        // Works on the last sample of the model, so it must directly follow the successful add.
        writeAnalysisKey(set.model.samples.back(), row.analysis);
        return Unit{};
    }

    std::span<const ImportItem> items;
    // Both this reference and the span borrow from the caller, whose data must outlive the object.
    const ImportOptions& options;
    std::vector<SampleRole> roles;
    std::vector<trim::FrameRange> regions;
    std::vector<DynamicsRow> rows;
    std::map<std::pair<int, int>, int> takes;
    SetDraft set;
};

// Keeps the length: "a/b:c" becomes "a-b-c". Without it a slash in a stem would name another
// folder.
std::string withoutSeparators(std::string stem)
{
    std::ranges::replace_if(
        stem, [](char c) { return c == '/' || c == ':' || c == '\\'; }, '-');
    return stem;
}

std::string qubPath(const std::string& folder, const std::string& stem)
{
    return fs::joinPath(folder, stem + ".qub");
}

} // namespace

Result<SetDraft> buildQubModel(std::span<const ImportItem> items, const ImportOptions& options)
{
    BT6_TRY(checkItems(items));
    return Import(items, options).run();
}

Result<std::string> writeImportedQub(std::span<const ImportItem> items, const std::string& folder,
                                     const ImportOptions& options)
{
    BT6_TRY_VALUE(set, buildQubModel(items, options));
    // `fileStem` may not have come through `safeFileStem`, so separators are replaced again; for a
    // stem that did, this changes nothing. The length is not cut here.
    const std::string path = qubPath(folder, withoutSeparators(options.fileStem));
    BT6_TRY(writeQub6(path, set.model, set.blobs));
    return path;
}

std::string safeFileStem(std::string_view stem)
{
    // Leaves room within the 255 bytes of a name for a number or a key, the extension and a temporary suffix.
    constexpr std::size_t longestStem = 180;
    std::string safe(stem.empty() ? "Untitled" : stem.substr(0, longestStem));
    // The cut counts bytes and may split a character: if a two-byte letter starts at the 180th
    // byte, its first half is dropped and 179 bytes remain. A stem that was not cut is left alone.
    while (stem.size() > longestStem && !fs::isValidUtf8(safe))
        safe.pop_back();
    return withoutSeparators(safe);
}

std::string freeQubStem(const std::string& folder, std::string_view stem)
{
    const std::string base = safeFileStem(stem);
    std::string candidate = base;
    // With "Kick.qub" and "Kick 2.qub" present the result is "Kick 3". The number is added after
    // shortening, so it is never cut off.
    for (int number = 2; fs::stat(qubPath(folder, candidate)).exists; ++number)
        candidate = base + ' ' + std::to_string(number);
    return candidate;
}

} // namespace bt6::lib
