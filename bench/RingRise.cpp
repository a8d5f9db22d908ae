/*
 * Compares short windows of energy in a track, over the whole band and in octave bands, to tell
 * how far a stroke stands out. One measure knows the stroke's own take and subtracts it, which
 * gives the rest of the track exactly as it was mixed. The other looks only at the sound just
 * before, as a detector has to, and is applied both at strokes and in the ring between them. The
 * counting functions turn both into tallies under text keys, which add up over many strokes in one
 * map.
 */
#include "RingRise.h"

#include "dsp/filter/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::bench {

namespace {

// Windows and filters both assume the recording rate, so a track to be measured has to be played
// at that rate.
constexpr std::int64_t msFrames = 44; // a millisecond at the recording rate, near enough
constexpr std::int64_t windowFrames = 2 * msFrames;
// The last window starts 8 ms after the onset and ends at 10 ms.
constexpr int windowSteps = 9; // windows starting 0 to 8 ms after the onset
// The index of 4000 Hz in bandCentresHz; it has to move if bands are added below.
constexpr std::size_t firstHighBand = 5;
// Added to each energy so that no ratio divides by zero: two silent windows compare as 0 dB, and a
// stroke of energy 1 over silence as 140 dB.
constexpr double silentEnergy = 1e-14;

// The range is clipped to the signal, so a window wholly outside it counts as silent.
double energyIn(std::span<const float> signal, std::int64_t begin, std::int64_t length)
{
    double sum = silentEnergy;
    for (std::int64_t i = std::max<std::int64_t>(begin, 0); i < std::min(begin + length, std::ssize(signal)); ++i)
        sum += static_cast<double>(signal[static_cast<std::size_t>(i)]) * signal[static_cast<std::size_t>(i)];
    return sum;
}

/// The energy of `signal` less `part`, which starts at `partStart` of it.
double energyWithout(std::span<const float> signal, std::span<const float> part, std::int64_t partStart,
                     std::int64_t begin, std::int64_t length)
{
    double sum = silentEnergy;
    for (std::int64_t i = std::max<std::int64_t>(begin, 0); i < std::min(begin + length, std::ssize(signal)); ++i) {
        // Frames of the signal outside the part have nothing taken from them.
        const std::int64_t at = i - partStart;
        const float own = at >= 0 && at < std::ssize(part) ? part[static_cast<std::size_t>(at)] : 0.0f;
        const double rest = signal[static_cast<std::size_t>(i)] - own;
        sum += rest * rest;
    }
    return sum;
}

// For ratios of energy, not of amplitude: twice the energy is about 3 dB.
double db(double ratio)
{
    return 10.0 * std::log10(ratio);
}

// The filter is linear and starts at rest, so a stroke filtered alone can be subtracted from the
// filtered track. The gain has to be the one the stroke was mixed with, or a remainder of it would
// stay.
std::vector<float> filtered(std::span<const float> signal, double centreHz, float gain = 1.0f)
{
    dsp::Tdf2Biquad filter{dsp::bandPassCoeffs(recordingRate, centreHz, std::numbers::sqrt2)};
    std::vector<float> out(signal.size());
    std::ranges::transform(signal, out.begin(), [&](float x) { return filter.tick(gain * x); });
    return out;
}

/// The rise of the 2 ms from `t` over the loudest 2 ms of the 8 ms before.
double stepAt(std::span<const float> signal, std::int64_t t)
{
    // Four windows of 2 ms reach back 8 ms.
    constexpr int before = 4;
    double ring = 0.0;
    for (int j = 1; j <= before; ++j)
        ring = std::max(ring, energyIn(signal, t - j * windowFrames, windowFrames));
    return db(energyIn(signal, t, windowFrames) / ring);
}

/// The largest step of each band from `t` on, in 1 ms steps, over `span` frames.
std::array<double, wholeBand + 1> stepsFrom(const std::vector<std::vector<float>>& bands, std::span<const float> whole,
                                            std::int64_t t, std::int64_t span)
{
    std::array<double, wholeBand + 1> steps;
    // Lower than any step that real audio gives, so the first window always replaces it.
    steps.fill(-1000.0);
    for (std::int64_t at = t; at < t + span; at += msFrames) {
        for (std::size_t b = 0; b < bands.size(); ++b)
            steps[b] = std::max(steps[b], stepAt(bands[b], at));
        steps[wholeBand] = std::max(steps[wholeBand], stepAt(whole, at));
    }
    return steps;
}

std::string bandName(std::size_t band)
{
    return band == wholeBand ? "all" : std::to_string(static_cast<int>(bandCentresHz[band]));
}

/// Where a snare's body and a stick's attack each rise: the best of their octave bands.
struct BandGroup {
    // Both ends are inclusive indices into bandCentresHz: mid covers 500 to 2000 Hz, high 4000 to
    // 16000 Hz.
    const char* name;
    std::size_t first;
    std::size_t last;
};
constexpr std::array bandGroups{BandGroup{"mid", 2, 4}, BandGroup{"high", 5, 7}};

constexpr std::array seenStepsDb{6, 10, 15, 20};

// The counts are cumulative: a step of 12 dB counts under both 6 and 10 dB, but not under 15.
void countSteps(const std::array<double, wholeBand + 1>& steps, const std::string& prefix,
                std::map<std::string, double>& counts)
{
    const auto count = [&](const std::string& band, double stepDb) {
        for (const int step : seenStepsDb)
            if (stepDb >= step)
                counts[prefix + "seen" + band + ">=" + std::to_string(step) + "dB"] += 1.0;
    };
    for (std::size_t b = 0; b <= wholeBand; ++b)
        count(bandName(b), steps[b]);
    for (const BandGroup& group : bandGroups)
        count(group.name, *std::max_element(steps.begin() + static_cast<std::ptrdiff_t>(group.first),
                                            steps.begin() + static_cast<std::ptrdiff_t>(group.last) + 1));
}

// A limit belongs to the bucket above it, so exactly 3 dB is "3-6dB".
const char* bucketOf(double riseDb)
{
    return riseDb < 1.0 ? "<1dB" : riseDb < 3.0 ? "1-3dB" : riseDb < 6.0 ? "3-6dB" : ">6dB";
}

} // namespace

// Filters the whole track once for each band, so that measuring a stroke only has to filter its
// own head. The track is held by reference and must outlive this object.
RingRise::RingRise(const RecordedTrack& track) : track(track)
{
    for (const double centre : bandCentresHz)
        bands.push_back(filtered(track.audio, centre));
}

StrokeRise RingRise::of(const PlayedHit& hit) const
{
    const std::int64_t onset = hit.onset();
    // The windows end 440 frames after the onset, and this keeps 572, so the head covers them all.
    // What the take does later cannot reach back into them, as the filters only look at the past.
    const std::int64_t heard = hit.take->attack + (windowSteps + 2) * msFrames + windowFrames;
    const auto head = std::span(hit.take->audio).first(
        static_cast<std::size_t>(std::min<std::int64_t>(heard, std::ssize(hit.take->audio))));

    const auto addedDb = [&](std::span<const float> signal, std::span<const float> own) {
        // Starting from 0 means that a stroke which partly cancels the ring is reported as adding
        // nothing, not as a negative rise.
        double best = 0.0;
        for (int k = 0; k < windowSteps; ++k) {
            const std::int64_t begin = onset + k * msFrames;
            best = std::max(best, db(energyIn(signal, begin, windowFrames) /
                                     energyWithout(signal, own, hit.start, begin, windowFrames)));
        }
        return best;
    };

    std::vector<float> scaled(head.size());
    std::ranges::transform(head, scaled.begin(), [&](float x) { return hit.gain * x; });
    StrokeRise rise{.broadDb = addedDb(track.audio, scaled)};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const double added = addedDb(bands[b], filtered(head, bandCentresHz[b], hit.gain));
        // Only a strictly greater rise replaces the best, so ties go to the lower band, and band 0
        // stays when no band rises.
        if (added > rise.bandDb) {
            rise.bandDb = added;
            rise.bestBand = b;
        }
        if (b >= firstHighBand)
            rise.highDb = std::max(rise.highDb, added);
    }
    // Ten windows, starting from 1 ms before the onset to 8 ms after it.
    rise.seenDb = stepsFrom(bands, track.audio, onset - msFrames, 10 * msFrames);
    return rise;
}

std::map<std::string, double> RingRise::ringSlotsSeen() const
{
    constexpr std::int64_t after = 20 * msFrames, beforeNext = 5 * msFrames, longest = 300 * msFrames;
    constexpr std::int64_t slot = 10 * msFrames;
    std::map<std::string, double> counts;
    // The last hit is left out, as no next hit bounds its ring. With the next hit 100 ms away, the
    // range of 20 to 95 ms holds 7 whole slots. The hits have to be in order of time.
    for (std::size_t i = 0; i + 1 < track.hits.size(); ++i) {
        const std::int64_t from = track.hits[i].onset() + after;
        const std::int64_t to = std::min(track.hits[i].onset() + longest, track.hits[i + 1].onset() - beforeNext);
        for (std::int64_t start = from; start + slot <= to; start += slot) {
            const auto seen = stepsFrom(bands, track.audio, start, slot);
            // The total by which the other counts can be turned into shares.
            counts["slots"] += 1.0;
            countSteps(seen, "ring.", counts);
        }
    }
    return counts;
}

void countRise(const StrokeRise& rise, const std::string& prefix, std::map<std::string, double>& counts)
{
    counts[prefix + "broad" + bucketOf(rise.broadDb)] += 1.0;
    counts[prefix + "band" + bucketOf(rise.bandDb)] += 1.0;
    counts[prefix + "high" + bucketOf(rise.highDb)] += 1.0;
    counts[prefix + "bestBand" + bandName(rise.bestBand)] += 1.0;
    countSteps(rise.seenDb, prefix, counts);
}


} // namespace bt6::bench
