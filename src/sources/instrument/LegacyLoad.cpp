/*
 * Copies a legacy record into an instrument and decodes the heads from the file at the load's
 * path. The channels come first, then the per-sample lists and tables, then the audio; notes
 * gathered on the way leave with the result.
 */
#include "sources/instrument/LegacyLoad.h"

#include "sources/legacy/LegacyTailReader.h"
#include "sources/names/DrumTypeGuess.h"

namespace bt6::sources {

LegacyLoad::LegacyLoad(const fmt::LegacyQub& record, const std::string& path, int sampleRate)
    : InstrumentLoad(path, sampleRate, record.samples.size(), record.notes), legacy(record)
{}

Instrument::LoadResult LegacyLoad::run()
{
    // copySamples reads the articulation names that copyChannels sets, to work out the pedal mask,
    // so this order matters.
    copyChannels();
    copySamples();
    return conclude(loadAudio());
}

void LegacyLoad::copyChannels()
{
    instrument->drumType = lib::guessDrumTypeFromPath(instrument->path);
    instrument->directGain = legacy.directLevel();
    instrument->articulationNames = legacy.articulationNames;
    std::ranges::copy(legacy.roomLevel, instrument->roomGains.begin());
    std::ranges::copy(legacy.roomNames, instrument->roomNames.begin());
}

void LegacyLoad::copySamples()
{
    std::vector<std::int32_t> links;
    std::vector<NamedSample> names;
    for (std::size_t i = 0; i < legacy.samples.size(); ++i) {
        const fmt::LegacySample& sample = legacy.samples[i];
        instrument->places.push_back(sample.place());
        instrument->peaks.push_back(sample.nativePeak);
        instrument->roomChannelOf.push_back(sample.roomSlot);
        // The links of all samples form one flat list in sample order; the table turns invalid
        // unless it gets exactly three for each.
        std::ranges::copy(legacy.roomLinksOf(i, notes), std::back_inserter(links));
        names.push_back({sample.place().articulation, sample.name});
    }
    instrument->roomLinks = {instrument->sampleCount, std::move(links)};
    instrument->layers = legacy.selection;
    instrument->layers.pedalMask = pedalMaskOf(instrument->articulationNames, names);
}

InstrumentLoad::Step LegacyLoad::loadAudio()
{
    const auto reader = fmt::LegacyTailReader::open(instrument->path, legacy);
    if (!reader)
        return Refusal{LoadCode::SourceUnopened, reader.error().message};
    // The instrument must own the reader before buildHeads, which asks activeSource() for it.
    instrument->legacySource = *reader;

    const int nativeRate = legacy.samples.front().sampleRate;
    for (std::size_t i = 1; i < legacy.samples.size(); ++i)
        if (legacy.samples[i].sampleRate != nativeRate)
            return mixedRatesAt(i);
    // A sample of zero frames ends the decoding without a failed read, so the reader may have no
    // error to report; the message then suggests that cause.
    return buildHeads(nativeRate, stream::shortestHeadFrames, {}, [&] {
        const std::string error = (*reader)->lastError();
        return error.empty() ? " (a zero-length payload?)" : ": " + error;
    });
}

} // namespace bt6::sources
