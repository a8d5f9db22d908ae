#pragma once

#include "format/model/DrumType.h"

namespace bt6::lib {

/// How much of a drum's sound is analysed, and where its fundamental is looked for.
struct KindBand {
    int analysisMs;
    double lowHz;
    double highHz;
};

constexpr KindBand kindBandFor(DrumType type)
{
    switch (type) {
    case DrumType::Kick: return {600, 40.0, 250.0};
    case DrumType::Tom: return {600, 60.0, 400.0};
    case DrumType::HiHat:
    case DrumType::Cymbal: return {1200, 100.0, 600.0};
    default: return {400, 100.0, 600.0};
    }
}

} // namespace bt6::lib
