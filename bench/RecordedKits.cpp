/*
 * Builds test tracks out of sampled drum kits, with the exact place of each stroke known. The
 * files of a drum are made mono, ordered by energy and scaled to full peak, and the kits are kept
 * for each sample rate once loaded. A track is mixed by drawing time, drum and force for each
 * stroke from a seeded generator, first for the lane itself and then, with bleed, for the other
 * lanes into the same audio. Hits point into the kept kits and do not own their takes.
 */
#include "RecordedKits.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "dsp/resample/Resampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <map>

namespace bt6::bench {

namespace {

constexpr float fullLevel = 0.9f;
// Gaps are drawn evenly in their logarithm between these two, so about half of them are shorter
// than 0.2 s, the geometric mean.
constexpr double shortestGapSeconds = 0.07;
constexpr double longestGapSeconds = 0.6;
constexpr double longestTakeSeconds = 2.0;
constexpr int hitsPerTrack = 150;
/// A part played only in fills: six of them, 6 s apart, the first 2.5 s in, each of six strokes about 150 ms apart.
/// The other drums' parts last about 37 s.
constexpr int fillsPerTrack = 6;
constexpr int strokesPerFill = 6;
constexpr double fillStrokeSeconds = 0.15;
// Less than the 0.15 s between strokes, so the random delay cannot swap two of them: they stay at
// least 0.13 s apart.
constexpr double fillStrokeSpreadSeconds = 0.02;
constexpr double fillEverySeconds = 6.0;
constexpr double firstFillSeconds = 2.5;

struct KitFiles {
    // Read through data() as a C string, so it has to view a whole, null-terminated literal.
    std::string_view folder;
    // Each pattern makes one drum, and its place in the list is the drum's index in PlayedHit. A
    // semicolon joins two wildcards into one drum. Lanes without patterns get no drums and play
    // nothing.
    core::PerLane<std::vector<const char*>> patterns;
    bool heldOut = false;
};

const std::array<KitFiles, 6> kitFiles{{
    {"BJA_Pacific", {{{"BD_*"}, {"SN_*"}, {"HH_*"}, {"TM_*", "TM2_*"}}}},
    {"ForzeeStereo", {{{"Kick-*"}, {"Snare-*"}, {"HiHatClosed-*"}, {"TomHigh-*", "TomMid-*", "TomLow-*"}}}},
    {"GMRockKit", {{{"Kick-*"}, {"Snare-*"}, {"HatClosed-*"}, {"Tom1-*", "Tom2-*", "TomFloor-*"}}}},
    {"Millo_MultiLayered3", {{{"bd_*"}, {"sd_*"}, {"hh_0*"}, {"t1_*", "t2_*", "ft_*"}}}},
    {"Millo_MultiLayered2", {{{"bd_*"}, {"jsnare_*"}, {"hhclosed_*"}, {"tom_*", "floortom_*"}}}, true},
    // A held-out kit shares no sample with the four above; The Black Pearl 1.0, for one, holds GMRockKit's drums again.
    {"ColomboAcousticDrumkit",
     {{{"bassdrum-*"},
       {"snare-opaque-2mics_normal-shot*;snare-opaque-normal-mic-normal_shot*"},
       {"hihat-closed-*"},
       {"tom-hi-*", "tom-mid-*", "tom-low-*"}}},
     true},
}};

std::vector<float> readMono(juce::AudioFormatReader& reader, int rate)
{
    const auto frames =
        static_cast<int>(std::min<double>(reader.lengthInSamples, longestTakeSeconds * reader.sampleRate));
    juce::AudioBuffer<float> stereo(2, frames);
    reader.read(&stereo, 0, frames, 0, true, true);
    // Adds right to left without halving, since loadDrum scales the sum to its peak anyway. A mono
    // file has been read into both channels by then.
    stereo.addFrom(0, 0, stereo, 1, 0, frames);
    // Fades the last tenth, 8820 of 88200 frames for a full 2 s at 44.1 kHz, so that a take cut at
    // the limit does not end in a click.
    stereo.applyGainRamp(0, frames - frames / 10, frames / 10, 1.0f, 0.0f);
    return dsp::resampleBuffer(std::span(stereo.getReadPointer(0), frames), static_cast<int>(reader.sampleRate),
                               rate);
}

RecordedDrum loadDrum(const juce::File& folder, const char* pattern, int rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto files = folder.findChildFiles(juce::File::findFiles, false, pattern);
    files.sort();

    RecordedDrum drum;
    for (const juce::File& file : files)
        if (const std::unique_ptr<juce::AudioFormatReader> reader{formats.createReaderFor(file)})
            drum.push_back({readMono(*reader, rate)});

    // Sorting has to come before the scaling below, which makes all peaks equal and so hides how
    // hard a stroke was. Equal energies keep the order of the sorted files.
    std::ranges::stable_sort(drum, {}, [](const Take& take) { return dsp::sumOfSquares(take.audio); });
    for (Take& take : drum) {
        juce::FloatVectorOperations::multiply(take.audio.data(), 1.0f / dsp::peakAbs(take.audio), take.audio.size());
        take.attack = detect::findOnsetStart(take.audio);
    }
    return drum;
}

std::vector<RecordedKit> loadKits(int rate)
{
    std::vector<RecordedKit> kits;
    for (const KitFiles& files : kitFiles) {
        const auto folder = juce::File("/usr/share/hydrogen/data/drumkits").getChildFile(files.folder.data());
        if (!folder.isDirectory()) {
            std::fprintf(stderr,
                         "Skipping the kit %s: its folder %s is missing (install hydrogen-drumkits and "
                         "hydrogen-data).\n",
                         files.folder.data(), folder.getFullPathName().toRawUTF8());
            // The result then holds fewer kits, and none when every folder is missing.
            continue;
        }
        kits.push_back({files.folder, {}, files.heldOut, static_cast<double>(rate)});
        for (int lane = 0; lane < core::laneCount; ++lane)
            for (const char* pattern : files.patterns[lane])
                kits.back().lanes[lane].push_back(loadDrum(folder, pattern, rate));
    }
    return kits;
}

/// Mixes one lane's part into the audio, which grows as needed.
std::vector<PlayedHit> playPart(std::span<const RecordedDrum> drums, double rate, float gain, float dynamicsDb,
                                int seed, std::vector<float>& audio, bool inFills = false)
{
    juce::Random random(seed);
    std::vector<PlayedHit> hits;
    // The start of a take indexes the audio and must not be negative. The earliest stroke falls at
    // 0.25 + 0.07 = 0.32 s, which leaves 14112 frames at 44.1 kHz for what lies ahead of the
    // attack.
    double seconds = 0.25;
    // Stroke 7 is stroke 1 of fill 1, counting from 0: 2.5 + 6 + 0.15 = 8.65 s, plus up to 0.02 s.
    const auto fillStroke = [&](int played) {
        const int fill = played / strokesPerFill;
        return firstFillSeconds + fill * fillEverySeconds + (played % strokesPerFill) * fillStrokeSeconds +
               random.nextDouble() * fillStrokeSpreadSeconds;
    };
    const int strokes = inFills ? fillsPerTrack * strokesPerFill : hitsPerTrack;
    while (!drums.empty() && std::ssize(hits) < strokes) {
        if (inFills)
            seconds = fillStroke(static_cast<int>(std::ssize(hits)));
        else
            seconds += shortestGapSeconds * std::pow(longestGapSeconds / shortestGapSeconds, random.nextDouble());
        const int drumIndex = random.nextInt(static_cast<int>(drums.size()));
        const RecordedDrum& drum = drums[static_cast<std::size_t>(drumIndex)];
        const float force = random.nextFloat();
        // Force stays below 1, so the index stays below the size. A force of 0.5 among 5 takes
        // picks layer 2 and, with 18 dB of dynamics, plays it 9 dB under the loudest.
        const auto layer = static_cast<std::size_t>(force * static_cast<float>(drum.size()));
        const Take& take = drum[layer];

        // Puts the attack, not the first frame of the take, at the drawn time, so that onset()
        // gives that time back.
        const std::int64_t start = std::llround(seconds * rate) - take.attack;
        audio.resize(std::max(audio.size(), start + take.audio.size()));
        const float strokeGain = gain * dsp::dbToGain(dynamicsDb * (force - 1.0f));
        juce::FloatVectorOperations::addWithMultiply(audio.data() + start, take.audio.data(), strokeGain,
                                                     take.audio.size());
        const Take* neighbour = drum.size() < 2 ? nullptr : &drum[layer > 0 ? layer - 1 : 1];
        hits.push_back({start, strokeGain, &take, neighbour, drumIndex});
    }
    return hits;
}

} // namespace

float PlayedHit::level() const
{
    return gain * dsp::peakAbs(take->audio);
}

std::span<const RecordedKit> recordedKits()
{
    return recordedKits(static_cast<int>(recordingRate));
}

std::span<const RecordedKit> recordedKits(int rate)
{
    // Nodes of a map do not move when another rate is added, so spans and take pointers handed out
    // earlier stay valid. Calls have to come from one thread at a time.
    static std::map<int, std::vector<RecordedKit>> byRate;
    auto found = byRate.find(rate);
    if (found == byRate.end())
        found = byRate.emplace(rate, loadKits(rate)).first;
    return found->second;
}

RecordedTrack playTrack(const RecordedKit& kit, core::Lane lane, bool bleed, int seed, Playing playing)
{
    const float level = fullLevel * dsp::dbToGain(playing.gainDb);
    constexpr int seedStep = 7919;
    // Each lane has a seed of its own: with seed 1, lane 0 gets 8919 and lane 2 gets 10919. The
    // lane's own part is thus the same with and without bleed.
    const auto seedOf = [seed](int played) { return 1000 * (played + 1) + seedStep * seed; };
    RecordedTrack track{.rate = kit.rate};
    track.hits = playPart(kit.lanes[lane], kit.rate, level, playing.dynamicsDb, seedOf(lane), track.audio,
                          playing.inFills);
    std::vector<std::pair<std::int64_t, core::Lane>> bled;
    // These parts leave inFills at its default, so they run on even when the lane itself plays
    // only fills.
    for (int other = 0; other < core::laneCount; ++other)
        if (bleed && other != lane)
            for (const PlayedHit& hit : playPart(kit.lanes[other], kit.rate, level * dsp::dbToGain(playing.bleedDb),
                                                 playing.dynamicsDb, seedOf(other), track.audio))
                bled.emplace_back(hit.onset(), static_cast<core::Lane>(other));
    // The parts were appended lane by lane, so their onsets still have to be merged into one
    // order; equal onsets go by lane.
    std::ranges::sort(bled);
    for (const auto& [onset, from] : bled) {
        track.bleedOnsets.push_back(onset);
        track.bleedLanes.push_back(from);
    }
    return track;
}

} // namespace bt6::bench
