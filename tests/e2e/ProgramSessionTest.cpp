#include "core/Lane.h"
#include "core/bytes/Fnv1a.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The standalone program keeps its session (the lanes' sets, the mix, the recording) in its settings file while it
// works, so that a kill or a request to end at any moment leaves a session that the next start brings back.

namespace bt6::test {
namespace {

using namespace std::chrono_literals;

constexpr float snareLevel = 0.3125f;

juce::File settingsFile()
{
    return juce::File(juce::String(homeFolder().string())).getChildFile(".config/Brontal 6.settings");
}

/// The program's settings, as JUCE's standalone wrapper opens them.
std::unique_ptr<juce::PropertiesFile> openSettings()
{
    juce::PropertiesFile::Options asTheProgramDoes;
    asTheProgramDoes.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile>(settingsFile(), asTheProgramDoes);
}

/// What the settings file holds of a session.
struct Session {
    std::map<int, std::string> laneSets;
    std::optional<float> snareLevel;
    std::string recording;
    bool paired = false;          ///< the recording was kept with this state, so the next start reopens it with it
    std::int64_t trackLength = 0; ///< of the track that the hit map was analysed from, in samples
};

/// A file without the tag comes from before it, when the state and the recording were always written at once.
bool pairedInFile(const juce::PropertiesFile& settings)
{
    if (!settings.containsKey("recordingTag"))
        return true;
    const auto kept = settings.getValue("filterState") + "\n" + settings.getValue("recording");
    const auto digest = core::Fnv1a64().addText(kept.toStdString()).value();
    return settings.getValue("recordingTag") == juce::String::toHexString(static_cast<juce::int64>(digest));
}

std::string_view payloadOf(const Chunk& chunk)
{
    constexpr std::size_t headerBytes = 24, checksumBytes = 4;
    return chunk.size() < headerBytes + checksumBytes ? std::string_view()
                                                      : std::string_view(chunk).substr(headerBytes);
}

/// Reads little-endian numbers and counted texts; past the end it gives zeros.
struct Reader {
    std::string_view bytes;
    std::size_t at = 0;

    template <typename Number>
    Number number()
    {
        Number value{};
        if (at + sizeof value <= bytes.size())
            std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string text()
    {
        const auto length = number<std::uint16_t>();
        const auto text = at <= bytes.size() ? std::string(bytes.substr(at, length)) : std::string();
        at += length;
        return text;
    }
};

std::optional<Session> sessionOnDisk()
{
    if (!settingsFile().existsAsFile())
        return std::nullopt;
    const auto settings = openSettings();
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(settings->getValue("filterState")) || state.getSize() == 0)
        return std::nullopt;

    Session session;
    session.recording = settings->getValue("recording").toStdString();
    session.paired = pairedInFile(*settings);
    const auto setsChunk = findChunk(state, "QUBL"), parametersChunk = findChunk(state, "PRM6"),
               mapChunk = findChunk(state, "HMAP");
    Reader sets{payloadOf(setsChunk), 4};
    for (int lane = 0; lane < 6 && sets.at < sets.bytes.size(); ++lane) {
        const bool present = sets.number<std::uint8_t>() != 0;
        auto path = sets.text();
        sets.number<std::uint64_t>();
        if (present)
            session.laneSets[lane] = std::move(path);
    }
    Reader parameters{payloadOf(parametersChunk), 4};
    for (auto count = parameters.number<std::uint32_t>(); count > 0 && parameters.at < parameters.bytes.size();
         --count) {
        const auto id = parameters.text();
        const auto value = parameters.number<float>();
        if (id == "snare.level")
            session.snareLevel = value;
    }
    const auto map = payloadOf(mapChunk);
    if (const auto head = map.find("BTMP"); head != std::string_view::npos)
        session.trackLength = Reader{map, head + 28}.number<std::int64_t>();
    return session;
}

struct Fixture {
    std::string snare = drums::writeSet(scratchPath("Snare.qub"), drums::makeSetOf({decayingNoise(3000, 2)}));
    drums::Track take = drums::renderTrack(drums::pulse({drums::Drum::Snare}, 16, 0.5), 44100.0);
    std::string recording = drums::writeWav(scratchPath("Take.wav"), take.mix, 44100);

    /// A session as the user left it, before the program has saved it itself. Outside kit mode only the lane that is
    /// edited keeps a set.
    void seed() const
    {
        const auto settings = openSettings();
        settings->setValue("filterState", stateOf({parametersChunk({{"snare.level", snareLevel}}),
                                                   laneSetsChunk({{core::Lane::Snare, snare}})})
                                              .toBase64Encoding());
        settings->setValue("recording", juce::String(recording));
        ASSERT_TRUE(settings->saveIfNeeded());
    }

    /// Whether the file holds this session; with `analysed`, also the hit map of its recording.
    ::testing::AssertionResult holdsTheSession(bool analysed) const
    {
        const auto session = sessionOnDisk();
        if (!session)
            return ::testing::AssertionFailure() << "no session in the settings file";
        if (session->laneSets != std::map<int, std::string>{{core::Lane::Snare, snare}})
            return ::testing::AssertionFailure() << "the lane's set lost";
        if (session->snareLevel != snareLevel)
            return ::testing::AssertionFailure() << "the mix lost";
        if (session->recording != recording)
            return ::testing::AssertionFailure() << "the recording lost: \"" << session->recording << "\"";
        if (!session->paired)
            return ::testing::AssertionFailure() << "the recording kept with another state";
        if (analysed && session->trackLength != static_cast<std::int64_t>(take.mix.size()))
            return ::testing::AssertionFailure() << "a track of " << session->trackLength << " samples";
        return ::testing::AssertionSuccess();
    }
};

/// The built program, started in the test's home.
class Program {
public:
    Program()
    {
        const auto path = buildPath("Brontal 6");
        pid = fork();
        if (pid == 0) {
            execl(path.c_str(), path.c_str(), nullptr);
            std::_Exit(127);
        }
    }

    ~Program()
    {
        if (!ended)
            signal(SIGKILL), endStatus(30s);
    }

    void signal(int number) const { kill(pid, number); }

    /// The wait status once the program has ended; none when it has not ended within the limit.
    std::optional<int> endStatus(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        ended = true;
        return status;
    }

private:
    pid_t pid = -1;
    bool ended = false;
};

/// The limits only end a test that has already failed.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 120s)
{
    for (const auto until = std::chrono::steady_clock::now() + limit; !done();) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

bool endedCleanly(const std::optional<int>& status)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

TEST(ProgramSession, ComesBackAfterAKillAndIsKeptWhenTheProgramIsAskedToEnd)
{
    const Fixture fixture;
    fixture.seed();
    {
        // The recording is loaded again and analysed, and its hit map written once it has settled: a kill then
        // loses nothing.
        Program program;
        ASSERT_TRUE(waitFor([&] { return fixture.holdsTheSession(true); })) << fixture.holdsTheSession(true).message();
        program.signal(SIGKILL);
        ASSERT_TRUE(program.endStatus(60s));
    }
    EXPECT_TRUE(fixture.holdsTheSession(true));

    for (const int request : {SIGTERM, SIGINT}) {
        ASSERT_TRUE(settingsFile().deleteFile());
        fixture.seed();
        Program program;
        ASSERT_TRUE(waitFor([&] { return fixture.holdsTheSession(true); }))
            << request << fixture.holdsTheSession(true).message();
        program.signal(request);
        EXPECT_TRUE(endedCleanly(program.endStatus(60s))) << request;
        EXPECT_TRUE(fixture.holdsTheSession(true)) << request;
    }
}

// A recording that has gone at the start stays the session's until it is back, and a settings file that cannot be read
// goes aside whole before the program writes its new session.
TEST(ProgramSession, KeepsARecordingThatHasGoneAndSetsAsideASettingsFileThatCannotBeRead)
{
    const Fixture fixture;
    fixture.seed();
    const juce::File take(fixture.recording), moved = take.getSiblingFile("Moved.wav");
    ASSERT_TRUE(take.moveFileTo(moved));
    for (const bool back : {false, true}) {
        Program program;
        // The program writes a session of its own, with its tag, once the one that it restored has settled.
        const auto written = [&] {
            return openSettings()->containsKey("recordingTag") && fixture.holdsTheSession(back);
        };
        ASSERT_TRUE(waitFor(written)) << back << fixture.holdsTheSession(back).message();
        program.signal(SIGTERM);
        EXPECT_TRUE(endedCleanly(program.endStatus(60s))) << back;
        EXPECT_TRUE(fixture.holdsTheSession(back)) << back;
        if (!back) {
            ASSERT_TRUE(moved.moveFileTo(take));
        }
    }

    const auto whole = settingsFile().loadFileAsString();
    ASSERT_TRUE(settingsFile().replaceWithText(whole.substring(0, whole.length() / 2)));
    const auto cut = settingsFile().loadFileAsString();
    const auto aside = settingsFile().getSiblingFile("Brontal 6.settings.damaged");
    Program program;
    EXPECT_TRUE(waitFor([&] { return aside.existsAsFile(); }));
    program.signal(SIGTERM);
    EXPECT_TRUE(endedCleanly(program.endStatus(60s)));
    EXPECT_EQ(aside.loadFileAsString(), cut);
    EXPECT_TRUE(settingsFile().existsAsFile());
}

/// Run by tests/e2e/standalone/kill-at-random.sh, not by the suite.
TEST(ProgramSession, DISABLED_ComesBackAfterKillsAtRandomMoments)
{
    const char* wanted = std::getenv("BT6_KILL_ROUNDS");
    const int rounds = wanted != nullptr ? std::atoi(wanted) : 100;
    const Fixture fixture;
    fixture.seed();
    std::mt19937 random(std::random_device{}());
    int lost = 0, unended = 0, uncleanEnds = 0, analysedAtKill = 0, lostHitMaps = 0, drafts = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto waitMs = std::uniform_int_distribution<int>(200, 9000)(random);
        const int roll = std::uniform_int_distribution<int>(0, 9)(random);
        const int request = roll < 7 ? SIGKILL : roll < 8 ? SIGINT : roll < 9 ? SIGTERM : SIGHUP;
        {
            Program program;
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            program.signal(request);
            const auto status = program.endStatus(60s);
            unended += status ? 0 : 1;
            if (request != SIGKILL && status && !endedCleanly(status))
                ++uncleanEnds;
        }
        const auto kept = fixture.holdsTheSession(false);
        lost += kept ? 0 : 1;
        // Once written, the recording's hit map stays: it is analysed again only when it goes.
        const bool analysed = fixture.holdsTheSession(true);
        lostHitMaps += analysedAtKill > 0 && !analysed ? 1 : 0;
        analysedAtKill += analysed ? 1 : 0;
        if (!kept)
            std::cout << "round " << round << ", signal " << request << " after " << waitMs << " ms: " << kept.message()
                      << "\n";
        for (const auto& entry : juce::RangedDirectoryIterator(settingsFile().getParentDirectory(), false, "*.tmp"))
            drafts += entry.getFile().getFileName().contains(".bt6w-") ? 1 : 0;
    }
    std::cout << rounds << " rounds: " << lost << " sessions lost, " << unended << " programs that did not end, "
              << uncleanEnds << " requests to end that did not end cleanly, " << analysedAtKill
              << " with the recording's hit map kept, " << lostHitMaps << " that lost it again, " << drafts
              << " drafts seen after a kill\n";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unended, 0);
    EXPECT_EQ(uncleanEnds, 0);
    EXPECT_GT(analysedAtKill, 0);
    EXPECT_EQ(lostHitMaps, 0);
}

} // namespace
} // namespace bt6::test
