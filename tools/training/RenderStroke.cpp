/*
 * Renders one drum stroke from six command-line numbers and writes bare samples without a header,
 * so messages must go to stderr to keep the stream readable.
 */
#include "drums/Stroke.h"

#include <cstdio>
#include <string>

/// Hands the drum synthesizer's strokes to the training scripts, as raw floats at 44.1 kHz on standard output.
int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fputs("usage: render_stroke LANE FORCE SEED OPENNESS PEDAL PITCH_HZ\n", stderr);
        return 2;
    }
    // LANE is the number of a Drum enumerator, not its name; PEDAL is true for anything but 0.
    const auto audio = bt6::drums::render({.drum = static_cast<bt6::drums::Drum>(std::stoi(argv[1])),
                                           .force = std::stof(argv[2]),
                                           .seed = static_cast<std::uint32_t>(std::stoul(argv[3])),
                                           .openness = std::stof(argv[4]),
                                           .pedal = std::stoi(argv[5]) != 0,
                                           .pitchHz = std::stof(argv[6])},
                                          44100.0);
    // fwrite counts whole floats, so a partly written stroke exits with 1.
    return std::fwrite(audio.data(), sizeof(float), audio.size(), stdout) == audio.size() ? 0 : 1;
}
