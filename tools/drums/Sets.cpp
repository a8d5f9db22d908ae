#include "drums/Sets.h"

#include "dsp/math/Levels.h"
#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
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

/// The force whose peak stands to the loudest band's as the bands' centres do.
float forceOfBand(int band, int bands)
{
    return 1.0f +
           20.0f * std::log10((static_cast<float>(band) - 0.5f) / (static_cast<float>(bands) - 0.5f)) / forceRangeDb;
}

/// Further channels are further takes.
lib::WavData record(Stroke stroke, const SetRecipe& recipe, std::size_t delayFrames = 0)
{
    stream::Channels channels;
    for (int channel = 0; channel < recipe.channels; ++channel, stroke.seed += 500) {
        auto& audio = channels.emplace_back(render(stroke, recipe.sampleRate));
        audio.insert(audio.begin(), delayFrames, 0.0f);
    }
    return lib::WavData::fromFloat(stream::interleave(channels), recipe.channels, recipe.sampleRate, recipe.bits);
}

void addTake(fmt::SetDraft& set, const SetRecipe& recipe, fmt::SmplEntry entry, Stroke stroke)
{
    const std::uint64_t uid = set.model.mtad.next_uid;
    stroke.seed = static_cast<std::uint32_t>(uid);
    const lib::WavData audio = record(stroke, recipe);
    fmt::SmplEntry direct = entry;
    direct.float13 = std::exp(dsp::logRms(audio.toFloat()));
    if (recipe.withRoom)
        direct.setRoomPartners({uid + 1, 0, 0});
    orThrow(set.addSample(direct, audio));
    if (!recipe.withRoom)
        return;

    *entry.name += " Room";
    entry.layer_id = roomLayer;
    entry.unsigned21 = uid;
    ++stroke.seed;
    orThrow(set.addSample(entry, record(stroke, recipe, static_cast<std::size_t>(recipe.sampleRate / 100))));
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
    for (auto [name, stroke] : recipe.articulations.empty() ? plain : recipe.articulations) {
        mtad.articulations.push_back({mtad.articulations.size() + 1, name});
        for (int band = 1; band <= recipe.bands; ++band) {
            stroke.force = forceOfBand(band, recipe.bands);
            for (int take = 1; take <= recipe.takes; ++take)
                addTake(set, recipe,
                        {.name = name + ' ' + std::to_string(band) + '-' + std::to_string(take),
                         .layer_id = directLayer,
                         .articulation_id = mtad.articulations.size(),
                         .dynamics_band = band,
                         .unsigned6 = take},
                        stroke);
        }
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
    instrument->path = set.model.mtad.name.value_or("");
    return instrument;
}

std::unique_ptr<Instrument> makeInstrument(const SetRecipe& recipe, int sessionRate)
{
    return makeInstrument(makeSet(recipe), sessionRate);
}

} // namespace bt6::drums
