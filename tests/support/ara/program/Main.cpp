// bt6-ara-host: a host of documents for trying the plug-in's document side by hand.
//
//     bt6-ara-host [--host other|reaper|cubase|studio-one|aax] [--restore ARCHIVE] [--store ARCHIVE]
//                  [--out RENDER.wav] FILE.wav...
//
// Each WAV file becomes a track of one document, with one instance bound to it (as its editor renderer, or, in a
// host that binds per event, as the playback renderer of its region) and one playback renderer for all the regions.
// A saved archive is restored before the instances bind; the document is played from the start on an audio thread
// of its own into RENDER.wav, and stored into ARCHIVE at the end.

#include "ara/instance/InstanceBinding.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/ara/TestHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <thread>

using namespace bt6;

namespace {

struct Options {
    ara::HostProfile host;
    juce::File restore, store, out;
    std::vector<juce::File> inputs;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::optional<juce::File> {
            if (i + 1 >= argc)
                return std::nullopt;
            return juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        };
        if (arg == "--host" && i + 1 < argc) {
            const std::string kind = argv[++i];
            using Kind = ara::HostProfile::Kind;
            if (kind == "reaper")
                options.host.kind = Kind::Reaper;
            else if (kind == "cubase")
                options.host.kind = Kind::Cubase;
            else if (kind == "studio-one")
                options.host.kind = Kind::StudioOne;
            else if (kind == "aax")
                options.host.wrapper = ara::HostProfile::Wrapper::Aax;
            else if (kind != "other")
                return std::nullopt;
            options.host.description = kind;
        } else if (arg == "--restore" || arg == "--store" || arg == "--out") {
            const auto file = next();
            if (!file)
                return std::nullopt;
            (arg == "--restore" ? options.restore : arg == "--store" ? options.store : options.out) = *file;
        } else if (!arg.starts_with("--")) {
            options.inputs.push_back(juce::File::getCurrentWorkingDirectory().getChildFile(arg));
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

juce::AudioBuffer<float> play(ara::PlaybackRenderer& renderer, int frames, double rate)
{
    constexpr int block = 512;
    juce::AudioBuffer<float> out(2, frames);
    renderer.prepareToPlay(rate, block, 2, true);
    std::thread audio([&] {
        juce::AudioBuffer<float> piece(2, block);
        for (int done = 0; done < frames; done += block) {
            const int n = std::min(block, frames - done);
            piece.setSize(2, n, false, false, true);
            juce::AudioPlayHead::PositionInfo position;
            position.setIsPlaying(true);
            position.setTimeInSamples(done);
            renderer.processBlock(piece, false, position);
            for (int channel = 0; channel < 2; ++channel)
                out.copyFrom(channel, done, piece, channel, 0, n);
        }
    });
    audio.join();
    renderer.releaseResources();
    return out;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 2, 24, {}, 0));
    return writer && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: bt6-ara-host [--host other|reaper|cubase|studio-one|aax] [--restore ARCHIVE] "
                     "[--store ARCHIVE] [--out RENDER.wav] FILE.wav...\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    test::TestHost host;
    ara::AraDocumentController6 document(host);

    std::vector<test::TestTrack> tracks;
    int frames = 0;
    double rate = 44100;
    for (std::size_t i = 0; i < options->inputs.size(); ++i) {
        const auto& input = options->inputs[i];
        auto audio = readWav(input);
        if (!audio) {
            std::cerr << "cannot read " << input.getFullPathName() << "\n";
            return 1;
        }
        rate = audio->second;
        frames = std::max(frames, audio->first.getNumSamples());
        const auto name = input.getFileNameWithoutExtension().toStdString();
        tracks.push_back(test::addTrack(document, host,
                                        {.name = name,
                                         .order = static_cast<std::int32_t>(i),
                                         .sourceId = "source:" + name,
                                         .modificationId = "clip:" + name,
                                         .sampleRate = rate},
                                        std::move(audio->first)));
    }
    if (options->restore != juce::File()) {
        juce::MemoryBlock archive;
        if (!options->restore.loadFileAsData(archive)) {
            std::cerr << "cannot read " << options->restore.getFullPathName() << "\n";
            return 1;
        }
        juce::MemoryInputStream stream(archive, false);
        std::cout << "restore " << (document.restoreObjectsFromStream(stream, nullptr) ? "accepted" : "refused") << "\n";
    }

    auto& renderer = document.createPlaybackRenderer();
    document.beginEditing();
    for (auto& track : tracks)
        renderer.addPlaybackRegion(*track.region);
    document.endEditing();

    std::vector<ara::BoundInstance> instances;
    for (auto& track : tracks) {
        auto& bound = instances.emplace_back(ara::makeBoundInstance(options->host));
        if (options->host.bindsPerEvent()) {
            bound.binding->bindToDocumentController(
                document, {.playbackRenderer = &test::playbackRendererFor(document, *track.region)});
        } else {
            auto& editor = document.createEditorRenderer();
            editor.addRegionSequence(*track.sequence);
            bound.binding->bindToDocumentController(document, {.editorRenderer = &editor});
        }
    }
    for (int tick = 0; tick < 3; ++tick) {
        for (auto& bound : instances)
            bound.binding->poll();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(33);
    }
    for (std::size_t i = 0; i < instances.size(); ++i)
        std::cout << "track " << tracks[i].sequence->name << ": owner " << instances[i].binding->isTrackOwner()
                  << ", took a saved state " << instances[i].binding->adoptedDepartedTrack() << "\n";

    if (options->out != juce::File() && !writeWav(options->out, play(renderer, frames, rate), rate)) {
        std::cerr << "cannot write " << options->out.getFullPathName() << "\n";
        return 1;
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
    instances.clear();
    return 0;
}
