#pragma once

#include "drums/Track.h"

#include <string>
#include <vector>

// A tom struck again while the last stroke, of the same tom or a lower one, still rings well over a quarter of the
// new stroke's peak.

namespace bt6::test {

struct RingingToms {
    float ringingHz;
    float struckHz;
    double afterMs;
    double rate = 44100.0;

    drums::Track render() const
    {
        const std::vector<drums::Note> notes{
            {0.25, {.drum = drums::Drum::Tom, .force = 0.95f, .pitchHz = ringingHz}},
            {0.25 + afterMs / 1000.0, {.drum = drums::Drum::Tom, .force = 0.8f, .pitchHz = struckHz}}};
        return drums::renderTrack(notes, rate, 1.5);
    }

    std::string what() const
    {
        return std::to_string(struckHz) + " Hz on " + std::to_string(ringingHz) + " Hz after " +
               std::to_string(afterMs) + " ms";
    }
};

} // namespace bt6::test
