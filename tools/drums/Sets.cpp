/*
 * Builds drum sample sets from synthesized strokes and writes them, or plain WAV audio, to disk.
 * makeSet gives each take a stroke with its own force and seed, collects the takes of one
 * articulation, levels them if asked, and only then renders them into the draft. writeSet stores a
 * draft, and makeInstrument passes one through a temporary file to the normal loader. Seeds follow
 * the uids that the draft hands out, so the order in which samples are added affects how they
 * sound. Failed results become exceptions in orThrow.
 */
#include "drums/Sets.h"

#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "import/AttackAnalysis.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <cmath>
#include <stdexcept>

namespace bt6::drums {
namespace {

constexpr std::uint64_t directLayer = 1, roomLayer = 2;

template <class Value>
Value orThrow(fmt::Result<Value> result)
{
    if (!result)
        throw std::runtime_error(result.error().message);
    return std::move(*result);
}

lib::DrumType typeOf(Drum drum)
{
    using enum lib::DrumType;
    // Indexed by the enumerator's value, so the entries must follow the order of `Drum`. Ride and
    // crash share Cymbal.
    return std::array{Kick, Snare, HiHat, Tom, Cymbal, Cymbal}[static_cast<std::size_t>(drum)];
}

fmt::SetDraft startSet(const std::string& name, int bands)
{
    fmt::SetDraft set;
    set.model.mtad.creator = "Brontal 6 drum synthesizer";
    set.model.mtad.name = name;
    set.model.mtad.layers.push_back({directLayer, "Direct", fmt::directSlot, 1.0});
    set.defineEvenBands(bands);
    return set;
}

/// A band's centre on the scale of 0 to 1 as a share of the loudest band's.
float bandCentreShare(int band, int bands)
{
    // With two bands the centres lie at 0.5 and 1.5, so the shares are 1/3 and 1.
    return (static_cast<float>(band) - 0.5f) / (static_cast<float>(bands) - 0.5f);
}

/// The force whose peak stands to the loudest band's as the bands' centres do.
float forceOfBand(int band, int bands)
{
    // This undoes peakOf. Band 1 of 2 has the share 1/3, about -9.5 dB, so its force is 1 - 9.5 /
    // forceRangeDb, which peakOf turns back into a peak of 0.9 / 3 = 0.3. A share below the range
    // gives a negative force, which peakOf clamps to 0.
    return 1.0f + 20.0f * std::log10(bandCentreShare(band, bands)) / forceRangeDb;
}

/// Further channels are further takes.
std::vector<float> renderChannels(Stroke stroke, const SetRecipe& recipe, std::size_t delayFrames = 0)
{
    stream::Channels channels;
    // Each channel's seed lies 500 further on, so a stereo stroke with seed 7 renders seeds 7 and
    // 507. A sound's length does not depend on its seed, which keeps the channels equally long.
    for (int channel = 0; channel < recipe.channels; ++channel, stroke.seed += 500) {
        auto& audio = channels.emplace_back(render(stroke, recipe.sampleRate));
        audio.insert(audio.begin(), delayFrames, 0.0f);
    }
    return stream::interleave(channels);
}

lib::WavData record(Stroke stroke, const SetRecipe& recipe, float gain, std::size_t delayFrames = 0)
{
    std::vector<float> audio = renderChannels(stroke, recipe, delayFrames);
    for (float& value : audio)
        value *= gain;
    return lib::WavData::fromFloat(audio, recipe.channels, recipe.sampleRate, recipe.bits);
}

/// One direct sample to come, with its stroke seeded as its uid.
struct Take {
    fmt::SmplEntry entry;
    Stroke stroke;
    int band = 1;
    float gain = 1.0f;
};

/// Scales the takes of one articulation so that each one's attack level stands to the loudest band's as the bands'
/// centres do, and the loudest peak stays the synthesizer's own.
void levelAttacks(std::span<Take> takes, const SetRecipe& recipe)
{
    std::vector<float> attacks, peaks;
    for (const Take& take : takes) {
        const std::vector<float> audio = renderChannels(take.stroke, recipe);
        const auto frames = audio.size() / static_cast<std::size_t>(recipe.channels);
        const lib::Analysis analysis = lib::measureAttack(audio, recipe.channels, recipe.sampleRate, {0, frames});
        if (!analysis.hasLevel)
            throw std::runtime_error("a take without an attack");
        attacks.push_back(static_cast<float>(dsp::dbToGain(analysis.level)));
        peaks.push_back(dsp::peakAbs(audio));
    }
    const auto share = [&](int band) { return bandCentreShare(band, recipe.bands); };
    // Finds the highest peak that would result if the loudest band's attack were 1. Say band 1 of
    // 2 has attack 0.1 and peak 0.3, and band 2 has 0.45 and 0.9: the results are 1.0 and 2.0. The
    // top attack is then 0.9 / 2.0 = 0.45 and the gains are 1.5 and 1.0, which put the attacks at
    // 0.15 and 0.45, one to three, with the highest peak at 0.9.
    float loudest = 0.0f;
    for (std::size_t i = 0; i < takes.size(); ++i)
        loudest = std::max(loudest, peaks[i] * share(takes[i].band) / attacks[i]);
    const float topAttack = peakOf(1.0f) / loudest;
    for (std::size_t i = 0; i < takes.size(); ++i)
        takes[i].gain = topAttack * share(takes[i].band) / attacks[i];
}

void addTake(fmt::SetDraft& set, const SetRecipe& recipe, const Take& take)
{
    // Read before addSample, so that it is the uid of the direct sample. The room sample must
    // follow at once to get uid + 1, because the two refer to each other by these numbers.
    const std::uint64_t uid = set.model.mtad.next_uid;
    const lib::WavData audio = record(take.stroke, recipe, take.gain);
    fmt::SmplEntry direct = take.entry;
    // Measured on the audio as stored, after the gain and the conversion to the recipe's bits.
    direct.float13 = std::exp(dsp::logRms(audio.toFloat()));
    if (recipe.withRoom)
        direct.setRoomPartners({uid + 1, 0, 0});
    orThrow(set.addSample(direct, audio, {.headMs = recipe.headMs}));
    if (!recipe.withRoom)
        return;

    // Copied from the take and not from `direct`, so the room sample carries neither room partners
    // nor the measured value.
    fmt::SmplEntry room = take.entry;
    *room.name += " Room";
    room.layer_id = roomLayer;
    room.unsigned21 = uid;
    Stroke stroke = take.stroke;
    // The next seed equals the room sample's own uid and gives a slightly different performance.
    // The delay of a hundredth of a second, 441 frames at 44100 Hz, lets the room answer after the
    // direct sound.
    ++stroke.seed;
    orThrow(set.addSample(room, record(stroke, recipe, take.gain, static_cast<std::size_t>(recipe.sampleRate / 100)),
                          {.headMs = recipe.headMs}));
}

} // namespace

std::vector<Articulation> hiHatArticulations()
{
    return {{"Closed", {.drum = Drum::HiHat}},
            {"Half Open", {.drum = Drum::HiHat, .openness = 0.5f}},
            {"Open", {.drum = Drum::HiHat, .openness = 1.0f}},
            {"Pedal", {.drum = Drum::HiHat, .pedal = true}}};
}

std::vector<Articulation> tomArticulations()
{
    return {{"High Tom", {.drum = Drum::Tom, .pitchHz = highTomHz}},
            {"Mid Tom", {.drum = Drum::Tom, .pitchHz = midTomHz}},
            {"Floor Tom", {.drum = Drum::Tom, .pitchHz = floorTomHz}}};
}

fmt::SetDraft makeSet(const SetRecipe& recipe)
{
    fmt::SetDraft set = startSet(recipe.name, recipe.bands);
    fmt::Mtad& mtad = set.model.mtad;
    mtad.drum_type = lib::drumTypeName(typeOf(recipe.drum));
    if (recipe.withRoom)
        mtad.layers.push_back({roomLayer, "Room A", 1, 0.5});

    const std::vector<Articulation> plain{{"Center", {.drum = recipe.drum}}};
    const std::uint64_t samplesPerTake = recipe.withRoom ? 2 : 1;
    for (auto [name, stroke] : recipe.articulations.empty() ? plain : recipe.articulations) {
        mtad.articulations.push_back({mtad.articulations.size() + 1, name});
        std::vector<Take> takes;
        for (int band = 1; band <= recipe.bands; ++band) {
            stroke.force = forceOfBand(band, recipe.bands);
            for (int take = 1; take <= recipe.takes; ++take) {
                // Nothing is added to the set until the articulation is complete, so next_uid
                // stands still here and the offset foretells each uid. With room samples and
                // next_uid at 1, the takes get seeds 1, 3 and 5, and the even numbers go to the
                // rooms.
                stroke.seed = static_cast<std::uint32_t>(mtad.next_uid + takes.size() * samplesPerTake);
                takes.push_back({.entry = {.name = name + ' ' + std::to_string(band) + '-' + std::to_string(take),
                                           .layer_id = directLayer,
                                           .articulation_id = mtad.articulations.size(),
                                           .dynamics_band = band,
                                           .unsigned6 = take},
                                 .stroke = stroke,
                                 .band = band});
            }
        }
        // Under Levelling::Peak each gain stays 1, since the force has already set the peak.
        if (recipe.levelling == Levelling::Attack)
            levelAttacks(takes, recipe);
        for (const Take& take : takes)
            addTake(set, recipe, take);
    }
    set.summarise();
    return set;
}

fmt::SetDraft makeSetOf(const std::vector<std::vector<float>>& signals, int sampleRate)
{
    fmt::SetDraft set = startSet("Signals", static_cast<int>(signals.size()));
    set.model.mtad.articulations.push_back({1, "Center"});
    for (const auto& signal : signals)
        orThrow(set.addSample(
            {.layer_id = directLayer, .articulation_id = 1, .dynamics_band = set.model.samples.size() + 1},
            lib::WavData::fromFloat(signal, 1, sampleRate)));
    set.summarise();
    return set;
}

std::string writeSet(const std::string& path, const fmt::SetDraft& set)
{
    orThrow(fmt::writeQub6(path, set.model, set.blobs));
    return path;
}

std::string writeSet(const std::string& path, const SetRecipe& recipe)
{
    return writeSet(path, makeSet(recipe));
}

std::string writeWav(const std::string& path, const lib::WavData& audio)
{
    using namespace fmt;
    constexpr std::uint16_t integerTag = 1, floatTag = 3;
    const auto frameBytes = static_cast<std::uint32_t>(audio.channels * audio.bitsPerSample / 8);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);

    Bytes file;
    // The four dots hold the place of the RIFF size, which is filled in once the length is known.
    putText(file, "RIFF....WAVEfmt ");
    putU32LE(file, 16);
    putU16LE(file, audio.bitsPerSample == 32 ? floatTag : integerTag);
    putU16LE(file, static_cast<std::uint16_t>(audio.channels));
    putU32LE(file, rate);
    putU32LE(file, rate * frameBytes);
    putU16LE(file, static_cast<std::uint16_t>(frameBytes));
    putU16LE(file, static_cast<std::uint16_t>(audio.bitsPerSample));
    putText(file, "data");
    putU32LE(file, static_cast<std::uint32_t>(audio.bytes.size()));
    putBytes(file, audio.bytes);
    // RIFF chunks are padded to an even length, but the data size written above leaves the padding
    // out. Three mono frames at 24 bits take 9 bytes: the file grows from 53 to 54 bytes, and the
    // RIFF size becomes 54 - 8 = 46.
    padTo(file, 2);
    writeLE<std::uint32_t>(&file[4], static_cast<std::uint32_t>(file.size() - 8));
    if (!fs::replaceContent(path, file))
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string writeWav(const std::string& path, std::span<const float> mono, int sampleRate, int bits)
{
    return writeWav(path, lib::WavData::fromFloat(mono, 1, sampleRate, bits));
}

std::unique_ptr<Instrument> loadInstrument(const std::string& path, int sessionRate)
{
    auto loaded = Instrument::fromQub6(orThrow(fmt::Qub6File::open(path)), path, sessionRate);
    if (!loaded.instrument)
        throw std::runtime_error(loaded.error);
    return std::move(loaded.instrument);
}

std::unique_ptr<Instrument> makeInstrument(const fmt::SetDraft& set, int sessionRate)
{
    const std::string path = writeSet(fs::makeTempFile("set"), set);
    auto instrument = loadInstrument(path, sessionRate);
    fs::removeFile(path);
    // A set that names no drum has its type guessed from the words of its path, and the scratch file's random
    // letters may spell one: the instrument is only the drum that the set names.
    instrument->path = set.model.mtad.name.value_or("");
    instrument->drumType = lib::parseDrumType(set.model.mtad.drum_type.value_or(""));
    return instrument;
}

std::unique_ptr<Instrument> makeInstrument(const SetRecipe& recipe, int sessionRate)
{
    return makeInstrument(makeSet(recipe), sessionRate);
}

} // namespace bt6::drums
