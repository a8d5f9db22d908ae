#include "dsp/detect/spectral/DrumSpectrum.h"

#include "core/Lane.h"

#include <algorithm>
#include <optional>

namespace bt6::dsp {

namespace {

/// A kick's strokes add 0.24 to 0.64 of their energy at 60 Hz, a snare's 0.03 to 0.12, a hi-hat's under 0.02.
constexpr float lowestShareOfKick = 0.18f;
/// A hi-hat's strokes add 0.92 or more of their energy from 400 Hz up, a snare's at most 0.76.
constexpr float upperShareOfHat = 0.85f;
constexpr int lowestBand = 0;
/// The lowest band above a kick's and a low tom's fundamentals, at 400 Hz.
constexpr int firstUpperBand = 2;

struct Spread {
    float lowest = 0.0f;
    float upper = 0.0f;
};

/// What the candidate adds in the lowest band and from 400 Hz up, each as a share of all that it adds.
std::optional<Spread> spreadOf(const StrokeBands::Measure& candidate) noexcept
{
    float total = 0.0f;
    Spread spread;
    for (int band = 0; band < StrokeBands::bandCount; ++band) {
        const float added = std::max(candidate.after[band] - candidate.before[band], 0.0f);
        total += added;
        if (band == lowestBand)
            spread.lowest += added;
        if (band >= firstUpperBand)
            spread.upper += added;
    }
    if (total <= 0.0f)
        return std::nullopt;
    return Spread{spread.lowest / total, spread.upper / total};
}

} // namespace

LaneDrum drumOfLane(int lane) noexcept
{
    switch (lane) {
    case core::lanes::Kick: return LaneDrum::Kick;
    case core::lanes::Hat: return LaneDrum::Hat;
    default: return LaneDrum::Unknown;
    }
}

bool addsAsDrum(LaneDrum drum, const StrokeBands::Measure& candidate) noexcept
{
    const auto spread = spreadOf(candidate);
    if (!spread)
        return true;
    switch (drum) {
    case LaneDrum::Kick: return spread->lowest >= lowestShareOfKick;
    case LaneDrum::Hat: return spread->upper >= upperShareOfHat;
    case LaneDrum::Unknown: break;
    }
    return true;
}

} // namespace bt6::dsp
