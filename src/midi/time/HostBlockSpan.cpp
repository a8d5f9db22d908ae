/*
 * Turns a reported span into segments of constant tempo, cutting a ramp so finely that straight
 * chords follow its curve. `rampProfile` first finds two straight tempo pieces that fit the
 * average, `cutPoints` decides where to divide them, and `segmentsOf` gives each stretch between
 * two cuts the tempo that joins the musical positions at its ends. A steady span skips all this
 * and becomes one segment. No state is kept between calls.
 */
#include "midi/time/HostBlockSpan.h"

#include <array>

namespace bt6::midi {
namespace {

constexpr std::size_t mostSegmentsPerRamp = 32;
constexpr double mostSegmentsPerPiece = 15.0;

/// One straight piece of a ramp's profile.
struct Piece {
    double startSample, length, startBpm, endBpm;

    /// The integral of the tempo up to `sample`, in BPM times samples.
    double integralTo(double sample) const
    {
        // A profile without a turn leaves one piece empty. It must add nothing, and the division
        // below needs a length.
        if (length <= 0.0)
            return 0.0;
        const double part = std::clamp(sample - startSample, 0.0, length);
        return (endBpm - startBpm) / 2.0 * part * part / length + part * startBpm;
    }

    /// A chord's error falls with the square of the number of segments; this keeps it within a quarter of a sample.
    int segmentsNeeded() const
    {
        const double slowest = std::max(std::min(startBpm, endBpm), 1.0);
        const double errorSamples = std::max(std::abs(endBpm - startBpm) * length / (slowest * 8.0), 0.0);
        // From 100 to 120 BPM over 1000 samples a single chord errs by 20 * 1000 / 800 = 25
        // samples, so sqrt(4 * 25) = 10 segments are needed. The 1e-9 keeps rounding noise from
        // making that 11.
        return static_cast<int>(std::clamp(std::ceil(std::sqrt(4.0 * errorSamples) - 1e-9), 1.0, mostSegmentsPerPiece));
    }
};

using Pieces = std::array<Piece, 2>;

Pieces piecesOf(const RampProfile& profile)
{
    return {{{0.0, profile.breakSample, profile.startBpm, profile.breakBpm},
             {profile.breakSample, profile.length - profile.breakSample, profile.breakBpm, profile.endBpm}}};
}

/// Whole samples from 0 to `length`.
std::vector<double> cutPoints(const Pieces& pieces, double length)
{
    std::vector<double> cuts{0.0};
    for (const auto& piece : pieces) {
        const int count = piece.segmentsNeeded();
        for (int i = 0; i < count; ++i) {
            const double cut = std::floor(i * piece.length / count + piece.startSample + 0.5);
            // Cuts have to rise strictly, because a stretch of no samples would have no tempo.
            if (cut > cuts.back() && cut < length && cuts.size() < mostSegmentsPerRamp)
                cuts.push_back(cut);
        }
    }
    cuts.push_back(length);
    return cuts;
}

} // namespace

RampProfile rampProfile(const HostBlockSpan& ramp) noexcept
{
    const double length = static_cast<double>(ramp.length());
    const double start = ramp.rampStartBpm, end = ramp.rampEndBpm, average = ramp.bpm;

    // The earlier slope would miss the end tempo by this much, so the host turned somewhere inside the span.
    const double miss = std::isfinite(ramp.rampSlope) ? ramp.rampSlope * length + start - end : 0.0;
    if (std::abs(miss) > 1e-12) {
        // Solves for the turn that makes the area under both pieces equal the average times the
        // length. With 120 BPM at both ends, an average of 125, a slope of 0.02 and 1000 samples,
        // `miss` is 20, the turn lies at 500 and the peak is 130.
        const double turn = (average - (start + end) / 2.0) * 2.0 * length / miss;
        const double turnBpm = start + ramp.rampSlope * turn;
        if (turn >= 0.5 && turn <= length - 0.5 && isValidTempo(turnBpm))
            return {start, turn, turnBpm, length, end, true};
    }
    if (isSameTempo(std::max(start, end), std::min(start, end)))
        return {start, length, end, length, end};

    // Otherwise the tempo rests at whichever end the average leans to.
    const double lean = std::clamp((average - end) / (start - end), 0.0, 1.0);
    // From 120 to 100 BPM with an average of 115 the lean is 0.75: the tempo holds 120 for half
    // the length and then falls.
    if (lean >= 0.5)
        return {start, length - 2.0 * (1.0 - lean) * length, start, length, end};
    return {start, 2.0 * lean * length, end, length, end};
}

TempoRange tempoRangeOf(const HostBlockSpan& span) noexcept
{
    if (!span.isRamp)
        return {span.bpm, span.bpm};
    const auto profile = rampProfile(span);
    const auto [lowest, highest] = std::minmax({span.bpm, profile.startBpm, profile.breakBpm, profile.endBpm});
    return {lowest, highest};
}

std::vector<TempoSegment> segmentsOf(const HostBlockSpan& span)
{
    const TempoSegment whole{static_cast<double>(span.startSample), span.startPpq, span.bpm, tempoRangeOf(span)};
    if (!span.isRamp)
        return {whole};

    const double length = static_cast<double>(span.length());
    const auto pieces = piecesOf(rampProfile(span));
    const auto ppqAt = [&](double cut) {
        // The end is taken from the average, not the profile, so the last segment meets the
        // reported position even where the lean was clamped.
        const double integral = cut < length ? pieces[0].integralTo(cut) + pieces[1].integralTo(cut) : cut * span.bpm;
        return span.startPpq + quartersIn(integral, 1.0, span.sampleRate);
    };

    const auto cuts = cutPoints(pieces, length);
    std::vector<TempoSegment> segments;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const double from = cuts[i - 1], to = cuts[i];
        const double bpm = tempoOf(ppqAt(to) - ppqAt(from), to - from, span.sampleRate);
        if (!isValidTempo(bpm))
            return {whole};
        segments.push_back({whole.startSample + from, ppqAt(from), bpm, whole.tempos});
    }
    return segments;
}

} // namespace bt6::midi
