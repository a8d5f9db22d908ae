/*
 * Checks the tables of a version-6 set, copies them into an instrument and then attaches the
 * audio, from the file or from memory. Both entry points run readTables first, so a bad table is
 * refused before any sample is read. The uid numbering made there gives each sample its number
 * from 1, which the layers and room links use. loadAudio then settles the playback regions, the
 * missing peaks and the head lengths. The model is held by reference and must outlive the load.
 */
#include "sources/instrument/Qub6Load.h"

#include "dsp/math/Levels.h"
#include "format/Qub6SampleSource.h"
#include "sources/build/SetDraft.h"
#include "sources/instrument/RoomChannel.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/readers/ResidentAudioSource.h"

namespace bt6::sources {
namespace {

using std::to_string;

/// `value` if it lies in 1..highest, else 0.
int numberWithin(std::optional<std::uint64_t> value, int highest)
{
    // The comparison is made on the full 64-bit value. Casting first would let 4294967297 pass as
    // 1.
    return std::cmp_less_equal(value.value_or(0), highest) ? static_cast<int>(value.value_or(0)) : 0;
}

} // namespace

Qub6Load::Qub6Load(const fmt::Qub6Model& setModel, std::vector<std::string> warnings, const std::string& path,
                   int sampleRate)
    : InstrumentLoad(path, sampleRate, setModel.samples.size(), std::move(warnings)), model(setModel)
{}

Instrument::LoadResult Qub6Load::streamFromFile(const fmt::Qub6ReaderPolicy& policy)
{
    if (Step refusal = readTables())
        return conclude(refusal);
    auto opened = fmt::Qub6SampleSource::open(instrument->path, policy);
    if (!opened)
        return conclude(Refusal{LoadCode::SourceUnopened, opened.error().message});
    // The source goes into the instrument before loadAudio, since findRegions and buildHeads both
    // reach it through activeSource().
    const auto& source = instrument->streamSource = std::move(*opened);
    return conclude(loadAudio(*source, source->size(), [&](auto sample) { return source->headFrames(sample); }));
}

Instrument::LoadResult Qub6Load::playFromMemory(const std::shared_ptr<fmt::ResidentAudioSource>& source)
{
    const stream::Retained retained(source.get());
    if (Step refusal = readTables())
        return conclude(refusal);
    instrument->residentSource = source;
    return conclude(loadAudio(*source, source->sampleCount(), [&](auto sample) { return source->numFrames(sample); }));
}

InstrumentLoad::Step Qub6Load::readTables()
{
    // A refusal at this step drops the reader's warnings; later refusals keep them.
    if (Step refusal = numberSamples()) {
        notes.clear();
        return refusal;
    }
    std::vector<float> impulses;
    if (Step refusal = readImpulses(impulses))
        return refusal;
    readDrumType();
    readChannels();
    readArticulationNames();
    placeSamples(impulses);
    linkRooms();
    return {};
}

InstrumentLoad::Step Qub6Load::numberSamples()
{
    if (model.samples.empty())
        return Refusal{LoadCode::NoSamples, "qub 6 file has no samples"};
    // The size is taken before the insertion, so numbers follow the model's order: the first uid
    // gets 1, the second 2. A uid that is already there inserts nothing and is refused.
    for (const fmt::SmplEntry& entry : model.samples)
        if (!numberOfUid.emplace(entry.uid, static_cast<int>(numberOfUid.size()) + 1).second)
            return Refusal{LoadCode::DuplicateUid, "duplicate sample uid " + to_string(entry.uid)};
    return {};
}

InstrumentLoad::Step Qub6Load::readImpulses(std::vector<float>& impulses) const
{
    const std::size_t bandCount = model.mtad.dynamics.size();
    if (bandCount == 0)
        return Refusal{LoadCode::NoBands, "qub 6 file carries no dynamics bands"};
    impulses.resize(bandCount);
    std::vector<bool> seen(bandCount);
    for (const fmt::DynamicsEntry& entry : model.mtad.dynamics) {
        // There are as many entries as bands, so if each number is in range and none repeats, none
        // is missing. With three entries numbered 1, 3, 3 the second 3 is refused. The zero test
        // must come first, because the index subtracts 1.
        if (entry.band == 0 || entry.band > bandCount || seen[entry.band - 1])
            return Refusal{LoadCode::BandsNotNumbered, "dynamics bands are not 1.." + to_string(bandCount) + " (band " +
                                                           to_string(entry.band) + ")"};
        const auto impulse = entry.groupImpulse();
        if (!impulse)
            return Refusal{LoadCode::BandWithoutImpulse,
                           "dynamics band " + to_string(entry.band) +
                               " carries no group_impulse (dynamics key 5 — the Qub6Import contract)"};
        seen[entry.band - 1] = true;
        impulses[entry.band - 1] = static_cast<float>(*impulse);
    }
    return {};
}

void Qub6Load::readDrumType()
{
    // The type written in the set wins; the path is consulted only when that text is absent or not
    // recognised.
    instrument->drumType = lib::parseDrumType(model.mtad.drum_type.value_or(""));
    if (instrument->drumType == lib::DrumType::Unknown)
        instrument->drumType = lib::guessDrumTypeFromPath(instrument->path);
}

void Qub6Load::readChannels()
{
    for (const fmt::LayerEntry& layer : model.mtad.layers) {
        if (layer.slot == fmt::directSlot) {
            // A missing level means full gain for the direct channel but silence for a room.
            // Layers on any other slot are skipped.
            instrument->directGain = static_cast<float>(layer.level.value_or(1.0));
        } else if (const int room = numberWithin(layer.slot, engine::RoomLinkTable::roomChannels); room != 0) {
            instrument->roomGains[static_cast<std::size_t>(room - 1)] = static_cast<float>(layer.level.value_or(0.0));
            instrument->roomNames[static_cast<std::size_t>(room - 1)] = layer.name.value_or("");
        }
    }
}

void Qub6Load::readArticulationNames()
{
    for (const fmt::ArticulationEntry& articulation : model.mtad.articulations)
        if (const int number = numberWithin(articulation.id, engine::maxArticulations); number != 0)
            instrument->articulationNames[static_cast<std::size_t>(number - 1)] = articulation.name.value_or("");
}

/// Room samples enter no cell: they are reached through the links of the direct ones.
void Qub6Load::placeSamples(const std::vector<float>& impulses)
{
    // The lists get one entry for every sample, muted and room samples included, so that their
    // index stays the sample's position in the model. A band or articulation out of range is
    // stored as 0.
    const auto bandCount = static_cast<int>(impulses.size());
    std::vector<engine::LayerTable::Record> records;
    std::map<std::pair<int, int>, int> cellSizes;
    std::vector<NamedSample> names;
    for (const fmt::SmplEntry& entry : model.samples) {
        const int band = numberWithin(entry.dynamics_band, bandCount);
        const int articulation = numberWithin(entry.articulation_id, engine::maxArticulations);
        const int room = roomChannelOf(model, entry);
        instrument->places.push_back({band, static_cast<std::uint8_t>(articulation)});
        instrument->peaks.push_back(static_cast<float>(entry.peak.value_or(0.0)));
        instrument->roomChannelOf.push_back(static_cast<std::uint8_t>(room));
        names.push_back({articulation, entry.name ? std::string_view(*entry.name) : std::string_view()});
        // The cell size starts at 0 and is raised before use, so samples in one cell count from 1.
        // If the second of three direct samples for band 2, articulation 1 is muted, the others
        // get 1 and 2, without a gap.
        if (band != 0 && articulation != 0 && room == 0 && !entry.muted.value_or(false))
            records.push_back({band, ++cellSizes[{band, articulation}], articulation, numberOfUid.at(entry.uid)});
    }
    instrument->layers = {bandCount, impulses, records};
    instrument->layers.pedalMask = pedalMaskOf(instrument->articulationNames, names);
}

void Qub6Load::linkRooms()
{
    std::vector<std::int32_t> links;
    for (const fmt::SmplEntry& entry : model.samples) {
        int room = 0;
        // Each partner adds one link, 0 included, because the position in the list tells the room.
        // A sample without partners adds a default set of them.
        for (const std::uint64_t uid : entry.roomPartners().value_or(fmt::RoomPartners{})) {
            ++room;
            // Uid 0 means no partner and is never looked up, even if a sample carries it. An
            // unknown uid also becomes 0, but leaves a note instead of refusing the set.
            const auto partner = uid == 0 ? numberOfUid.end() : numberOfUid.find(uid);
            links.push_back(partner == numberOfUid.end() ? 0 : partner->second);
            if (uid != 0 && links.back() == 0)
                notes.push_back("sample " + to_string(numberOfUid.at(entry.uid)) + " room " + to_string(room) +
                                " link uid " + to_string(uid) + " unknown: dropped");
        }
    }
    instrument->roomLinks = {instrument->sampleCount, std::move(links)};
}

template <class Source>
InstrumentLoad::Step Qub6Load::loadAudio(Source& source, std::size_t sourceCount,
                                         const std::function<std::uint64_t(std::uint32_t)>& decodedFrames)
{
    // The model and the source are read with the same index from here on, so their counts must
    // agree first.
    if (sourceCount != model.samples.size())
        return Refusal{LoadCode::SampleCountMismatch, "qub 6 reader indexed " + to_string(sourceCount) +
                                                          " samples; SMPL declares " + to_string(model.samples.size())};
    // The heads are converted with a single ratio, so one native rate has to hold for the whole
    // set.
    const std::uint32_t nativeRate = source.sampleRate(0);
    for (std::uint32_t sample = 1; sample < sourceCount; ++sample)
        if (source.sampleRate(sample) != nativeRate)
            return mixedRatesAt(sample);

    std::vector<Region> regions;
    if (Step refusal = findRegions(source, regions))
        return refusal;
    std::vector<std::uint64_t> headLengths;
    for (std::uint32_t sample = 0; sample < sourceCount; ++sample) {
        // Head lengths count from the region's start, as the region reader does. With 5000 frames
        // decoded and a region of 1000 to 4000, the head takes 3000; with 600 decoded it asks for
        // 0 and the common minimum decides. The clamp needs begin <= end, which findRegions has
        // ensured.
        const auto [begin, end] = regions[sample];
        headLengths.push_back(std::clamp(decodedFrames(sample), begin, end) - begin);
    }

    const auto& params = model.mtad.import_params;
    // Milliseconds become native frames: 200 ms at 48000 Hz are 9600. A short setting cannot go
    // below shortestHeadFrames.
    const std::uint64_t headMs = params && params->param ? *params->param : fmt::standardHeadMs;
    return buildHeads(static_cast<int>(nativeRate), std::max(stream::shortestHeadFrames, headMs * nativeRate / 1000),
                      headLengths, [&] { return ": " + source.lastError().message; });
}

InstrumentLoad::Step Qub6Load::findRegions(stream::TailReader& source, std::vector<Region>& regions)
{
    bool allWhole = true;
    for (std::uint32_t sample = 0; sample < model.samples.size(); ++sample) {
        const fmt::SmplEntry& entry = model.samples[sample];
        const std::uint64_t frames = source.numFrames(sample);
        // A missing bound falls back to the sample's own edge: a start of 100 without an end plays
        // 100 to 1000 in a sample of 1000 frames. Only explicit bounds are checked, so an empty
        // sample without them passes here and stops the heads later.
        const Region region{entry.playback_start.value_or(0), entry.playback_end.value_or(frames)};
        if ((entry.playback_start || entry.playback_end) && !(region.begin < region.end && region.end <= frames))
            return Refusal{LoadCode::BoundsInvalid, "invalid sample playback bounds"};
        const bool whole = region.begin == 0 && region.end == frames;
        // A stored peak stands only for a sample that plays whole; a part may be quieter, so its
        // peak is measured.
        if (!(whole && entry.peak) && !measurePeak(source, sample, region))
            return Refusal{LoadCode::RegionUnreadable, "cannot read sample playback region"};
        allWhole &= whole;
        regions.push_back(region);
    }
    // activeSource() is evaluated before the assignment, so the region reader wraps the plain
    // source and not itself. From then on, frame 0 of a sample is the start of its region.
    if (!allWhole)
        instrument->regionSource = std::make_shared<stream::SampleRegionReader>(instrument->activeSource(), regions);
    return {};
}

bool Qub6Load::measurePeak(stream::TailReader& source, std::uint32_t sample, Region region)
{
    // The entry that placeSamples stored is cleared first; otherwise the peak of the whole sample
    // could survive the maximum.
    float& peak = instrument->peaks[sample] = 0.0f;
    return stream::forEachBlock(source, sample, region.begin, region.end, [&](auto, const stream::Channels& block) {
        for (const auto& channel : block)
            peak = std::max(peak, dsp::peakAbs(channel));
    });
}

} // namespace bt6::sources
