// Writes the sounds that ship with the product into the folder given as the only argument.

#include "drums/Sets.h"
#include "drums/Track.h"
#include "starter/Impulses.h"

#include <filesystem>
#include <iostream>

namespace bt6::starter {
namespace {

using drums::Drum;
using Path = std::filesystem::path;

// Rate of the drum sets and demo tracks. The reverbs and morph bodies keep impulseRate, 48000, so
// the two must not be swapped.
constexpr int soundRate = 44100;

// Makes missing parent folders too, so callers may pass nested paths; a folder that already exists
// is no error. `name` must bring its own extension.
std::string inFolder(const Path& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    return folder / name;
}

void writeReverbs(const Path& folder)
{
    // Left and right come from different seeds, so both are kept, interleaved as two channels.
    for (const auto& [name, response] : makeReverbs())
        drums::writeWav(inFolder(folder, name + ".wav"),
                        lib::WavData::fromFloat(stream::interleave({response.left, response.right}), 2, impulseRate));
}

void writeMorphs(const Path& folder)
{
    // Failure arrives as a result here, and becomes an exception so that main's single handler can
    // print it.
    if (const auto written = reverb::writeMorphBank(inFolder(folder, "Starter Bodies.morph"), makeMorphBank());
        !written)
        throw std::runtime_error(written.error().message);
}

void writeSets(const Path& folder)
{
    // `name` serves twice, as the file name and as the name inside the set: "Hi-Hats" and "Starter
    // Hi-Hat" give Hi-Hats/Starter Hi-Hat.qub.
    const auto write = [&](const char* category, const std::string& name, Drum drum,
                           std::vector<drums::Articulation> articulations = {}) {
        drums::writeSet(inFolder(folder / category, name + ".qub"), {.drum = drum,
                                                                     .bands = 5,
                                                                     .takes = 3,
                                                                     .sampleRate = soundRate,
                                                                     .bits = 24,
                                                                     .articulations = std::move(articulations),
                                                                     .name = name,
                                                                     .levelling = drums::Levelling::Attack});
    };
    write("Bass Drums", "Starter Kick", Drum::Kick);
    write("Snare Drums", "Starter Snare", Drum::Snare);
    write("Hi-Hats", "Starter Hi-Hat", Drum::HiHat, drums::hiHatArticulations());
    write("Toms", "Starter Toms", Drum::Tom, drums::tomArticulations());
    write("Cymbals", "Starter Ride", Drum::Ride);
    write("Cymbals", "Starter Crash", Drum::Crash);
}

void writeTracks(const Path& folder)
{
    // Rendering and writing must use the same rate, or the file would play at another speed and
    // pitch.
    drums::writeWav(inFolder(folder, "Snare Track.wav"), drums::renderTrack(drums::snarePart(4, 100.0), soundRate).mix,
                    soundRate);
    drums::writeWav(inFolder(folder, "Kit Track.wav"), drums::renderTrack(drums::rockBeat(8, 108.0), soundRate).mix,
                    soundRate);
}

} // namespace
} // namespace bt6::starter

int main(int argc, char* argv[])
{
    using namespace bt6::starter;
    // argc counts the program name, so 2 means one folder. Exit code 2 marks wrong usage, 1 a
    // failed step.
    if (argc != 2) {
        std::cerr << "usage: make_starter_data <resources folder>\n";
        return 2;
    }
    // The first exception skips the remaining steps, but files already written stay in place.
    try {
        const Path resources = argv[1];
        writeReverbs(resources / "IR Files");
        writeMorphs(resources / "Morph Files");
        writeSets(resources / "Qub Files");
        writeTracks(resources / "Demo Tracks");
    } catch (const std::exception& error) {
        std::cerr << "make_starter_data: " << error.what() << '\n';
        return 1;
    }
}
