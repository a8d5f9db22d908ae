/*
 * Plays an ARA document of snare strokes through a bound instance while that document is being
 * edited. Document holds the host, the controller, the track and the instance; prepare sizes the
 * buffers and the loop and has to come before playBlock, which places the play head, renders one
 * block and moves the position on round the loop. Edits go through four kinds in turn, each told
 * to the controller between beginEditing and endEditing. The tally of output that was not finite
 * is atomic, as the audio thread raises it while another thread may read it.
 */
#include "support/soak/DocumentPlay.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/instance/InstanceBinding.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "support/Signals.h"
#include "support/ara/TestHost.h"

#include <atomic>

namespace bt6::test {
namespace {

constexpr int strokes = 24;
constexpr double strokeSeconds = 0.5;
constexpr double movedStartSeconds = 1.0;
constexpr int midiBufferBytes = 4096;

juce::AudioBuffer<float> snareStrokes(double sampleRate, float force)
{
    return monoBuffer(
        drums::renderTrack(drums::crescendo({.force = force}, strokes, strokeSeconds, 0.7f), sampleRate).mix);
}

} // namespace

struct DocumentPlay::Document {
    explicit Document(double rate) : sourceRate(rate)
    {
        track = addTrack(controller, host,
                         {.name = "Snare", .sourceId = "src", .modificationId = "mod", .sampleRate = rate},
                         snareStrokes(rate, 1.0f));
        setInputMode(*instance.processor, 1.0f);
        auto& renderer = controller.createPlaybackRenderer();
        controller.beginEditing();
        renderer.addPlaybackRegion(*track.region);
        controller.endEditing();
        instance.binding->bindToDocumentController(controller, {.playbackRenderer = &renderer});
        instance.processor->setPlayHead(&head);
    }

    ~Document()
    {
        // The play head is declared after the instance and so is destroyed before it; detaching it
        // here keeps the processor from holding a dangling pointer.
        instance.processor->setPlayHead(nullptr);
        instance.processor.reset();
    }

    /// Gives the track's region a new start on the timeline.
    void moveRegion(double startSeconds)
    {
        auto& region = *track.region;
        controller.beginEditing();
        // The properties are passed as a whole: a field left out here would arrive as its default,
        // so what stays the same is copied from the region.
        controller.updatePlaybackRegionProperties(
            region, {.hostRef = region.hostRef,
                     .sequence = region.sequence,
                     .startInPlaybackSeconds = startSeconds,
                     .durationInPlaybackSeconds = region.durationInPlaybackSeconds,
                     .startInModificationSeconds = region.startInModificationSeconds,
                     .durationInModificationSeconds = region.durationInModificationSeconds});
        controller.endEditing();
    }

    void replaceAudio(float force)
    {
        // The host has the new samples before the controller hears of the change, so a read that
        // the change sets off gets the new audio.
        host.replaceAudio(track.source->hostRef, snareStrokes(sourceRate, force));
        controller.beginEditing();
        controller.updateAudioSourceContent(*track.source, 0);
        controller.endEditing();
    }

    void addSecondRegion()
    {
        const double length = track.region->durationInPlaybackSeconds;
        controller.beginEditing();
        // Starting one second beyond the first region's length keeps the two apart even when the
        // first has been moved to start at 1.0 s.
        second =
            &controller.createPlaybackRegion(*track.modification, {.sequence = track.sequence,
                                                                   .startInPlaybackSeconds = length + movedStartSeconds,
                                                                   .durationInPlaybackSeconds = length,
                                                                   .durationInModificationSeconds = length});
        controller.endEditing();
    }

    void removeSecondRegion()
    {
        controller.beginEditing();
        controller.destroyPlaybackRegion(*second);
        controller.endEditing();
        second = nullptr;
    }

    // The source keeps this rate whatever rate prepare is given, so replaced audio is rendered at
    // it too.
    const double sourceRate;
    // Declared before the controller, which is constructed with it and destroyed before it.
    TestHost host;
    ara::AraDocumentController6 controller{host};
    TestTrack track;
    ara::PlaybackRegion* second = nullptr;
    BoundInstance instance = makeBoundInstance({.kind = ara::HostProfile::Kind::Cubase});
    TestPlayHead head;

    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    std::int64_t position = 0;
    // One rather than zero, so that the modulo in playBlock is defined even before prepare.
    std::int64_t loopFrames = 1;
    std::atomic<int> notFinite{0};
    int edits = 0;
};

DocumentPlay::DocumentPlay(double sampleRate) : document(std::make_unique<Document>(sampleRate)) {}

DocumentPlay::~DocumentPlay() = default;

// The loop lasts 2 * 24 * 0.5 + 1 = 25 seconds, which is 1,200,000 frames at 48 kHz. The position
// is not reset, so play goes on from where the last run ended.
void DocumentPlay::prepare(double sampleRate, int blockSize)
{
    auto& d = *document;
    d.instance.processor->releaseResources();
    d.instance.processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    d.instance.processor->prepareToPlay(sampleRate, blockSize);
    d.block.setSize(2, blockSize);
    d.midi.ensureSize(midiBufferBytes);
    // The track and the gap after it, where the other region comes and goes.
    d.loopFrames = static_cast<std::int64_t>((2.0 * strokes * strokeSeconds + movedStartSeconds) * sampleRate);
}

void DocumentPlay::playBlock() noexcept
{
    auto& d = *document;
    d.head.info.setIsPlaying(true);
    d.head.info.setTimeInSamples(d.position);
    d.block.clear();
    d.midi.clear();
    {
        // Code on another thread that holds this lock keeps the block from being processed
        // meanwhile.
        const juce::ScopedLock audio(d.instance.processor->getCallbackLock());
        d.instance.processor->processBlock(d.block, d.midi);
    }
    for (int channel = 0; channel < d.block.getNumChannels(); ++channel)
        if (!allFinite({d.block.getReadPointer(channel), static_cast<std::size_t>(d.block.getNumSamples())}))
            ++d.notFinite;
    d.position = (d.position + d.block.getNumSamples()) % d.loopFrames;
}

void DocumentPlay::edit()
{
    auto& d = *document;
    // The counter has gone up before the inner tests read it. The moves see 1 and 5 and go to 1.0
    // s and then to 0; the replacements see 2 and 6 and use force 0.6 and then 1.0. A full round
    // thus takes eight calls.
    switch (d.edits++ % 4) {
    case 0: d.moveRegion(d.edits % 8 < 4 ? movedStartSeconds : 0.0); break;
    case 1: d.replaceAudio(d.edits % 8 < 4 ? 0.6f : 1.0f); break;
    case 2: d.addSecondRegion(); break;
    default: d.removeSecondRegion(); break;
    }
}

int DocumentPlay::blocksNotFinite() const noexcept
{
    return document->notFinite.load();
}

int DocumentPlay::editsMade() const noexcept
{
    return document->edits;
}

double DocumentPlay::captureWindowsMb() const
{
    const auto& ring = document->instance.processor->context().map.store.captureRing;
    return static_cast<double>(ring.filledSlots() * core::SerialRing::windowBytes) / double(1 << 20);
}

} // namespace bt6::test
