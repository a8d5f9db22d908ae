// bt6-ara-host: a host of documents for trying the plug-in's document side by hand.
//
//     bt6-ara-host [--host other|reaper|cubase|studio-one|aax] [--rate HZ] [--mode drum|live|kit]
//                  [--set LANE:SET.qub]... [--restore ARCHIVE] [--store ARCHIVE] [--out RENDER.wav] FILE.wav...
//
// Each WAV file becomes a track of one document, with one instance bound to it (as its editor renderer, or, in a host
// that binds per event, as the playback renderer of its region). A saved archive is restored before the instances bind.
// The session runs at HZ (the first file's rate by default): every instance is prepared at it, as a host prepares its
// plug-ins, put in the input mode that `--mode` names, and each `--set` loads a sample set into that lane of every
// instance, which is then the lane heard. Once every instance has analysed its track, the document is bounced offline
// from the start into RENDER.wav, on a thread of its own while the message thread runs on, as hosts export: each
// instance renders its track (an editor renderer hears it through its input, as an insert on the track does, unless it
// reads its regions itself; a playback renderer reads them), its latency is made up for as a host's delay compensation
// does, and the tracks are summed. The document is stored into ARCHIVE at the end.

#include "ara/instance/InstanceBinding.h"
#include "core/Lane.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "processor/ara/BoundInstance.h"
#include "support/ara/TestHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

using namespace bt6;

namespace {

constexpr int blockSize = 512;
/// How long the analysis of every track may take before the bounce goes ahead without it.
constexpr auto analysisPatience = std::chrono::seconds(120);

struct LaneSet {
    int lane = core::Lane::Snare;
    std::string path;
};

struct Options {
    ara::HostProfile host;
    double sessionRate = 0.0;       ///< the first file's when not above 0
    std::optional<float> inputMode; ///< the value of "input.mode": 0 live, 1 drum, 2 kit
    std::vector<LaneSet> sets;
    juce::File restore, store, out;
    std::vector<juce::File> inputs;
};

juce::File fileOf(const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}

std::optional<ara::HostProfile> hostNamed(const std::string& kind)
{
    using Kind = ara::HostProfile::Kind;
    ara::HostProfile host;
    if (kind == "reaper")
        host.kind = Kind::Reaper;
    else if (kind == "cubase")
        host.kind = Kind::Cubase;
    else if (kind == "studio-one")
        host.kind = Kind::StudioOne;
    else if (kind == "aax")
        host.wrapper = ara::HostProfile::Wrapper::Aax;
    else if (kind != "other")
        return std::nullopt;
    host.description = kind;
    return host;
}

std::optional<float> inputModeNamed(const std::string& name)
{
    if (name == "live")
        return 0.0f;
    if (name == "drum")
        return 1.0f;
    if (name == "kit")
        return 2.0f;
    return std::nullopt;
}

/// "snare:Snare.qub"
std::optional<LaneSet> laneSetOf(const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto word = std::ranges::find(core::laneWords, text.substr(0, colon));
    if (word == core::laneWords.end())
        return std::nullopt;
    return LaneSet{static_cast<int>(word - core::laneWords.begin()),
                   fileOf(text.c_str() + colon + 1).getFullPathName().toStdString()};
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--host" && hasValue) {
            const auto host = hostNamed(argv[++i]);
            if (!host)
                return std::nullopt;
            options.host = *host;
        } else if (arg == "--rate" && hasValue) {
            options.sessionRate = juce::String(argv[++i]).getDoubleValue();
            if (!(options.sessionRate > 0.0))
                return std::nullopt;
        } else if (arg == "--mode" && hasValue) {
            options.inputMode = inputModeNamed(argv[++i]);
            if (!options.inputMode)
                return std::nullopt;
        } else if (arg == "--set" && hasValue) {
            const auto set = laneSetOf(argv[++i]);
            if (!set)
                return std::nullopt;
            options.sets.push_back(*set);
        } else if ((arg == "--restore" || arg == "--store" || arg == "--out") && hasValue) {
            (arg == "--restore" ? options.restore : arg == "--store" ? options.store : options.out) = fileOf(argv[++i]);
        } else if (!arg.starts_with("--")) {
            options.inputs.push_back(fileOf(argv[i]));
        } else {
            return std::nullopt;
        }
    }
    if (options.inputs.empty())
        return std::nullopt;
    return options;
}

std::optional<std::pair<juce::AudioBuffer<float>, double>> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    if (!reader)
        return std::nullopt;
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return std::pair{std::move(audio), reader->sampleRate};
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 2, 24, {}, 0));
    return writer && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

/// `audio` at another rate, channel by channel.
juce::AudioBuffer<float> resampled(const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    if (fromRate == toRate)
        return audio;
    const double ratio = fromRate / toRate;
    const auto frames = static_cast<int>(std::ceil(audio.getNumSamples() / ratio));
    juce::AudioBuffer<float> out(audio.getNumChannels(), frames);
    out.clear();
    for (int channel = 0; channel < audio.getNumChannels(); ++channel) {
        juce::LagrangeInterpolator interpolator;
        interpolator.process(ratio, audio.getReadPointer(channel), out.getWritePointer(channel), frames,
                             audio.getNumSamples(), 0);
    }
    return out;
}

/// One track of the session and the instance on it.
struct SessionTrack {
    test::TestTrack track;
    BoundInstance instance;
    test::TestPlayHead playHead;
    /// What the track plays, at the session's rate: the input of an instance that the host plays it through.
    juce::AudioBuffer<float> heard;
    int notesPlayed = 0;
};

/// Whether the host plays the track through the instance, as through an insert: an editor renderer that does not
/// read its regions itself.
bool hearsTrack(const SessionTrack& each)
{
    return each.instance.binding->renderMode() == ara::RenderMode::None;
}

/// Puts the track's audio at `position` into `block`.
void passTrack(const SessionTrack& each, juce::AudioBuffer<float>& block, int position)
{
    const auto& heard = each.heard;
    const int frames = std::min(block.getNumSamples(), heard.getNumSamples() - position);
    for (int channel = 0; channel < block.getNumChannels() && frames > 0 && heard.getNumChannels() > 0; ++channel)
        block.copyFrom(channel, 0, heard, std::min(channel, heard.getNumChannels() - 1), position, frames);
}

/// Loads the sets as a user would, into an instance whose host has prepared it.
bool loadSets(Brontal6AudioProcessor& processor, const std::vector<LaneSet>& sets)
{
    const juce::ScopedLock state(processor.context().stateLock);
    for (const auto& [lane, path] : sets) {
        processor.loadout().currentLane.setCurrentLane(lane);
        if (const auto loaded = processor.loadout().loader.loadQubNow(lane, path); !loaded.error.empty()) {
            std::cerr << "cannot load " << path << ": " << loaded.error << "\n";
            return false;
        }
    }
    return true;
}

/// Whether the instance has analysed its track and plays what it found in each lane that has a set.
bool hasAnalysed(SessionTrack& each, const std::vector<LaneSet>& sets)
{
    auto& analysis = each.instance.binding->analysis();
    if (analysis.isAwaited() || analysis.outstandingJobs() > 0)
        return false;
    // Kit mode puts the document's analysis off: the stems are separated as the track plays.
    if (each.instance.processor->context().isKitInputMode())
        return analysis.deferredInKitMode();
    // Outside kit mode the lane heard is the one analysed.
    const int heard = each.instance.processor->context().currentLane.load();
    const auto* plan = each.instance.processor->context().engine.playingPlan();
    return std::ranges::none_of(sets, [heard](const LaneSet& set) { return set.lane == heard; }) ||
           (plan && !plan->lanes[heard].empty());
}

/// Lets the instances' timers and the message thread run until `done` holds, or for `patience` at most.
bool runMessageThreadUntil(std::vector<SessionTrack>& session, const std::function<bool()>& done,
                           std::chrono::seconds patience)
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        for (auto& each : session) {
            each.instance.binding->poll();
            each.instance.processor->timerCallback();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

bool awaitAnalyses(std::vector<SessionTrack>& session, const std::vector<LaneSet>& sets)
{
    return runMessageThreadUntil(
        session,
        [&] { return std::ranges::all_of(session, [&](SessionTrack& each) { return hasAnalysed(each, sets); }); },
        analysisPatience);
}

/// Bounces the session offline, as a host's export does, with each instance's latency made up for.
juce::AudioBuffer<float> bounce(std::vector<SessionTrack>& session, int frames)
{
    int longestLatency = 0;
    for (auto& each : session) {
        each.instance.processor->setNonRealtime(true);
        longestLatency = std::max(longestLatency, each.instance.processor->getLatencySamples());
    }

    juce::AudioBuffer<float> out(2, frames), piece(2, blockSize);
    out.clear();
    juce::MidiBuffer midi;
    const int rendered = frames + longestLatency;
    for (int done = 0; done < rendered; done += blockSize) {
        const int n = std::min(blockSize, rendered - done);
        piece.setSize(2, n, false, false, true);
        for (auto& each : session) {
            auto& processor = *each.instance.processor;
            each.playHead.info.setIsPlaying(true);
            each.playHead.info.setTimeInSamples(done);
            piece.clear();
            if (hearsTrack(each))
                passTrack(each, piece, done);
            midi.clear();
            {
                const juce::ScopedLock audio(processor.getCallbackLock());
                processor.processBlock(piece, midi);
            }
            for (const auto event : midi)
                each.notesPlayed += event.getMessage().isNoteOn();

            // The instance's output comes `latency` late, so it goes that much earlier into the mix.
            const int latency = processor.getLatencySamples();
            const int first = std::max(0, latency - done), end = std::min(n, frames + latency - done);
            for (int channel = 0; channel < 2 && first < end; ++channel)
                out.addFrom(channel, done + first - latency, piece, std::min(channel, piece.getNumChannels() - 1),
                            first, end - first);
        }
    }

    for (auto& each : session)
        each.instance.processor->setNonRealtime(false);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: bt6-ara-host [--host other|reaper|cubase|studio-one|aax] [--rate HZ] "
                     "[--mode drum|live|kit] [--set LANE:SET.qub]... [--restore ARCHIVE] [--store ARCHIVE] "
                     "[--out RENDER.wav] FILE.wav...\n"
                     "LANE is one of kick, snare, hat, toms, ride, crash.\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    test::TestHost host;
    ara::AraDocumentController6 document(host);

    std::vector<SessionTrack> session(options->inputs.size());
    double rate = options->sessionRate;
    double longestSeconds = 0.0;
    for (std::size_t i = 0; i < options->inputs.size(); ++i) {
        const auto& input = options->inputs[i];
        auto audio = readWav(input);
        if (!audio) {
            std::cerr << "cannot read " << input.getFullPathName() << "\n";
            return 1;
        }
        const auto& [samples, fileRate] = *audio;
        rate = rate > 0.0 ? rate : fileRate;
        session[i].heard = resampled(samples, fileRate, rate);
        longestSeconds = std::max(longestSeconds, samples.getNumSamples() / fileRate);
        const auto name = input.getFileNameWithoutExtension().toStdString();
        session[i].track = test::addTrack(document, host,
                                          {.name = name,
                                           .order = static_cast<std::int32_t>(i),
                                           .sourceId = "source:" + name,
                                           .modificationId = "clip:" + name,
                                           .sampleRate = fileRate},
                                          std::move(audio->first));
    }
    if (options->restore != juce::File()) {
        juce::MemoryBlock archive;
        if (!options->restore.loadFileAsData(archive)) {
            std::cerr << "cannot read " << options->restore.getFullPathName() << "\n";
            return 1;
        }
        juce::MemoryInputStream stream(archive, false);
        std::cout << "restore " << (document.restoreObjectsFromStream(stream, nullptr) ? "accepted" : "refused")
                  << "\n";
    }

    for (auto& each : session) {
        auto& region = *each.track.region;
        each.instance = makeBoundInstance(options->host);
        auto& binding = *each.instance.binding;
        if (options->host.bindsPerEvent()) {
            binding.bindToDocumentController(document,
                                             {.playbackRenderer = &test::playbackRendererFor(document, region)});
        } else {
            auto& editor = document.createEditorRenderer();
            editor.addRegionSequence(*each.track.sequence);
            binding.bindToDocumentController(document, {.editorRenderer = &editor});
        }
        auto& processor = *each.instance.processor;
        processor.setPlayHead(&each.playHead);
        processor.prepareToPlay(rate, blockSize);
        if (options->inputMode)
            test::setInputMode(processor, *options->inputMode);
        if (!loadSets(processor, options->sets))
            return 1;
    }

    const bool analysed = awaitAnalyses(session, options->sets);
    std::cout << "session at " << rate << " Hz, analyses " << (analysed ? "finished" : "not finished") << "\n";
    for (const auto& each : session)
        std::cout << "track " << each.track.sequence->name << ": owner " << each.instance.binding->isTrackOwner()
                  << ", took a saved state " << each.instance.binding->adoptedDepartedTrack() << "\n";

    if (options->out != juce::File()) {
        const auto frames = static_cast<int>(std::ceil(longestSeconds * rate));
        // As hosts do, the bounce runs on a thread of its own while the message thread goes on.
        juce::AudioBuffer<float> bounced;
        std::atomic<bool> finished{false};
        std::thread exporter([&] {
            bounced = bounce(session, frames);
            finished = true;
        });
        runMessageThreadUntil(
            session, [&] { return finished.load(); }, std::chrono::hours(1));
        exporter.join();
        if (!writeWav(options->out, bounced, rate)) {
            std::cerr << "cannot write " << options->out.getFullPathName() << "\n";
            return 1;
        }
        for (const auto& each : session)
            std::cout << "track " << each.track.sequence->name << ": " << each.notesPlayed << " notes\n";
    }
    if (options->store != juce::File()) {
        juce::MemoryOutputStream stream;
        document.storeObjectsToStream(stream, nullptr);
        if (!options->store.replaceWithData(stream.getData(), stream.getDataSize())) {
            std::cerr << "cannot write " << options->store.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "stored " << stream.getDataSize() << " bytes\n";
    }
    session.clear();
    return 0;
}
