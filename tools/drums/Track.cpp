/*
 * Turns timed drum strokes into mono audio, with one stem for each kind of drum, and writes lists
 * of strokes from patterns. The pattern functions make only notes; `renderTrack` sorts a copy of
 * them, adds each to its drum's stem through `play`, brings the stems to one length and sums them
 * into the mix. Notes have to be played in time order, because a hi-hat note damps what its stem
 * already holds. Rendering and `onsets` round times with the same function, so the frames reported
 * are those where the audio was added.
 */
#include "drums/Track.h"

#include "drums/Sound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace bt6::drums {
namespace {

constexpr int stepsPerBar = 16;
constexpr int barsPerPhrase = 4;

// Rounds to the nearest frame, halves away from zero: 0.125 s at 44100 Hz is 5512.5 and becomes
// 5513.
std::int64_t frameOf(double seconds, double rate)
{
    return std::llround(seconds * rate);
}

// Fades the stem from frame `from` on with a time constant of 6 ms. At 48000 Hz that is 288
// frames, so frame `from` keeps its level and the one 288 later is multiplied by about 0.37. A
// start beyond the end changes nothing.
void damp(std::vector<float>& stem, std::size_t from, double rate)
{
    constexpr double dampSeconds = 0.006;
    for (std::size_t i = from; i < stem.size(); ++i) {
        const double age = static_cast<double>(i - from) / (dampSeconds * rate);
        stem[i] *= age < 20.0 ? static_cast<float>(std::exp(-age)) : 0.0f;
    }
}

void play(const Note& note, std::vector<float>& stem, double rate)
{
    // The cast needs a time of zero or later.
    const auto onset = static_cast<std::size_t>(frameOf(note.seconds, rate));
    // The damping has to come before the new stroke is added, or the stroke would fade itself.
    if (note.stroke.drum == Drum::HiHat)
        damp(stem, onset, rate);
    const auto audio = render(note.stroke, rate);
    // The stem only grows, so a short stroke doesn't cut off a longer one that still rings.
    stem.resize(std::max(stem.size(), onset + audio.size()));
    for (std::size_t i = 0; i < audio.size(); ++i)
        stem[onset + i] += note.gain * audio[i];
}

/// Writes notes from drum tablature: one character a sixteenth, '.' a rest, '1' to '9' the force.
class Score {
public:
    // A beat is a quarter note, so at 120 bpm a step lasts 60 / 120 / 4 = 0.125 s.
    Score(double bpm, double firstSeconds) : stepSeconds(60.0 / bpm / 4.0), startSeconds(firstSeconds) {}

    // `steps` needs at least 16 characters. Calls for the same bar append one after the other, so
    // `notes` isn't in time order until `renderTrack` sorts it.
    void add(int bar, Stroke stroke, float gain, std::string_view steps)
    {
        for (int step = 0; step < stepsPerBar; ++step) {
            const char mark = steps[static_cast<std::size_t>(step)];
            if (mark == '.')
                continue;
            stroke.force = static_cast<float>((mark - '0') / 9.0 * hand.between(0.94, 1.0));
            // The seed follows the note count, 1000, 1001 and so on, so no two notes of a score
            // share one.
            stroke.seed = static_cast<std::uint32_t>(notes.size()) + 1000;
            notes.push_back({startSeconds + (bar * stepsPerBar + step) * stepSeconds, stroke, gain});
        }
    }

    std::vector<Note> notes;

private:
    double stepSeconds;
    double startSeconds;
    Dice hand{1};
};

} // namespace

std::vector<std::int64_t> Track::onsets() const
{
    std::vector<std::int64_t> frames;
    for (const Note& note : notes)
        frames.push_back(frameOf(note.seconds, sampleRate));
    return frames;
}

std::vector<std::int64_t> Track::onsets(Drum drum) const
{
    std::vector<std::int64_t> frames;
    for (const Note& note : notes)
        if (note.stroke.drum == drum)
            frames.push_back(frameOf(note.seconds, sampleRate));
    return frames;
}

Track renderTrack(std::span<const Note> notes, double sampleRate, double seconds)
{
    Track track;
    track.sampleRate = sampleRate;
    track.notes.assign(notes.begin(), notes.end());
    // A stable sort keeps notes of equal time in the order given.
    std::ranges::stable_sort(track.notes, {}, &Note::seconds);
    if (seconds > 0.0)
        std::erase_if(track.notes, [seconds](const Note& note) { return note.seconds >= seconds; });

    std::size_t longest = 0;
    for (const Note& note : track.notes) {
        auto& stem = track.stems[static_cast<std::size_t>(note.stroke.drum)];
        play(note, stem, sampleRate);
        longest = std::max(longest, stem.size());
    }

    // A given length cuts ringing tails or pads with silence; otherwise the longest stem decides.
    track.mix.resize(seconds > 0.0 ? static_cast<std::size_t>(frameOf(seconds, sampleRate)) : longest);
    for (auto& stem : track.stems) {
        stem.resize(track.mix.size());
        std::ranges::transform(track.mix, stem, track.mix.begin(), std::plus{});
    }
    return track;
}

std::vector<Note> pulse(const Stroke& stroke, int count, double intervalSeconds, double firstSeconds)
{
    return crescendo(stroke, count, intervalSeconds, stroke.force, firstSeconds);
}

std::vector<Note> crescendo(const Stroke& stroke, int count, double intervalSeconds, float softest, double firstSeconds)
{
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) {
        Note note{firstSeconds + i * intervalSeconds, stroke};
        note.stroke.seed += static_cast<std::uint32_t>(i);
        // A single note keeps the full force, as `count - 1` would divide by zero. Five notes from
        // 0.2 to 0.8 get 0.2, 0.35, 0.5, 0.65 and 0.8.
        if (count > 1)
            note.stroke.force = std::lerp(softest, stroke.force, static_cast<float>(i) / static_cast<float>(count - 1));
        notes.push_back(note);
    }
    return notes;
}

std::vector<Note> snarePart(int bars, double bpm, double firstSeconds)
{
    constexpr std::array<std::string_view, barsPerPhrase> phrase{"....8..3....9...", "....8..3.3..9..4",
                                                                 ".3..8..3....9.3.", "....8...34556789"};
    Score score(bpm, firstSeconds);
    for (int bar = 0; bar < bars; ++bar)
        score.add(bar, {.drum = Drum::Snare}, 0.9f, phrase[static_cast<std::size_t>(bar % barsPerPhrase)]);
    return score.notes;
}

std::vector<Note> rockBeat(int bars, double bpm, double firstSeconds)
{
    constexpr float shellGain = 0.5f, metalGain = 0.28f;
    Score score(bpm, firstSeconds);
    for (int bar = 0; bar < bars; ++bar) {
        const int place = bar % barsPerPhrase;
        // Bars 0 to 3 give `onRide` false and bars 4 to 7 true: 5 / 4 is 1, which is odd.
        const bool opens = place == 0, fills = place == barsPerPhrase - 1, onRide = bar / barsPerPhrase % 2 == 1;
        score.add(bar, {.drum = Drum::Kick}, shellGain, fills ? "9.....7........." : "9.....7.8.......");
        score.add(bar, {.drum = Drum::Snare}, shellGain, fills ? "....9...87......" : "....9.......9...");
        score.add(bar, {.drum = onRide ? Drum::Ride : Drum::HiHat}, metalGain,
                  opens ? "..6.8.6.8.6.8.6." : (fills ? "8.6.8.6........." : "8.6.8.6.8.6.8..."));
        if (opens) {
            score.add(bar, {.drum = Drum::Crash}, metalGain, "9...............");
        } else if (fills) {
            score.add(bar, {.drum = Drum::Tom, .pitchHz = highTomHz}, shellGain, "..........87....");
            score.add(bar, {.drum = Drum::Tom, .pitchHz = midTomHz}, shellGain, "............87..");
            score.add(bar, {.drum = Drum::Tom, .pitchHz = floorTomHz}, shellGain, "..............88");
        } else {
            // Fills step 14, which the pattern above leaves empty. On the hi-hat, the stroke that
            // starts the next bar damps this open one two steps later.
            score.add(bar, {.drum = onRide ? Drum::Ride : Drum::HiHat, .openness = 0.8f}, metalGain, "..............7.");
        }
    }
    return score.notes;
}

} // namespace bt6::drums
