#include "drums/Sets.h"
#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "support/PrivateHome.h"
#include "support/ProgramRuns.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace bt6::test {
namespace {

constexpr double trackRate = 48000.0, sessionRate = 44100.0;

/// Where the sound first reaches a tenth of its peak near each onset; -1 where there is none.
std::vector<std::int64_t> soundStarts(const Signal& left, const std::vector<std::int64_t>& onsets)
{
    const auto window = static_cast<std::int64_t>(0.03 * sessionRate);
    std::vector<std::int64_t> starts;
    for (const auto onset : onsets) {
        const auto from = std::max<std::int64_t>(0, onset - window);
        const auto part = std::span(left).subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(2 * window));
        const float top = peak(part);
        const auto first = std::ranges::find_if(part, [top](float sample) { return std::abs(sample) > 0.1f * top; });
        starts.push_back(top > 0.0f ? from + (first - part.begin()) : -1);
    }
    return starts;
}

struct Bounce {
    std::string said;
    Signal left;
};

/// Runs the program on one track, into a 44.1 kHz session; with a set in the snare lane unless `set` is empty, in the
/// input mode that `mode` names unless it is empty.
Bounce bounce(const std::string& host, const std::string& input, const std::string& set, const std::string& mode = {})
{
    const auto out = scratchPath("render-" + host + (set.empty() ? "-dry" : "") + mode + ".wav");
    std::vector<std::string> arguments{"--host", host, "--rate", "44100", "--out", out};
    if (!mode.empty())
        arguments.insert(arguments.end(), {"--mode", mode});
    if (!set.empty())
        arguments.insert(arguments.end(), {"--set", "snare:" + set});
    arguments.push_back(input);

    const auto program = platform::runProgramForOutput(buildPath("bin/bt6-ara-host"), arguments, 120'000, nullptr,
                                                       platform::CollectedStreams::OutputAndErrors);
    EXPECT_TRUE(exitedCleanly(program));
    Bounce result{.said = program.output};
    if (const auto wav = core::readAudioFile(out); wav && wav->sampleRate == static_cast<int>(sessionRate)) {
        const auto interleaved = wav->toFloat();
        for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(wav->channels))
            result.left.push_back(interleaved[i]);
    }
    return result;
}

/// A 48 kHz snare take written to a file, a kick set to replace it with, and the take's onsets in the session.
struct SnareTake {
    drums::Track track = drums::renderTrack(drums::crescendo({.force = 1.0f}, 8, 0.75, 0.7f), trackRate, 6.5);
    std::string input = drums::writeWav(scratchPath("Snare.wav"), track.mix, static_cast<int>(trackRate));
    std::string set = drums::writeSet(scratchPath("Snare.qub"), {.drum = drums::Drum::Kick});
    std::vector<std::int64_t> onsets = sessionOnsets(track);

    static std::vector<std::int64_t> sessionOnsets(const drums::Track& track)
    {
        std::vector<std::int64_t> onsets;
        for (const auto onset : track.onsets())
            onsets.push_back(std::llround(static_cast<double>(onset) * sessionRate / trackRate));
        return onsets;
    }
};

// The program is a host of documents for trying the plug-in by hand, and it has to play as a host does to show
// anything: at the session's rate, once the analysis is done, with a set loaded and its latency made up for.
TEST(AraHostProgram, BouncesA48kTrackInA44kSessionWithEveryHitReplacedOnItsOnsetInEveryHostKind)
{
    const SnareTake take;
    const auto& [track, input, set, onsets] = take;
    const auto length = static_cast<std::size_t>(onsets.back() + 0.2 * sessionRate);
    const auto before = static_cast<std::size_t>(onsets.front() - 0.03 * sessionRate);

    const auto dry = bounce("cubase", input, {});
    ASSERT_GE(dry.left.size(), length);
    for (const std::string host : {"other", "reaper", "cubase", "studio-one", "aax"}) {
        SCOPED_TRACE(host);
        const auto replaced = bounce(host, input, set);
        EXPECT_NE(replaced.said.find("analyses finished"), std::string::npos) << replaced.said;
        EXPECT_NE(replaced.said.find(": " + std::to_string(onsets.size()) + " notes"), std::string::npos)
            << replaced.said;
        ASSERT_GE(replaced.left.size(), length);

        // The kick that replaces the snare is another sound altogether, and it starts where each snare hit does.
        EXPECT_GT(errorDb(std::span(replaced.left).first(length), std::span(dry.left).first(length)), -3.0);
        const auto starts = soundStarts(replaced.left, onsets);
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(starts[i], onsets[i], 0.0005 * sessionRate) << i;
        EXPECT_EQ(peak(std::span(replaced.left).first(before)), 0.0f);
    }
}

// Live mode plays what the instance hears as the host plays the track, through its input or from its regions.
TEST(AraHostProgram, ALiveSessionPlaysEveryHitOfTheTrackInEveryHostKind)
{
    const SnareTake take;
    const auto& [track, input, set, onsets] = take;
    for (const std::string host : {"other", "cubase"}) {
        SCOPED_TRACE(host);
        const auto replaced = bounce(host, input, set, "live");
        EXPECT_NE(replaced.said.find(": " + std::to_string(onsets.size()) + " notes"), std::string::npos)
            << replaced.said;
        const auto starts = soundStarts(replaced.left, onsets);
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(starts[i], onsets[i], 0.002 * sessionRate) << i;
    }
}

} // namespace
} // namespace bt6::test
