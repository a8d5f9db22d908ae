#include "drums/Sets.h"
#include "drums/Track.h"
#include "params/Catalogue.h"
#include "params/InputMode.h"
#include "params/lane/LaneSynthState.h"
#include "platform/ProgramOutput.h"
#include "state/StateBlock.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

// The installed plug-in in Ardour, as a user meets it: scanned, inserted on a track that plays a drum recording,
// rendered by the host's own exporter, and saved and opened again. Ardour runs headless on its dummy back-end.

namespace bt6::test {
namespace {

namespace files = std::filesystem;

// The exporter starts its dummy engine at this rate whatever the session's, and refuses a session at another.
constexpr double rate = 48000.0;
constexpr int hitCount = 5;
constexpr double ringHz = 1000.0;
constexpr int toolTimeoutSeconds = 60;
constexpr int killAfterSeconds = 5;
constexpr int timedOutExit = 124, killedAfterTimeoutExit = 137; ///< what `timeout` returns
constexpr int exporterHangRetries = 2, exporterSpoiltRetries = 4;
constexpr double inaudibleDb = -120.0;
constexpr const char* luaSession = "/usr/bin/ardour7-lua";
constexpr const char* exporter = "/usr/bin/ardour7-export";
constexpr const char* ardourWindow = "/usr/bin/ardour";
constexpr const char* windowDriver = "/usr/bin/xdotool";
constexpr int windowSeconds = 90;
constexpr const char* ardourLibraries = "/usr/lib/ardour7";
constexpr const char* sessionName = "Replaced";
constexpr std::uint8_t movedSnareNote = 40; ///< E1, where the note map puts the snare
constexpr double movedSnareHz = 82.41;

/// How a tool ended, and what it printed on either stream.
using ToolRun = platform::ProgramOutput;

/// The processor features that Ardour may use, as its `ARDOUR_FPU_FLAGS` spells them, with everything this processor
/// has but AVX-512. Ardour 7.3's AVX-512 mix routine writes four samples past the end of its destination when that
/// starts 16 bytes into a 64-byte line and its source 48, or the other way round; an export channel mixes its delay
/// line into its buffer that way every block, so where glibc happened to put the two decided whether an export
/// damaged its own heap (and its file) dozens of times or never, with or without a plug-in in the session. Its AVX
/// routines have no such fault.
std::string ardourProcessorFeatures()
{
    enum Feature : unsigned {
        FlushToZero = 0x1,
        DenormalsAreZero = 0x2,
        Sse = 0x4,
        Sse2 = 0x8,
        Avx = 0x10,
        Fma = 0x40,
    };
    unsigned features = FlushToZero | DenormalsAreZero | Sse | Sse2;
    if (__builtin_cpu_supports("avx"))
        features |= Avx;
    if (__builtin_cpu_supports("fma"))
        features |= Fma;
    return "ARDOUR_FPU_FLAGS=" + std::to_string(features);
}

/// Runs `command` under `timeout`, which ends it and whatever it started once it outlasts `seconds`, and ends itself
/// with the signal that ended the tool. Ardour's tools run without their AVX-512 routines.
ToolRun runTool(const juce::StringArray& command, int seconds = toolTimeoutSeconds)
{
    std::vector<std::string> bounded{"--kill-after=" + std::to_string(killAfterSeconds), std::to_string(seconds),
                                     "/usr/bin/env", ardourProcessorFeatures()};
    for (const auto& word : command)
        bounded.push_back(word.toStdString());
    return platform::runProgramForOutput("/usr/bin/timeout", bounded, (seconds + 2 * killAfterSeconds) * 1000, nullptr,
                                         platform::CollectedStreams::OutputAndErrors);
}

bool timedOut(const ToolRun& run)
{
    // `timeout` sends its last signal to its own process group, itself included.
    return run.end == platform::ProgramEnd::TimedOut || run.exitStatus == timedOutExit ||
           run.exitStatus == killedAfterTimeoutExit || (run.crashed && run.signal == SIGKILL);
}

/// The words of the glibc heap check that stopped the tool, or empty. Which check catches Ardour's damage depends on
/// where it lands, so each check's own words count.
std::string heapCheckIn(const ToolRun& run)
{
    constexpr std::array heapChecks{"double free or corruption",
                                    "free(): invalid",
                                    "munmap_chunk(): invalid pointer",
                                    "corrupted size vs. prev_size",
                                    "corrupted double-linked list",
                                    "malloc(): ",
                                    "malloc_consolidate(): invalid chunk size",
                                    "malloc assertion failure",
                                    "realloc(): invalid"};
    const auto found = std::ranges::find_if(
        heapChecks, [&](const char* words) { return run.output.find(words) != std::string::npos; });
    return run.crashed && found != heapChecks.end() ? *found : "";
}

std::string endOf(const ToolRun& run)
{
    if (timedOut(run))
        return "hung";
    if (run.crashed)
        return "ended on signal " + std::to_string(run.signal) + " (SIG" + sigabbrev_np(run.signal) + ")";
    return run.end == platform::ProgramEnd::NotStarted ? "did not start" : "exit " + std::to_string(run.exitStatus);
}

::testing::AssertionResult succeeded(const ToolRun& run, const std::string& expected)
{
    if (run.end == platform::ProgramEnd::Succeeded && run.output.find(expected) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << endOf(run) << ", no \"" << expected << "\" in:\n" << run.output;
}

/// What one run of Ardour's exporter came to.
enum class ExportEnd { Finished, Hung, Spoilt, Failed };

struct ExportOutcome {
    ExportEnd end = ExportEnd::Failed;
    std::string why;    ///< how a run that did not finish ended, in words
    std::string output; ///< what it printed
    Signal rendered;    ///< the first channel of a finished export
};

/// A snare that rings on at a pitch, by which it is known in the output.
Signal ringingSnare()
{
    auto sound = drums::render({}, rate);
    sound.resize(static_cast<std::size_t>(0.3 * rate));
    const auto ring = sine(sound.size(), ringHz, rate, 0.2f);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] += ring[i] * (1.0f - static_cast<float>(i) / static_cast<float>(sound.size()));
    return sound;
}

const drums::Track& snareHits()
{
    static const auto track = drums::renderTrack(drums::pulse({.seed = 7}, hitCount, 0.5), rate, 3.0);
    return track;
}

/// How many hits are followed, `lagSamples` later, by the set's ring.
int countRings(const Signal& output, std::int64_t lagSamples)
{
    const auto window = static_cast<std::size_t>(0.1 * rate);
    return static_cast<int>(std::ranges::count_if(snareHits().onsets(), [&](std::int64_t onset) {
        const auto start = static_cast<std::size_t>(onset + lagSamples) + window;
        return start + window <= output.size() &&
               amplitudeAt(std::span(output).subspan(start, window), ringHz, rate) > 0.03;
    }));
}

std::int64_t firstSound(const Signal& signal)
{
    const auto loud = std::ranges::find_if(signal, [](float sample) { return std::abs(sample) > 0.01f; });
    return loud - signal.begin();
}

Signal firstChannelOf(const files::path& wav)
{
    juce::WavAudioFormat format;
    const std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(juce::File(wav.string())), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
}

/// How many frames `moved` lies later (or, negative, earlier) than `original` when it is that render bit for bit
/// placed at most `reach` frames away in a file of the same length; none when it is another render. The frames
/// that the move brings in at one end are not compared.
std::optional<int> framesMoved(const Signal& original, const Signal& moved, int reach = 1024)
{
    const auto length = static_cast<std::ptrdiff_t>(original.size());
    if (moved.size() != original.size() || std::ranges::all_of(original, [](float sample) { return sample == 0.0f; }))
        return std::nullopt;
    for (int frames = -reach; frames <= reach; ++frames) {
        const auto overlap = length - std::abs(frames);
        if (overlap <= 0)
            continue;
        const auto from = original.begin() + std::max(0, -frames);
        if (std::equal(from, from + overlap, moved.begin() + std::max(0, frames)))
            return frames;
    }
    return std::nullopt;
}

/// Judges a run of the exporter that rendered a session as long as the snare recording into `wav`. A run that
/// crashed is not kept whatever it printed or wrote: its "Done" reaches the output only as it exits, and its file may
/// hold the damage that crashed it.
ExportOutcome judgeExport(const ToolRun& run, const files::path& wav)
{
    ExportOutcome outcome{.end = ExportEnd::Spoilt, .why = endOf(run), .output = run.output};
    if (timedOut(run)) {
        outcome.end = ExportEnd::Hung;
        return outcome;
    }
    if (run.crashed) {
        if (const auto check = heapCheckIn(run); !check.empty())
            outcome.why += " on glibc's heap check \"" + check + "\"";
        return outcome;
    }
    if (run.end != platform::ProgramEnd::Succeeded) {
        outcome.end = ExportEnd::Failed;
        return outcome;
    }
    if (run.output.find("* Done.") == std::string::npos) {
        outcome.why = "exited without saying that it was done";
        return outcome;
    }
    auto rendered = firstChannelOf(wav);
    if (rendered.size() != snareHits().mix.size()) {
        outcome.why = "wrote " + std::to_string(rendered.size()) + " of the session's " +
                      std::to_string(snareHits().mix.size()) + " frames";
        return outcome;
    }
    outcome.end = ExportEnd::Finished;
    outcome.why.clear();
    outcome.rendered = std::move(rendered);
    return outcome;
}

/// A VST3 preset as hosts keep it: a header, the chunks' bytes, then a list of where each chunk lies.
class Vst3Preset {
public:
    explicit Vst3Preset(const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const char*>(bytes.getData());
        const auto total = bytes.getSize();
        if (total < headerBytes)
            return;
        classId.assign(data + classIdOffset, classIdBytes);
        const auto listAt = static_cast<std::size_t>(juce::ByteOrder::littleEndianInt64(data + listOffsetAt));
        if (listAt > total - listHeaderBytes)
            return;
        const auto count = static_cast<std::size_t>(juce::ByteOrder::littleEndianInt(data + listAt + tagBytes));
        for (std::size_t i = 0; i < count && listAt + listHeaderBytes + (i + 1) * entryBytes <= total; ++i) {
            const auto* entry = data + listAt + listHeaderBytes + i * entryBytes;
            const auto offset = static_cast<std::size_t>(juce::ByteOrder::littleEndianInt64(entry + tagBytes));
            const auto size =
                static_cast<std::size_t>(juce::ByteOrder::littleEndianInt64(entry + tagBytes + sizeof(std::int64_t)));
            if (offset <= total && size <= total - offset)
                chunks.emplace_back(std::string(entry, tagBytes), std::string(data + offset, size));
        }
    }

    void setComponentState(const juce::MemoryBlock& state)
    {
        std::erase_if(chunks, [](const auto& chunk) { return chunk.first == componentTag; });
        chunks.emplace(chunks.begin(), componentTag,
                       std::string(static_cast<const char*>(state.getData()), state.getSize()));
    }

    std::string componentState() const
    {
        const auto found = std::ranges::find(chunks, std::string(componentTag), &Chunk::first);
        return found == chunks.end() ? std::string() : found->second;
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        out.write("VST3", tagBytes);
        out.writeInt(formatVersion);
        out.write(classId.data(), classId.size());
        std::int64_t listAt = headerBytes;
        for (const auto& chunk : chunks)
            listAt += static_cast<std::int64_t>(chunk.second.size());
        out.writeInt64(listAt);
        for (const auto& chunk : chunks)
            out.write(chunk.second.data(), chunk.second.size());
        out.write("List", tagBytes);
        out.writeInt(static_cast<int>(chunks.size()));
        std::int64_t offset = headerBytes;
        for (const auto& chunk : chunks) {
            out.write(chunk.first.data(), tagBytes);
            out.writeInt64(offset);
            out.writeInt64(static_cast<std::int64_t>(chunk.second.size()));
            offset += static_cast<std::int64_t>(chunk.second.size());
        }
        return out.getMemoryBlock();
    }

private:
    using Chunk = std::pair<std::string, std::string>;
    static constexpr std::size_t tagBytes = 4, classIdOffset = 8, classIdBytes = 32, listOffsetAt = 40,
                                 headerBytes = 48, listHeaderBytes = 8, entryBytes = 20;
    static constexpr int formatVersion = 1;
    static constexpr const char* componentTag = "Comp";

    std::string classId;
    std::vector<Chunk> chunks;
};

/// An Ardour session on disk, changed the way its editor would change it.
class ArdourSession {
public:
    explicit ArdourSession(files::path folderToUse) : folder(std::move(folderToUse)) {}

    const files::path& path() const { return folder; }

    bool open()
    {
        xml = juce::parseXML(juce::File(sessionFile().string()));
        return xml != nullptr && plugin() != nullptr && stateNode() != nullptr;
    }

    void save() const { xml->writeTo(juce::File(sessionFile().string())); }

    /// Places a mono recording at the start of the track's playlist, and makes the session as long.
    void placeRecording(const std::string& wavName, std::int64_t lengthSamples)
    {
        const auto superclocksPerSecond = xml->getChildByName("TempoMap")->getStringAttribute("superclocks-per-second");
        const auto length = "a" + juce::String(lengthSamples * superclocksPerSecond.getLargeIntValue() /
                                               static_cast<std::int64_t>(rate));
        const auto source = nextId(), wholeFile = nextId(), placed = nextId(), range = nextId();

        auto* sources = replaceChild("Sources");
        auto* node = sources->createNewChildElement("Source");
        for (const auto& [key, value] :
             std::initializer_list<std::pair<const char*, juce::String>>{{"name", wavName},
                                                                         {"type", "audio"},
                                                                         {"flags", ""},
                                                                         {"id", source},
                                                                         {"captured-for", ""},
                                                                         {"channel", "0"},
                                                                         {"origin", ""},
                                                                         {"gain", "1"}})
            node->setAttribute(key, value);

        replaceChild("Regions")->addChildElement(region(wavName, wholeFile, source, length, true));
        trackPlaylist()->addChildElement(region(wavName, placed, source, length, false));

        auto* location = replaceChild("Locations")->createNewChildElement("Location");
        for (const auto& [key, value] :
             std::initializer_list<std::pair<const char*, juce::String>>{{"id", range},
                                                                         {"name", "session"},
                                                                         {"start", "a0"},
                                                                         {"end", length},
                                                                         {"flags", "IsSessionRange"},
                                                                         {"locked", "0"},
                                                                         {"timestamp", "0"},
                                                                         {"cue", "0"}})
            location->setAttribute(key, value);
    }

    Vst3Preset pluginState() const
    {
        juce::MemoryOutputStream decoded;
        juce::Base64::convertFromBase64(decoded, stateNode()->getAllSubText().trim());
        return Vst3Preset(decoded.getMemoryBlock());
    }

    void setPluginState(const Vst3Preset& preset)
    {
        const auto bytes = preset.bytes();
        auto* node = stateNode();
        node->deleteAllTextElements();
        node->addTextElement(juce::Base64::toBase64(bytes.getData(), bytes.getSize()));
    }

    /// Takes the plug-in off its track; the track and its recording stay as they are.
    void removePlugin()
    {
        for (auto* route : xml->getChildByName("Routes")->getChildIterator())
            if (auto* found = pluginOn(*route))
                route->removeChildElement(found, true);
    }

private:
    files::path sessionFile() const { return folder / (std::string(sessionName) + ".ardour"); }

    static juce::XmlElement* pluginOn(const juce::XmlElement& route)
    {
        for (auto* processor : route.getChildWithTagNameIterator("Processor"))
            if (processor->getStringAttribute("type") == "vst3" && processor->getStringAttribute("name") == "Brontal 6")
                return processor;
        return nullptr;
    }

    juce::XmlElement* plugin() const
    {
        for (auto* route : xml->getChildByName("Routes")->getChildIterator())
            if (auto* found = pluginOn(*route))
                return found;
        return nullptr;
    }

    /// The plug-in's state as the host keeps it, in base64.
    juce::XmlElement* stateNode() const
    {
        const auto* vst3 = plugin()->getChildByName("vst3");
        return vst3 == nullptr ? nullptr : vst3->getChildByName("chunk");
    }

    juce::XmlElement* trackPlaylist() const
    {
        for (auto* playlist : xml->getChildByName("Playlists")->getChildIterator())
            if (playlist->getStringAttribute("name") == "Drums")
                return playlist;
        return nullptr;
    }

    juce::XmlElement* replaceChild(const char* name)
    {
        if (auto* old = xml->getChildByName(name)) {
            auto* fresh = new juce::XmlElement(name);
            xml->replaceChildElement(old, fresh);
            return fresh;
        }
        return xml->createNewChildElement(name);
    }

    juce::String nextId()
    {
        const auto id = xml->getIntAttribute("id-counter");
        xml->setAttribute("id-counter", id + 1);
        return juce::String(id);
    }

    static juce::XmlElement* region(const std::string& wavName, const juce::String& id, const juce::String& source,
                                    const juce::String& length, bool wholeFile)
    {
        auto* node = new juce::XmlElement("Region");
        node->setAttribute("name", files::path(wavName).stem().string());
        for (const char* off : {"muted", "locked", "video-locked", "automatic", "import", "external", "sync-marked",
                                "left-of-split", "right-of-split", "hidden", "position-locked", "valid-transients",
                                "layering-index", "contents", "envelope-active", "default-fade-in", "default-fade-out"})
            node->setAttribute(off, "0");
        for (const char* on :
             {"opaque", "stretch", "shift", "fade-in-active", "fade-out-active", "scale-amplitude", "channels"})
            node->setAttribute(on, "1");
        node->setAttribute("whole-file", wholeFile ? "1" : "0");
        node->setAttribute("start", "a0");
        node->setAttribute("length", length + "@a0");
        node->setAttribute("sync-position", "a0");
        node->setAttribute("ancestral-start", "a0");
        node->setAttribute("ancestral-length", "a0@a0");
        node->setAttribute("tags", "");
        node->setAttribute("id", id);
        node->setAttribute("type", "audio");
        node->setAttribute("first-edit", "nothing");
        node->setAttribute("source-0", source);
        node->setAttribute("master-source-0", source);
        return node;
    }

    files::path folder;
    std::unique_ptr<juce::XmlElement> xml;
};

/// Ardour for the test's private user, with the plug-in installed and scanned.
class Ardour : public ::testing::Test {
protected:
    static bool installed() { return files::exists(luaSession) && files::exists(exporter) && files::exists(scanner()); }

    static files::path scanner() { return files::path(ardourLibraries) / "ardour-vst3-scanner"; }
    static files::path bundle() { return homeFolder() / ".vst3" / "Brontal 6.vst3"; }

    void SetUp() override
    {
#if BT6_SANITIZED
        GTEST_SKIP() << "a sanitized plug-in loads only into a host built with the same sanitizer; Ardour is not";
#endif
        if (!installed())
            GTEST_SKIP() << "Ardour 7 is not installed (Debian's package ardour); the real-host test did not run";
        ASSERT_TRUE(succeeded(runTool({sourcePath("scripts/install"), buildPath("")}), "Installed"));
        showDummyBackend();
        // Ardour trusts a scan only when its cache is newer than the module, to the second.
        const auto module = bundle() / "Contents" / "x86_64-linux" / "Brontal 6.so";
        files::last_write_time(module, files::last_write_time(module) - std::chrono::minutes(1));
        ASSERT_TRUE(succeeded(runTool({"/usr/bin/env", "LD_LIBRARY_PATH=" + juce::String(ardourLibraries),
                                       scanner().string(), "-f", bundle().string()}),
                              "Found Plugin: Brontal 6"));
    }

    static void showDummyBackend()
    {
        const auto config = homeFolder() / ".config" / "ardour7" / "config";
        files::create_directories(config.parent_path());
        std::ofstream(config) << R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                 R"(<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>)";
    }

    static ToolRun lua(const juce::StringArray& arguments)
    {
        juce::StringArray command{luaSession, sourcePath("tests/e2e/ardour/session.lua")};
        command.addArray(arguments);
        return runTool(command);
    }

    /// The master bus of the session, rendered by Ardour's own exporter; empty when no export finished.
    static Signal exportMaster(const ArdourSession& session, const std::string& wavName)
    {
        const auto wav = files::path(scratchPath(wavName));
        int attempts = 0;
        const auto exportOnce = [&] {
            files::remove(wav);
            const auto copy = cleanCopy(session, files::path(wavName).stem().string() + "-" + std::to_string(++attempts));
            return judgeExport(runTool({exporter, "-b", "float", "-o", wav.string(), copy.string(), sessionName}), wav);
        };
        // Ardour 7.3's exporter now and then waits for ever on its own butler before it renders a frame. Run with its
        // AVX-512 routines (see `ardourProcessorFeatures`), it also damaged its own heap and its file now and then;
        // should a run still end on a signal or leave a short file, it is not kept. Such runs are tried again, each
        // kind within its own budget and in any order, from a copy of the session that no exporter has opened; a
        // plug-in that held up or spoilt every export still fails.
        auto outcome = exportOnce();
        for (int hangs = 0, spoilt = 0; (outcome.end == ExportEnd::Hung && hangs++ < exporterHangRetries) ||
                                        (outcome.end == ExportEnd::Spoilt && spoilt++ < exporterSpoiltRetries);) {
            std::cout << "Ardour's exporter " << outcome.why << " on " << wavName
                      << "; exporting a fresh copy of the session again" << std::endl;
            outcome = exportOnce();
        }
        EXPECT_EQ(outcome.end, ExportEnd::Finished) << "Ardour's exporter " << outcome.why << ":\n" << outcome.output;
        return std::move(outcome.rendered);
    }

    /// A fresh copy of the session's folder, which no exporter has opened.
    static files::path cleanCopy(const ArdourSession& session, const std::string& name)
    {
        const auto copy = files::path(scratchPath("Exported sessions/" + name + "/" + sessionName));
        files::remove_all(copy);
        files::copy(session.path(), copy, files::copy_options::recursive);
        return copy;
    }

    /// A session whose track plays the snare recording into the plug-in, which holds `state`. Empty when Ardour
    /// did not make one.
    std::optional<ArdourSession> sessionPlaying(const juce::MemoryBlock& state)
    {
        ArdourSession session(homeFolder() / "Sessions" / sessionName);
        const auto made = lua({"create", session.path().string(), sessionName, juce::String(static_cast<int>(rate))});
        latencyInArdour = latencyReported(made.output);
        if (!succeeded(made, "saved") || !session.open()) {
            ADD_FAILURE() << made.output;
            return std::nullopt;
        }

        const std::string wavName = "Snare Take.wav";
        drums::writeWav((session.path() / "interchange" / sessionName / "audiofiles" / wavName).string(),
                        snareHits().mix, static_cast<int>(rate));
        session.placeRecording(wavName, static_cast<std::int64_t>(snareHits().mix.size()));
        auto preset = session.pluginState();
        preset.setComponentState(state);
        session.setPluginState(preset);
        session.save();
        return session;
    }

    static std::int64_t latencyReported(const std::string& output)
    {
        const std::string marker = "plug-in latency ";
        const auto at = output.find(marker);
        return at == std::string::npos ? -1 : std::stoll(output.substr(at + marker.size()));
    }

    std::int64_t latencyInArdour = -1;
};

TEST_F(Ardour, ReplacesTheTrackInTimeAndComesBackTheSameFromTheSavedSession)
{
    const auto set =
        drums::writeSet(scratchPath("Ring.qub"), drums::makeSetOf({ringingSnare()}, static_cast<int>(rate)));
    const auto state = stateOf({laneSetsChunk({{1, set}})});

    PluginHost reference;
    reference.restoreState(state);
    reference.prepare(rate, 512, true);
    const auto latency = reference.plugin().getLatencySamples();
    const auto expected = reference.play(snareHits().mix).channels[0];
    ASSERT_EQ(countRings(expected, latency), hitCount);

    auto session = sessionPlaying(state);
    ASSERT_TRUE(session);
    EXPECT_EQ(latencyInArdour, latency);
    const auto rendered = exportMaster(*session, "First.wav");
    ASSERT_FALSE(rendered.empty());

    // The host has taken the latency back out: the replacement stands where the hits were.
    EXPECT_EQ(countRings(rendered, 0), hitCount);
    EXPECT_EQ(firstSound(rendered), firstSound(expected) - latency);

    ASSERT_TRUE(succeeded(lua({"resave", session->path().string(), sessionName}), "saved"));
    ASSERT_TRUE(session->open());
    EXPECT_NE(session->pluginState().componentState().find(set), std::string::npos);
    EXPECT_EQ(exportMaster(*session, "Again.wav"), rendered);

    // Saved from another thread while the audio runs. What the plug-in has learnt of the track by then may round
    // the render differently, far below hearing.
    ASSERT_TRUE(succeeded(lua({"play", session->path().string(), sessionName}), "saved"));
    ASSERT_TRUE(session->open());
    EXPECT_LT(errorDb(exportMaster(*session, "Played.wav"), rendered), inaudibleDb);
}

// How the checks read a run of the exporter, on runs as Ardour's exporter ends them. A crash reaches the test as the
// signal that `timeout` passes on; whatever the crashed run printed or wrote, it is not kept.
TEST(ArdourExportRun, OnlyARunThatSaidItWasDoneAndWroteTheWholeSessionFinished)
{
    const auto wav = files::path(scratchPath("Judged.wav"));
    enum class File { Whole, HeaderOnly, Cut, Missing };
    const auto write = [&](File file) {
        files::remove(wav);
        const auto& mix = snareHits().mix;
        if (file != File::Missing)
            drums::writeWav(wav.string(),
                            std::span(mix).first(file == File::Whole  ? mix.size()
                                                 : file == File::Cut ? mix.size() / 2
                                                                     : 0),
                            static_cast<int>(rate));
    };
    const auto exited = [](int status, const std::string& output) {
        return ToolRun{.end = status == 0 ? platform::ProgramEnd::Succeeded : platform::ProgramEnd::Failed,
                       .exitStatus = status,
                       .output = output};
    };
    const auto killed = [](int signal, const std::string& output) {
        return ToolRun{.end = platform::ProgramEnd::Failed, .crashed = true, .signal = signal, .output = output};
    };
    const std::string rendering = "* Writing Judged.wav\n* Exporting Audio 0.0%  \r", done = rendering + "\n* Done.\n";
    const struct {
        ToolRun run;
        File file;
        ExportEnd end;
        const char* why;
    } cases[] = {
        {exited(0, done), File::Whole, ExportEnd::Finished, ""},
        {killed(SIGSEGV, rendering), File::Whole, ExportEnd::Spoilt, "ended on signal 11 (SIGSEGV)"},
        {killed(SIGABRT, rendering + "double free or corruption (!prev)\n"), File::Whole, ExportEnd::Spoilt,
         "ended on signal 6 (SIGABRT) on glibc's heap check \"double free or corruption\""},
        {exited(0, rendering), File::Whole, ExportEnd::Spoilt, "exited without saying that it was done"},
        {exited(0, done), File::HeaderOnly, ExportEnd::Spoilt, "wrote 0 of the session's 144000 frames"},
        {exited(0, done), File::Cut, ExportEnd::Spoilt, "wrote 72000 of the session's 144000 frames"},
        {exited(0, done), File::Missing, ExportEnd::Spoilt, "wrote 0 of the session's 144000 frames"},
        {exited(timedOutExit, rendering), File::HeaderOnly, ExportEnd::Hung, "hung"},
        {killed(SIGKILL, rendering), File::HeaderOnly, ExportEnd::Hung, "hung"},
        {exited(1, "Cannot load session\n"), File::Missing, ExportEnd::Failed, "exit 1"},
    };
    for (const auto& c : cases) {
        write(c.file);
        const auto outcome = judgeExport(c.run, wav);
        EXPECT_EQ(outcome.end, c.end) << c.why;
        EXPECT_EQ(outcome.why, c.why);
        EXPECT_EQ(outcome.rendered.size(), c.end == ExportEnd::Finished ? snareHits().mix.size() : 0u) << c.why;
    }
}

// A render that differs from the first only in where the host put it in the file is told apart from another sound.
TEST(ArdourExportRun, ARenderPlacedElsewhereIsKnownByHowFarItMoved)
{
    const auto& original = snareHits().mix;
    const auto movedBy = [&](int frames) {
        Signal moved(original.size(), 0.0f);
        for (std::size_t i = 0; i < moved.size(); ++i)
            if (const auto from = static_cast<std::ptrdiff_t>(i) - frames; from >= 0 && from < std::ssize(original))
                moved[i] = original[static_cast<std::size_t>(from)];
        return moved;
    };
    auto louder = original;
    louder[static_cast<std::size_t>(firstSound(original))] *= 2.0f;
    const struct {
        Signal rendered;
        std::optional<int> moved;
        const char* what;
    } cases[] = {
        {original, 0, "the same render"},
        {movedBy(-16), -16, "16 frames earlier"},
        {movedBy(272), 272, "272 frames later"},
        {movedBy(2000), std::nullopt, "further than the reach"},
        {louder, std::nullopt, "one sample louder"},
        {Signal(original.size() / 2), std::nullopt, "a file of another length"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framesMoved(original, c.rendered), c.moved) << c.what;
    EXPECT_EQ(framesMoved(Signal(original.size()), Signal(original.size())), std::nullopt)
        << "silence matches anything";
}

constexpr float snareCurve = 1.6f;

/// A parameter's value comes back from its host's normalised form a rounding away.
void expectSynthsAlike(const state::LaneSynthState& reopened, const state::LaneSynthState& edited)
{
    std::vector<float> expected;
    state::LaneSynthState::forEachField(
        edited, [&](std::string_view, auto value) { expected.push_back(static_cast<float>(value)); });
    std::size_t field = 0;
    state::LaneSynthState::forEachField(reopened, [&](std::string_view suffix, auto value) {
        const float wanted = expected[field++];
        EXPECT_NEAR(static_cast<float>(value), wanted, 1e-5f * std::max(1.0f, std::abs(wanted))) << suffix;
    });
}

/// What the set editor, the synth editor and the MIDI page leave in a session, with the test synth hosted and heard
/// beside the replaced snare. The snare's note is moved, so the synth's tone shows that the note map reached it.
state::SessionState editedSession(const std::string& set, const std::string& synthBundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::String(synthBundle));
    EXPECT_FALSE(found.isEmpty()) << synthBundle;

    // The editors change parameters, whose values the session's records mirror: a lane's curve is its layers'.
    state::SessionState session;
    session.parameters = {{"master.plugin.on", 1.0f}, {"master.xfade", 50.0f}};
    session.laneSets[core::Lane::Snare] = {true, set};
    auto& panel = session.editPanel.lanes[core::Lane::Snare];
    panel.velocityCurve = snareCurve;
    for (int layer = 0; layer < core::layerCount; ++layer) {
        panel[layer].velocityCurve = snareCurve;
        session.parameters.push_back(
            {params::laneParamId(core::Lane::Snare, "layer" + std::to_string(layer + 1) + ".vcurve"), snareCurve});
    }
    session.editPanel.editWindow = 0.25f;
    auto& synth = session.synths.lanes[core::Lane::Kick];
    synth.freqHz = 96.0f;
    synth.decayMs = 320.0f;
    state::LaneSynthState::forEachField(synth, [&](std::string_view suffix, auto value) {
        session.parameters.push_back({params::laneParamId(core::Lane::Kick, suffix), static_cast<float>(value)});
    });
    session.noteMap.map.preset = midi::NoteMapPreset::Custom;
    session.noteMap.map.lanes[core::Lane::Snare].note = movedSnareNote;
    auto& hosted = session.hostedInstrument;
    hosted.loaded = hosted.switchedOn = true;
    hosted.formatFlag = 1;
    hosted.fileOrIdentifier = synthBundle;
    hosted.uniqueId = found.isEmpty() ? 0u : static_cast<std::uint32_t>(found.getFirst()->uniqueId);
    hosted.name = "Test Tone Synth";
    hosted.values.assign(24, 0);
    return session;
}

juce::MemoryBlock bytesOf(const state::SessionState& session)
{
    const auto bytes = state::writeStateBlock(session);
    return {bytes.data(), bytes.size()};
}

state::SessionState sessionIn(const ArdourSession& session)
{
    const auto bytes = session.pluginState().componentState();
    state::SessionState read;
    EXPECT_TRUE(state::readStateBlock({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, read).ok);
    return read;
}

/// How many of the hits the synth's tone sounds at, over the 20 ms of its note.
int countTones(const Signal& output)
{
    constexpr std::size_t noteFrames = 960;
    return static_cast<int>(std::ranges::count_if(snareHits().onsets(), [&](std::int64_t onset) {
        const auto at = static_cast<std::size_t>(onset);
        return at + noteFrames <= output.size() &&
               amplitudeAt(std::span(output).subspan(at, noteFrames), movedSnareHz, rate) > 0.05;
    }));
}

// The render holds the replaced snare and the synth's moved note. Ardour's headless export and Lua tools give the
// plug-in no run loop and delete it on their own thread, which holds the module's message lock meanwhile: each must
// still end once the session is closed.
TEST_F(Ardour, ASessionWithTheEditorsAndAHostedSynthSoundsTheSameWhenOpenedAgain)
{
    const auto synthBundle = homeFolder() / "Instruments" / "Test Tone Synth.vst3";
    files::create_directories(synthBundle.parent_path());
    files::copy(buildPath("test-plugins/Test Tone Synth.vst3"), synthBundle, files::copy_options::recursive);
    const auto set =
        drums::writeSet(scratchPath("Ring.qub"), drums::makeSetOf({ringingSnare()}, static_cast<int>(rate)));
    const auto edited = editedSession(set, synthBundle.string());

    auto session = sessionPlaying(bytesOf(edited));
    ASSERT_TRUE(session);
    const auto rendered = exportMaster(*session, "Edited.wav");
    ASSERT_FALSE(rendered.empty());
    EXPECT_EQ(countRings(rendered, 0), hitCount) << "the set still replaces the snare";
    EXPECT_EQ(countTones(rendered), hitCount) << "the hosted synth plays the moved note";

    ASSERT_TRUE(succeeded(lua({"resave", session->path().string(), sessionName}), "saved"));
    ASSERT_TRUE(session->open());
    const auto reopened = sessionIn(*session);
    // The set's own layer levels stand in for the edited ones: the editors changed only the curve and the window.
    const auto& snare = reopened.editPanel.lanes[core::Lane::Snare];
    EXPECT_FLOAT_EQ(snare.velocityCurve, snareCurve);
    for (int layer = 0; layer < core::layerCount; ++layer)
        EXPECT_FLOAT_EQ(snare[layer].velocityCurve, snareCurve) << layer;
    EXPECT_EQ(reopened.editPanel.editWindow, edited.editPanel.editWindow);
    for (int lane = 0; lane < core::laneCount; ++lane)
        expectSynthsAlike(reopened.synths.lanes[lane], edited.synths.lanes[lane]);
    EXPECT_EQ(reopened.noteMap.map, edited.noteMap.map);
    EXPECT_TRUE(reopened.hostedInstrument.loaded);
    EXPECT_EQ(reopened.hostedInstrument.fileOrIdentifier, synthBundle.string());
    EXPECT_FALSE(reopened.hostedInstrument.pluginState.empty()) << "the synth's own state is kept with the session";
    EXPECT_EQ(exportMaster(*session, "Reopened.wav"), rendered);
}

/// What repeated exports of one session came to.
struct ExportTally {
    int finished = 0;   ///< ended by themselves, saying that they were done, with the whole file
    int headerOnly = 0; ///< ended by itself, but left a file without a frame
    int identical = 0;  ///< left a render bit for bit the first one's
    int moved = 0;      ///< left the first render bit for bit, but earlier or later in the file
    int everyRing = 0;  ///< every hit of the song rings in the render, the first one too
    int aborted = 0;    ///< stopped by glibc's heap check
    int crashed = 0;    ///< ended on another signal of its own, which says nothing
    int spoilt = 0;     ///< exited by itself without saying that it was done or with a file of another length
    int hung = 0;       ///< killed at the time-out
};

/// Where each export's render, the plug-in's diagnostic log and its data folder are kept for a look afterwards: the
/// folder that BT6_ARDOUR_KEEP names, or none.
class ExportKeeper {
public:
    ExportKeeper() : folder(juce::SystemStats::getEnvironmentVariable("BT6_ARDOUR_KEEP", {}).toStdString())
    {
        if (folder.empty())
            return;
        files::create_directories(folder);
        // The plug-in writes its log to a file only while this folder exists.
        files::create_directories(logFolder());
    }

    /// Moves what the export numbered `number` left into a folder of its own.
    void keep(int number, const files::path& wav) const
    {
        if (folder.empty())
            return;
        const auto kept = folder / ("export-" + std::to_string(number));
        files::create_directories(kept);
        std::error_code ignored;
        files::copy_file(wav, kept / wav.filename(), files::copy_options::overwrite_existing, ignored);
        files::rename(logFolder() / "brontal.log", kept / "brontal.log", ignored);
        const auto data = homeFolder() / ".local" / "share" / "Brontal 6";
        files::copy(data, kept / "data", files::copy_options::recursive | files::copy_options::overwrite_existing,
                    ignored);
    }

private:
    static files::path logFolder() { return homeFolder() / "Desktop" / "brontal"; }

    files::path folder;
};

/// Exports the session `count` times, each bounded by `seconds`. The first render that has frames is the reference.
ExportTally exportRepeatedly(const ArdourSession& session, int count, int seconds)
{
    const auto wav = files::path(scratchPath("Repeated.wav"));
    const ExportKeeper keeper;
    ExportTally tally;
    Signal first;
    for (int i = 0; i < count; ++i) {
        files::remove(wav);
        const auto run =
            runTool({exporter, "-b", "float", "-o", wav.string(), session.path().string(), sessionName}, seconds);
        keeper.keep(i + 1, wav);
        const auto outcome = judgeExport(run, wav);
        // An exporter that aborts as it takes its channels down has written the whole file by then.
        const auto rendered = firstChannelOf(wav);
        if (first.empty())
            first = rendered;
        const bool aborted = !heapCheckIn(run).empty();
        tally.finished += outcome.end == ExportEnd::Finished;
        tally.aborted += aborted;
        tally.hung += outcome.end == ExportEnd::Hung;
        tally.crashed += run.crashed && !aborted && outcome.end != ExportEnd::Hung;
        tally.spoilt += outcome.end == ExportEnd::Spoilt && !run.crashed;
        tally.headerOnly += outcome.end != ExportEnd::Hung && rendered.empty();
        tally.identical += !rendered.empty() && rendered == first;
        tally.everyRing += countRings(rendered, 0) == hitCount;
        std::string placed;
        if (rendered != first)
            if (const auto frames = framesMoved(first, rendered)) {
                ++tally.moved;
                placed = ", the first render " + std::to_string(std::abs(*frames)) + " frames " +
                         (*frames < 0 ? "earlier" : "later");
            }
        if (outcome.end != ExportEnd::Finished || rendered != first)
            std::cout << "export " << i + 1 << ": " << (outcome.why.empty() ? endOf(run) : outcome.why) << ", "
                      << rendered.size() << " frames"
                      << (rendered.empty() || first.size() != rendered.size()
                              ? std::string()
                              : ", " + std::to_string(errorDb(rendered, first)) + " dB from the first")
                      << placed << "\n"
                      << run.output << "\n";
    }
    std::cout << "Ardour exports: " << count << ", finished " << tally.finished << ", header-only " << tally.headerOnly
              << ", bit-identical " << tally.identical << ", the first render moved " << tally.moved
              << ", every hit ringing " << tally.everyRing
              << ", aborted on the heap check " << tally.aborted << ", crashed " << tally.crashed << ", unfinished "
              << tally.spoilt << ", hung " << tally.hung << std::endl;
    return tally;
}

int environmentNumber(const char* name, int fallback)
{
    return std::max(1, juce::SystemStats::getEnvironmentVariable(name, juce::String(fallback)).getIntValue());
}

// Run by tests/e2e/ardour/export-repeatedly.sh, not by the suite: a host race shows only now and then, so one pass
// proves little. Every export of the same session must finish and give the same render.
class ArdourExports : public Ardour {
protected:
    void exportsTheSameEveryTime(const juce::MemoryBlock& state)
    {
        auto session = sessionPlaying(state);
        ASSERT_TRUE(session);
        exportsTheSameEveryTime(*session);
    }

    /// The plug-in's set rings after every hit, unless `replaced` is false.
    static void exportsTheSameEveryTime(const ArdourSession& session, bool replaced = true)
    {
        const int count = environmentNumber("BT6_ARDOUR_EXPORTS", 50);
        const auto tally =
            exportRepeatedly(session, count, environmentNumber("BT6_ARDOUR_EXPORT_SECONDS", toolTimeoutSeconds));
        EXPECT_EQ(tally.finished, count);
        EXPECT_EQ(tally.identical, count);
        EXPECT_EQ(tally.everyRing, replaced ? count : 0);
        EXPECT_EQ(tally.hung, 0);
    }

    static std::string ringSet()
    {
        return drums::writeSet(scratchPath("Ring.qub"), drums::makeSetOf({ringingSnare()}, static_cast<int>(rate)));
    }
};

TEST_F(ArdourExports, DISABLED_InDrumMode)
{
    exportsTheSameEveryTime(stateOf({laneSetsChunk({{core::Lane::Snare, ringSet()}})}));
}

TEST_F(ArdourExports, DISABLED_InKitMode)
{
    exportsTheSameEveryTime(stateOf({parametersChunk({{"input.mode", static_cast<float>(params::InputMode::Kit)}}),
                                     laneSetsChunk({{core::Lane::Snare, ringSet()}})}));
}

// The Drum-mode session with the plug-in taken off its track: what Ardour's exporter does on its own.
TEST_F(ArdourExports, DISABLED_WithoutThePlugIn)
{
    auto session = sessionPlaying(stateOf({laneSetsChunk({{core::Lane::Snare, ringSet()}})}));
    ASSERT_TRUE(session);
    session->removePlugin();
    session->save();
    exportsTheSameEveryTime(*session, false);
}

TEST_F(ArdourExports, DISABLED_WithAHostedSynth)
{
    const auto synthBundle = homeFolder() / "Instruments" / "Test Tone Synth.vst3";
    files::create_directories(synthBundle.parent_path());
    files::copy(buildPath("test-plugins/Test Tone Synth.vst3"), synthBundle, files::copy_options::recursive);
    exportsTheSameEveryTime(bytesOf(editedSession(ringSet(), synthBundle.string())));
}

TEST_F(Ardour, OpensTheEditorFromTheMixerStrip)
{
    if (!files::exists(ardourWindow) || !files::exists(windowDriver))
        GTEST_SKIP() << "Ardour's window or xdotool is not installed; the editor was not opened in Ardour";
    const auto set =
        drums::writeSet(scratchPath("Ring.qub"), drums::makeSetOf({ringingSnare()}, static_cast<int>(rate)));
    const auto session = sessionPlaying(stateOf({laneSetsChunk({{1, set}})}));
    ASSERT_TRUE(session);
    // Ardour has been started before, so it skips its first-run wizard.
    std::ofstream(homeFolder() / ".config" / "ardour7" / ".a7");

    const auto run = runTool({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1920x1080x24",
                              sourcePath("tests/e2e/ardour/open-editor.sh"),
                              (session->path() / (std::string(sessionName) + ".ardour")).string()},
                             windowSeconds);
    EXPECT_TRUE(succeeded(run, "editor: Drums: Brontal 6"));
}

} // namespace
} // namespace bt6::test
