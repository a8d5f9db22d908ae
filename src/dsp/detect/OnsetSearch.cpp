#include "dsp/detect/OnsetSearch.h"

#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"
#include "dsp/math/SpanPeaks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace bt6::dsp {

namespace {

// As shares of the peak.
constexpr float sustainLevel = 0.5f;
constexpr float footLevel = 0.02f;
/// A walk down a rise that stops this high has stopped on a ripple, not at the rise's foot.
constexpr float rippleStop = 0.05f;
/// A slow ramp's line is read where its mean comes to this share of the peak and to `crossingLevel`.
constexpr float rampLevel = 0.125f;
/// A walk held back by less than this share of the ripple that sounded before the stroke was held back by it.
constexpr float rippleRoom = 1.0f;
/// A ramp that climbs less than this share of its slope about where the walk stopped pauses there.
constexpr float pausedRamp = 0.5f;
/// A ramp rises out of what sounded before it where that falls or climbs at less than this share of its slope.
constexpr float slowerThanRamp = 0.5f;

/// What precedes an attack may be this loud, as a share of what follows. A rise that falls back under this share of
/// the level it had reached has ended there, and what follows is an attack of its own.
constexpr float quietBefore = 0.6f;
/// What precedes a rise that begins a stroke on the wires of the last one may be this loud: a brushed stroke on the
/// last one's sustain rises out of wires still sounding at well over half its first burst.
constexpr float quietBeforeOnWires = 0.7f;
/// A rise that begins a stroke before its attack swells or holds on into it, as a snare's noise does into its loudest
/// burst. Where it falls back by a quarter it was another sound, another drum's or the last stroke's, that died away
/// first.
constexpr float heldIntoAttack = 0.75f;
/// A half-wave that comes to the quarter before an attack begins its stroke where it stands this many times over the
/// loudest of what sounded before it.
constexpr float clearOfBefore = 3.0f;
/// A crossing of a ring that goes on comes at the ring's level and pace.
constexpr float ringLevel = 1.1f;
constexpr float ringPace = 0.4f;
/// A ring of two drums' tones beats: a half-wave of it may stand this much over the loudest of the two cycles before.
constexpr float beatingRingLevel = 1.5f;


/// Tells an attack from a swell or a ripple on an earlier hit's tail.
class AttackTest {
public:
    AttackTest(SpanPeaks& peaks, bool scaled, float rate) noexcept : peaks(peaks), checksEdge(scaled)
    {
        if (scaled && rate > 0.0f)
            for (int* length : {&ahead, &behind, &gap, &edge, &smoothing, &slowRamp, &pauseHalf})
                *length = std::max(1, roundHalfUp(static_cast<double>(rate) / referenceRate * *length));
    }

    /// `NoEdge`: an attack in every respect but the sharp edge that `scaled` asks for.
    enum class Verdict { Attack, NoEdge, NoAttack };

    /// `earliest` is where the search began, which no rise reaches back past.
    Verdict judge(std::span<const float> samples, int crossing, float peak, int earliest) const noexcept
    {
        const float sustained = sustainLevel * peak;
        if (peakAround(crossing, 0, ahead) >= sustained)
            return standsOut(crossing);
        // A soft stroke can come to its loudest cycle well after the stick's transient. Its rise is judged from
        // where it begins, as the stick's own first cycle stands out from nothing before it.
        return risesWithoutFallingBack(samples, crossing, sustained)
                   ? standsOut(footOfRise(samples, crossing, earliest, peak))
                   : Verdict::NoAttack;
    }

    /// The onset of the attack whose rising crossing is `crossing`: the foot of its rise, unless a half-wave just
    /// before it already came to the quarter and stands clear of what sounded before it. A soft kick's first
    /// half-wave may rise to the quarter too slowly to stand out from the moment before it, so that the next one, the
    /// other way up, is the first to pass; the stroke, as its sample alone would be placed, began with the first. The
    /// half-waves of one rise follow one another without a pause, and the first begins within `behind` samples of the
    /// crossing's own, half a cycle of the lowest drums. A ring's half-waves never stand clear of the ones before them.
    int onsetOf(std::span<const float> samples, int crossing, float peak, int earliest) const noexcept
    {
        int onset = footOf(samples, crossing, earliest, peak);
        const float floor = footLevel * peak;
        const int own = halfWaveStart(samples, crossing, earliest);
        int quiet = 0;
        for (int end = own; end > earliest && own - end < behind;) {
            const int begin = halfWaveStart(samples, end - 1, earliest);
            const float height = peaks.in(begin, end);
            if (height < floor) {
                quiet += end - begin;
                if (quiet > gap)
                    break;
            } else {
                quiet = 0;
                const int foot = footOfHalfWave(samples, begin, end, height, earliest, peak);
                if (height >= crossingLevel * peak && own - foot <= behind &&
                    clearOfBefore * peakAround(foot, -behind, -1) <= height)
                    onset = std::min(onset, foot);
            }
            end = begin;
        }
        return onset;
    }

    /// The foot of the rise that crosses the quarter at `crossing`. Where the walk down that rise stops on another
    /// sound's ripple while the rise still stands well over its foot, and the rise is a half-wave that climbs evenly
    /// over dozens of samples, as a soft kick's first ramp does, its foot is where the line through the rise's
    /// smoothed level at an eighth and at a quarter of the peak comes down to the foot level over what it rises out
    /// of: where the kick's sample alone would be placed. A snare's wideband attack is no such even half-wave.
    int footOf(std::span<const float> samples, int crossing, int earliest, float peak) const noexcept
    {
        const int walked = footOfRise(samples, crossing, earliest, peak);
        const float sign = samples[crossing] >= 0.0f ? 1.0f : -1.0f;
        if (sign * samples[walked] < rippleStop * peak || crossing < earliest + smoothing ||
            crossing > std::ssize(samples) - 1 - smoothing)
            return walked;
        const SmoothedRise rise{samples, sign, smoothing};
        const auto ramp = evenRamp(rise, crossing, peak);
        if (!ramp)
            return walked;
        const auto foot = footOfLine(rise, *ramp, walked, earliest, peak);
        return foot && stoppedOnRipple(rise, *ramp, *foot, walked, peak) ? *foot : walked;
    }

    /// Whether a rising crossing before an attack already begins its stroke: an attack in every respect, from which
    /// the level rises as one up to the attack, passing its highest so far within every `ahead` samples unless it
    /// already holds three quarters of the attack's peak, and never falling back by a quarter. A snare's noise swells
    /// on to its loudest burst, and a brushed snare may hold near that level for twenty milliseconds before it,
    /// whereas another drum's bleed or ring that happens to precede a stroke dies away before the stroke rises, or
    /// wavers well under it.
    /// Where the attack itself does not stand out of what sounds before it, as a brush stroke's swell on the last
    /// stroke's tail does not, the rise that begins it needs no sharp edge either.
    bool beginsStroke(std::span<const float> samples, int crossing, float peak, int attack, bool attackStandsOut,
                      RingBefore ringBefore) const noexcept
    {
        const Verdict verdict = standsOut(crossing, ringBefore == RingBefore::Any ? quietBefore : quietBeforeOnWires);
        // A brush's sweep on a snare's wires slows and speeds up again before its loudest burst: its stroke may fall
        // back as far as any rise may before it has ended.
        const float held = ringBefore == RingBefore::LaneWires ? quietBefore : heldIntoAttack;
        return peakAround(crossing, 0, ahead) >= sustainLevel * peak &&
               (verdict == Verdict::Attack || (verdict == Verdict::NoEdge && !attackStandsOut)) &&
               riseEnd(samples, crossing, std::numeric_limits<float>::infinity(), ahead, held, held * peak) >= attack;
    }

    /// Whether a crossing before an attack that lacks only the sharp edge begins the attack's stroke: it rises out of
    /// what, half a cycle of the lowest drums before it, was under a third of the quarter, and the level holds on from
    /// it into the attack without a pause and without falling back by a quarter. A stroke whose first half-wave climbs
    /// to the quarter over a few milliseconds has no edge there, and its sample alone begins with that half-wave;
    /// another sound that sounded before the stroke does not rise out of such quiet.
    bool leadsIntoAttack(std::span<const float> samples, int crossing, float peak, int attack) const noexcept
    {
        return clearOfBefore * peakAround(crossing, -2 * behind, -behind) <= crossingLevel * peak &&
               !pausesBetween(samples, crossing, attack, peak) &&
               riseEnd(samples, crossing, std::numeric_limits<float>::infinity(), ahead, heldIntoAttack,
                       heldIntoAttack * peak) >= attack;
    }

    /// Whether the attack whose onset is `onset` stands out of what sounded before it, sharp edge or not. Where the
    /// search found no attack that does, it placed the stroke at its loudest sample.
    bool attackStandsOut(std::span<const float> samples, int onset, float peak) const noexcept
    {
        int crossing = onset;
        while (crossing < std::ssize(samples) && std::abs(samples[crossing]) < crossingLevel * peak)
            ++crossing;
        return crossing < std::ssize(samples) && standsOut(crossing) != Verdict::NoAttack;
    }

    /// Whether the half-wave that crosses at `crossing` is what already sounded going on: it stands no higher than
    /// `ringLevel` times the loudest of the `behind` samples before it began, nor of the `behind` before those, and
    /// lasts at least `ringPace` of the half-wave that held that loudest sample.
    bool continuesRing(std::span<const float> samples, int crossing) const noexcept
    {
        const int begin = halfWaveStart(samples, crossing, 0);
        if (begin < 2 * behind)
            return false;
        const float height = peaks.in(begin, halfWaveEnd(samples, crossing));
        return height <= ringLevel * peaks.in(begin - behind, begin) &&
               height <= ringLevel * peaks.in(begin - 2 * behind, begin - behind) && keepsPaceOfRing(samples, crossing);
    }

    /// `continuesRing` for a ring that beats: the half-wave stands no higher than `beatingRingLevel` times the
    /// loudest of the `2 * behind` samples before it began.
    bool swellsRing(std::span<const float> samples, int crossing) const noexcept
    {
        const int begin = halfWaveStart(samples, crossing, 0);
        return begin >= 2 * behind &&
               peaks.in(begin, halfWaveEnd(samples, crossing)) <=
                   beatingRingLevel * peaks.in(begin - 2 * behind, begin) &&
               keepsPaceOfRing(samples, crossing);
    }
    /// Whether the half-wave that crosses at `crossing` is a later cycle of a stroke that began at `from`: a drum's
    /// tone, lasting at least `gap`, that keeps the pace of what sounded before it, while the loudest of what sounded
    /// from `from` up to it lies in a half-wave at least `ringPace` of its own. However far it steps over that sound,
    /// it is the same tone. Noise, a hat's or a snare's wires, has no such cycles to follow.
    bool continuesToneFrom(std::span<const float> samples, int from, int crossing) const noexcept
    {
        const int begin = halfWaveStart(samples, crossing, 0);
        if (begin < 2 * behind || from < 0 || from >= begin || halfWaveEnd(samples, crossing) - begin < gap ||
            !keepsPaceOfRing(samples, crossing))
            return false;
        int loudest = from;
        for (int at = from; at < begin; ++at)
            if (std::abs(samples[at]) > std::abs(samples[loudest]))
                loudest = at;
        const int paceFrom = halfWaveEnd(samples, loudest) - halfWaveStart(samples, loudest, 0);
        return static_cast<float>(paceFrom) >= ringPace * static_cast<float>(halfWaveEnd(samples, crossing) - begin);
    }


    /// Whether the half-wave that crosses at `crossing` stands higher over what sounded before it than a beating ring
    /// swells: more than `beatingRingLevel` times the loudest of the `2 * behind` samples before it began, all of them
    /// in `samples`. A snare's noise on its wires crosses at no steady pace, yet stands no higher than that.
    bool standsOverRing(std::span<const float> samples, int crossing) const noexcept
    {
        const int begin = halfWaveStart(samples, crossing, 0);
        return begin >= 2 * behind && peaks.in(begin, halfWaveEnd(samples, crossing)) >
                                          beatingRingLevel * peaks.in(begin - 2 * behind, begin);
    }

    /// Whether the level over the `ahead` samples from `crossing` stands no higher than it already came to from
    /// `earlier` on, up to `crossing`.
    bool comesNoHigher(int crossing, int earlier) const noexcept
    {
        return peakAround(crossing, 0, ahead) <= peaks.in(earlier, crossing);
    }

    /// How far the level steps up at `at`: the RMS of the `edge` samples from it over that of the `behind` samples
    /// before it.
    float stepAt(std::span<const float> samples, int at) const noexcept
    {
        const float before = rmsOfSpan(samples, std::max(at - behind, 0), std::min(behind, at));
        const float after = rmsOfSpan(samples, at, edge);
        return before > 0.0f ? after / before : std::numeric_limits<float>::infinity();
    }

private:
    /// Whether the half-wave that crosses at `crossing` lasts at least `ringPace` of the half-wave that held the
    /// loudest of the `2 * behind` samples before it began. It begins at least that many samples into `samples`.
    bool keepsPaceOfRing(std::span<const float> samples, int crossing) const noexcept
    {
        const int begin = halfWaveStart(samples, crossing, 0);
        int loudest = begin - 2 * behind;
        for (int at = loudest; at < begin; ++at)
            if (std::abs(samples[at]) > std::abs(samples[loudest]))
                loudest = at;
        const int paceOfRing = halfWaveEnd(samples, loudest) - halfWaveStart(samples, loudest, 0);
        return static_cast<float>(halfWaveEnd(samples, crossing) - begin) >= ringPace * static_cast<float>(paceOfRing);
    }

    /// The signal the way up of a rise, and its mean over `2 * half + 1` samples, which evens out another sound's
    /// high ripple.
    struct SmoothedRise {
        std::span<const float> samples;
        float sign;
        int half;

        float at(int i) const noexcept
        {
            return sign * samples[static_cast<std::size_t>(i)];
        }
        float mean(int i) const noexcept
        {
            float sum = 0.0f;
            for (int k = i - half; k <= i + half; ++k)
                sum += samples[static_cast<std::size_t>(k)];
            return sign * sum / static_cast<float>(2 * half + 1);
        }
        int last() const noexcept
        {
            return static_cast<int>(std::ssize(samples)) - 1 - half;
        }
    };

    /// Where a rise's mean comes to an eighth and to a quarter of the peak.
    struct Ramp {
        int eighthAt = 0;
        int quarterAt = 0;

        int length() const noexcept
        {
            return quarterAt - eighthAt;
        }
    };

    /// The stretch of an even, slow ramp through `crossing`: its mean climbs from an eighth to a quarter of the peak
    /// over `slowRamp` samples or more, its samples keep the rise's sign all the way up, and its mean comes down as
    /// one to `rippleStop`. A sample whose own ramp wavers at that scale stops any walk down it.
    std::optional<Ramp> evenRamp(const SmoothedRise& rise, int crossing, float peak) const noexcept
    {
        const int first = rise.half;
        Ramp ramp{.eighthAt = crossing, .quarterAt = crossing};
        while (ramp.quarterAt < std::min(crossing + edge, rise.last()) &&
               rise.mean(ramp.quarterAt) < crossingLevel * peak)
            ++ramp.quarterAt;
        if (rise.mean(ramp.quarterAt) < crossingLevel * peak)
            return std::nullopt;
        while (ramp.quarterAt > first && rise.mean(ramp.quarterAt - 1) >= crossingLevel * peak)
            --ramp.quarterAt;
        ramp.eighthAt = ramp.quarterAt;
        while (ramp.eighthAt > first && rise.mean(ramp.eighthAt - 1) >= rampLevel * peak)
            --ramp.eighthAt;
        if (ramp.length() < slowRamp || ramp.eighthAt <= first)
            return std::nullopt;
        int smoothFoot = ramp.quarterAt;
        while (smoothFoot > first && rise.mean(smoothFoot - 1) <= rise.mean(smoothFoot) &&
               rise.mean(smoothFoot) >= rippleStop * peak)
            --smoothFoot;
        if (rise.mean(smoothFoot) >= rippleStop * peak)
            return std::nullopt;
        for (int i = ramp.eighthAt; i <= crossing; ++i)
            if (rise.at(i) <= 0.0f)
                return std::nullopt;
        return ramp;
    }

    /// What a ramp rises out of, as a line through the smoothed level before its foot: the level at the foot, and
    /// how much it climbs the ramp's way up in each sample.
    struct Ground {
        float level = 0.0f;
        float slope = 0.0f;

        float at(int offset) const noexcept
        {
            return level + slope * static_cast<float>(offset);
        }
    };

    /// Where the ramp's line comes down to the foot level, before `walked` and no earlier than `earliest`, and rises
    /// out of quiet there; else where it does so over the last stroke's slow tail, which may still sound at a fifth of
    /// a soft stroke's peak. The tail is the line through the smoothed level of the `behind` samples before the
    /// line's foot, and the stroke begins where the ramp stands the foot level over it.
    std::optional<int> footOfLine(const SmoothedRise& rise, const Ramp& ramp, int walked, int earliest,
                                  float peak) const noexcept
    {
        const auto fits = [&](int foot) { return foot < walked && foot >= earliest && foot - behind >= smoothing; };
        const int foot = ramp.eighthAt - roundHalfUp(ramp.length() * (rampLevel - footLevel) / rampLevel);
        if (!fits(foot))
            return std::nullopt;
        if (risesOutOfQuiet(rise, ramp, foot, peak, {}))
            return foot;
        const Ground tail = groundBefore(rise, foot);
        const float slope = (crossingLevel - rampLevel) * peak / static_cast<float>(ramp.length());
        if (!(tail.slope < slowerThanRamp * slope))
            return std::nullopt;
        // The line stands `rampLevel` of the peak at `eighthAt`; where it comes to the foot level over the tail.
        const float lineAtFoot = rampLevel * peak + slope * static_cast<float>(foot - ramp.eighthAt);
        const float shortfall = footLevel * peak + tail.level - lineAtFoot;
        const int onTail = foot + static_cast<int>(std::lround(shortfall / (slope - tail.slope)));
        const Ground there{tail.at(onTail - foot), tail.slope};
        return fits(onTail) && risesOutOfQuiet(rise, ramp, onTail, peak, there) ? std::optional(onTail) : std::nullopt;
    }

    /// The least-squares line through the smoothed level of the `behind` samples before `foot`, up to where the
    /// smoothing reaches the ramp.
    Ground groundBefore(const SmoothedRise& rise, int foot) const noexcept
    {
        double count = 0.0, sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
        for (int i = foot - behind; i < foot - rise.half; ++i) {
            const double x = i - foot;
            const double y = rise.mean(i);
            count += 1.0;
            sumX += x;
            sumY += y;
            sumXX += x * x;
            sumXY += x * y;
        }
        const double slope = (count * sumXY - sumX * sumY) / (count * sumXX - sumX * sumX);
        return {static_cast<float>((sumY - slope * sumX) / count), static_cast<float>(slope)};
    }

    /// Whether the ramp's line rises out of quiet at `foot`, over `ground`: nothing the other way up on the way to
    /// the ramp, and what sounded before it within an eighth of the peak. Both are judged on the smoothed level, which
    /// a hi-hat's bleed hardly moves.
    bool risesOutOfQuiet(const SmoothedRise& rise, const Ramp& ramp, int foot, float peak,
                         Ground ground) const noexcept
    {
        for (int i = foot; i < ramp.eighthAt; ++i)
            if (rise.mean(i) - ground.at(i - foot) < -rampLevel * peak)
                return false;
        for (int i = foot - behind; i < foot; ++i)
            if (std::abs(rise.mean(i) - ground.at(i - foot)) > rampLevel * peak)
                return false;
        return true;
    }

    /// Whether the walk stopped at `walked` on another sound's ripple, not on the ramp's own: what sounded before the
    /// foot ripples at least as far about its mean as the walk was held back, and the ramp does not pause there.
    /// A sample's own ramp may pause where it stops the walk, flatter there than it climbs; a ripple makes it rougher.
    bool stoppedOnRipple(const SmoothedRise& rise, const Ramp& ramp, int foot, int walked, float peak) const noexcept
    {
        float rippleBefore = 0.0f;
        for (int i = foot - behind + rise.half; i < foot - rise.half; ++i)
            rippleBefore = std::max(rippleBefore, std::abs(rise.at(i) - rise.mean(i)));
        const float heldBack = rise.at(walked - 1) - rise.at(walked);
        if (!(heldBack < rippleRoom * rippleBefore))
            return false;
        const float slope = (crossingLevel - rampLevel) * peak / static_cast<float>(ramp.length());
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        for (int i = std::max(walked - pauseHalf, 0); i <= std::min(walked + pauseHalf, rise.last()); ++i) {
            low = std::min(low, rise.at(i));
            high = std::max(high, rise.at(i));
        }
        return high - low >= pausedRamp * slope * static_cast<float>(2 * pauseHalf);
    }

    float peakAround(int at, int from, int to) const noexcept { return peaks.in(at + from, at + to + 1); }

    Verdict standsOut(int at, float quiet = quietBefore) const noexcept
    {
        const float after = peakAround(at, 0, ahead);
        if (peakAround(at, -behind, -gap) > quiet * after)
            return Verdict::NoAttack;
        return !checksEdge || peakAround(at, -edge, -1) <= quietBefore * peakAround(at, 0, edge)
                   ? Verdict::Attack
                   : Verdict::NoEdge;
    }

    /// Whether the level from `crossing` on comes to `target` as one rise (`riseEnd`), passing its highest so far
    /// within every `behind` samples. Those samples span a cycle of the lowest drums. A hit's tail or bleed that
    /// merely holds its level is no such rise.
    bool risesWithoutFallingBack(std::span<const float> samples, int crossing, float target) const noexcept
    {
        const int end = riseEnd(samples, crossing, target, behind);
        return end < std::ssize(samples) && levelAt(end) >= target;
    }

    /// Follows the level from `crossing` on, the peak of each `behind` samples, while it rises as one: it passes its
    /// highest so far within every `renewal` samples, unless it holds at least `heldLevel`, and never falls back under
    /// `fallback` of it. Returns where it first comes to `target` or stops rising, else the end of `samples`.
    int riseEnd(std::span<const float> samples, int crossing, float target, int renewal, float fallback = quietBefore,
                float heldLevel = std::numeric_limits<float>::infinity()) const noexcept
    {
        float highest = 0.0f;
        int highestAt = crossing;
        int from = crossing;
        for (; from < std::ssize(samples); from += gap) {
            const float level = levelAt(from);
            if (level >= target)
                return from;
            if (level > highest) {
                highest = level;
                highestAt = from;
            } else if (level < fallback * highest || (from - highestAt >= renewal && level < heldLevel)) {
                return from;
            }
        }
        return static_cast<int>(std::ssize(samples));
    }

    /// Whether the sound falls under the foot level for more than `gap` samples in a row between `from` and `to`.
    bool pausesBetween(std::span<const float> samples, int from, int to, float peak) const noexcept
    {
        int quiet = 0;
        for (int at = from; at < to; ++at) {
            quiet = std::abs(samples[at]) < footLevel * peak ? quiet + 1 : 0;
            if (quiet > gap)
                return true;
        }
        return false;
    }

    /// The foot of the rise to half the height of the half-wave [`begin`, `end`).
    static int footOfHalfWave(std::span<const float> samples, int begin, int end, float height, int earliest,
                              float peak) noexcept
    {
        int at = begin;
        while (at < end && std::abs(samples[at]) < 0.5f * height)
            ++at;
        return footOfRise(samples, at, earliest, peak);
    }

    /// One past the last sample of the half-wave that holds `at`.
    static int halfWaveEnd(std::span<const float> samples, int at) noexcept
    {
        const bool positive = samples[at] >= 0.0f;
        while (at + 1 < std::ssize(samples) && (samples[at + 1] >= 0.0f) == positive)
            ++at;
        return at + 1;
    }

    /// The first sample of the half-wave that holds `at`, no earlier than `earliest`.
    static int halfWaveStart(std::span<const float> samples, int at, int earliest) noexcept
    {
        const bool positive = samples[at] >= 0.0f;
        while (at > earliest && (samples[at - 1] >= 0.0f) == positive)
            --at;
        return at;
    }

    float levelAt(int from) const noexcept
    {
        return peaks.in(from, from + behind);
    }

    SpanPeaks& peaks;
    bool checksEdge;
    int ahead = 400;
    int behind = 200;
    int gap = 40;
    int edge = 100;
    int smoothing = 6;
    int slowRamp = 10;
    int pauseHalf = 3;
};

/// The foot of the first crossing from `start` on, before the attack that crosses at `attack`, that lacks only the
/// sharp edge and leads into the attack; -1 where none does.
int footOfLeadIn(std::span<const float> samples, const AttackTest& test, int attack, int start, float peak) noexcept
{
    bool wasAbove = false;
    for (int index = start; index < attack; ++index) {
        const bool isAbove = std::abs(samples[index]) >= crossingLevel * peak;
        if (isAbove && !wasAbove && test.judge(samples, index, peak, start) == AttackTest::Verdict::NoEdge &&
            test.leadsIntoAttack(samples, index, peak, attack))
            return test.footOf(samples, index, start, peak);
        wasAbove = isAbove;
    }
    return -1;
}

} // namespace

int footOfRise(std::span<const float> samples, int index, int earliest, float peak) noexcept
{
    for (; index > earliest; --index) {
        const float before = std::abs(samples[index - 1]);
        if (!(std::abs(samples[index]) > before && before >= footLevel * peak))
            break;
    }
    return index;
}

namespace {

int searchOnset(std::span<const float> samples, int start, bool scaled, float rate, bool passesRing,
                bool ownSignal) noexcept
{
    const int head = scaled ? onsetSearchHeadAt(rate) : onsetSearchHead;
    const int end = static_cast<int>(samples.size()) - onsetSearchTail;
    if (std::max(start, head) >= end)
        return start <= head ? head : end;
    start = std::max(start, head);

    const auto searched = samples.subspan(start, end + 1 - start);
    SpanPeaks peaks(samples);
    const float peak = peaks.in(start, end + 1);
    if (peak <= 0.0f)
        return start;

    const AttackTest test(peaks, scaled, rate);
    bool wasAbove = false;
    int firstWithoutEdge = -1;
    int firstOverRing = -1;
    for (int index = start; index <= end; ++index) {
        const bool isAbove = std::abs(samples[index]) >= crossingLevel * peak;
        if (isAbove && !wasAbove) {
            const auto verdict = test.judge(samples, index, peak, start);
            if (verdict == AttackTest::Verdict::Attack && !(passesRing && test.continuesRing(samples, index))) {
                // Two tones beating swell out of their own trough as sharply as an attack, yet no higher than the
                // stroke that set them beating came to, which stood over the ring before it higher than a beat
                // swells, edge or not. A separated stem swells before its stroke as high, so there the attack holds.
                if (ownSignal && firstOverRing >= 0 && test.swellsRing(samples, index) &&
                    test.comesNoHigher(index, firstOverRing))
                    return test.onsetOf(samples, firstOverRing, peak, start);
                const int leadIn = firstWithoutEdge >= 0 ? footOfLeadIn(samples, test, index, start, peak) : -1;
                return leadIn >= 0 ? leadIn : test.onsetOf(samples, index, peak, start);
            }
            if (verdict == AttackTest::Verdict::NoEdge && firstWithoutEdge < 0)
                firstWithoutEdge = index;
            if (verdict == AttackTest::Verdict::NoEdge && firstOverRing < 0 && test.standsOverRing(samples, index))
                firstOverRing = index;
        }
        wasAbove = isAbove;
    }
    // A head that swells to its loudest cycle has no sharp edge anywhere, and it begins where it first stands out.
    if (firstWithoutEdge >= 0)
        return test.footOf(samples, firstWithoutEdge, start, peak);
    return footOfRise(samples, start + firstReaching(searched, peak), start, peak);
}

} // namespace

int onsetSearchHeadAt(float rate) noexcept
{
    const double heard = std::min(static_cast<double>(rate), 48000.0);
    return heard > referenceRate ? roundHalfUp(heard / referenceRate * onsetSearchHead) : onsetSearchHead;
}

int findOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept
{
    return searchOnset(samples, start, scaled, rate, false, true);
}

int findStemOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept
{
    return searchOnset(samples, start, scaled, rate, false, false);
}

int findOnsetPastRing(std::span<const float> samples, int start, float rate) noexcept
{
    return searchOnset(samples, start, true, rate, true, true);
}

int findStrokeStart(std::span<const float> samples, int onset, int earliest, int searchStart, bool scaled,
                    float rate, RingBefore ringBefore) noexcept
{
    earliest = std::max(earliest, 0);
    searchStart = std::min(searchStart, onset);
    if (searchStart <= earliest || onset >= std::ssize(samples))
        return onset;
    SpanPeaks peaks(samples);
    const float peak = peaks.in(onset, std::ssize(samples));
    if (peak <= 0.0f)
        return onset;

    // What already sounds where the search may begin belongs to an earlier sound.
    const AttackTest test(peaks, scaled, rate);
    // A stroke on the last one's tail may cross the quarter many times on it before the stroke begins, and more than
    // one of those rises may hold up to the attack; the stroke begins at the one where the level steps up the most.
    const bool attackStandsOut = test.attackStandsOut(samples, onset, peak);
    bool wasAbove = true;
    int best = -1;
    float bestStep = 0.0f;
    for (int index = earliest; index < searchStart; ++index) {
        const bool isAbove = std::abs(samples[index]) >= crossingLevel * peak;
        if (isAbove && !wasAbove && test.beginsStroke(samples, index, peak, onset, attackStandsOut, ringBefore)) {
            const float step = test.stepAt(samples, index);
            if (step > bestStep) {
                bestStep = step;
                best = index;
            }
        }
        wasAbove = isAbove;
    }
    return best >= 0 ? footOfRise(samples, best, earliest, peak) : onset;
}

namespace {

/// What `judge` makes of the half-wave where the onset that `findOnsetPeak` placed at `onset`, searching from `start`,
/// first comes to a quarter of the peak; false where there is none.
template <typename Judge>
bool judgeOnsetCrossing(std::span<const float> samples, int onset, int start, bool scaled, float rate,
                        const Judge& judge) noexcept
{
    const int head = scaled ? onsetSearchHeadAt(rate) : onsetSearchHead;
    const int end = static_cast<int>(samples.size()) - onsetSearchTail;
    start = std::max(start, head);
    if (onset < 0 || start >= end || onset > end)
        return false;
    SpanPeaks peaks(samples);
    const float peak = peaks.in(start, end + 1);
    if (!(peak > 0.0f))
        return false;
    int crossing = onset;
    while (crossing <= end && std::abs(samples[crossing]) < crossingLevel * peak)
        ++crossing;
    return crossing <= end && judge(AttackTest(peaks, scaled, rate), crossing);
}

} // namespace

bool onsetSwellsRing(std::span<const float> samples, int onset, int start, bool scaled, float rate) noexcept
{
    return judgeOnsetCrossing(samples, onset, start, scaled, rate, [samples](const AttackTest& test, int crossing) {
        return test.swellsRing(samples, crossing);
    });
}

bool onsetContinuesToneFrom(std::span<const float> samples, int from, int onset, int start, bool scaled,
                            float rate) noexcept
{
    return judgeOnsetCrossing(samples, onset, start, scaled, rate,
                              [samples, from](const AttackTest& test, int crossing) {
                                  return test.continuesToneFrom(samples, from, crossing);
                              });
}

float levelNearOnset(std::span<const float> samples, float rate, float fallback, bool scaled, int onset) noexcept
{
    constexpr double levelSeconds = 0.015;
    if (onset < 0 || onset >= std::ssize(samples))
        onset = findOnsetPeak(samples, 0, scaled, referenceRate);
    const float level = rmsOfSpan(samples, onset, std::max(1, roundHalfUp(levelSeconds * rate)));
    return level > 0.0f ? level : fallback;
}

} // namespace bt6::dsp

int bt6::detect::findOnsetStart(std::span<const float> samples) noexcept
{
    const float peak = dsp::peakAbs(samples);
    if (peak <= 0.0f)
        return -1;
    return dsp::footOfRise(samples, dsp::firstReaching(samples, dsp::crossingLevel * peak), 0, peak);
}
