#include "processor/session/SavedTrackMap.h"

#include "core/bytes/Crc32c.h"
#include "core/log/Log.h"
#include "engine/capture/BlockFingerprint.h"
#include "map/format/MapBlock.h"
#include "map/hits/Timeline.h"
#include "map/rate/RateRatio.h"
#include "map/session/StoreTransforms.h"
#include "map/spectra/SpectraRecord.h"

namespace bt6 {
namespace {

using map::MapKind;

constexpr std::uint16_t traceCurvesSkipped = 0x0602, traceMapSkipped = 0x0610;

constexpr std::int64_t lengthSlackFrames = 1;

/// The signatures that the map keeps from the rate the session ran at before, tied to the map chunk saved beside them.
state::EarlierFingerprintRecord earlierFingerprintOf(const map::MapStore& store, const fmt::Bytes& hitMapChunk)
{
    const auto& earlier = store.earlierFingerprint;
    if (store.earlierFingerprintRate <= 0 || earlier.blocks.empty())
        return {};
    return {.present = true,
            .mapChecksum = fmt::crc32c::of(hitMapChunk),
            .sampleRate = store.earlierFingerprintRate,
            .blockFrames = earlier.blockSize,
            .origin = earlier.origin,
            .blocks = earlier.blocks};
}

} // namespace

SavedTrackMap::Verdict SavedTrackMap::check(const state::SessionState& saved)
{
    if (saved.hitMapChunk.empty())
        return Verdict::Absent;
    map::MapState scratch;
    const auto status = map::readHmapChunk(saved.hitMapChunk, scratch);
    if (status.code != map::readCode::unsupportedMajor)
        return status.ok ? Verdict::Usable : Verdict::Damaged;
    log::trace(traceMapSkipped, {1, status.code});
    return Verdict::Absent;
}

bool SavedTrackMap::isOfAnotherTrack(const state::SessionState& saved, Track track)
{
    map::MapState scratch;
    if (track.frames <= 0 || !map::readHmapChunk(saved.hitMapChunk, scratch).ok)
        return false;
    const auto& savedMap = scratch.trackMap;
    // A program that had no recording open saves a map of unknown length with nothing in it. A map of unknown length
    // that holds hits or edits was made on a track, and may be of this one.
    if (savedMap.timelineLength == map::unknownLength) {
        const auto& kitMap = scratch.kitMap;
        if (savedMap.hitCount() > 0 || !savedMap.edits.empty() || kitMap.hitCount() > 0 || !kitMap.edits.empty())
            return false;
        log::trace(traceMapSkipped, {3, track.frames});
        return true;
    }
    const auto savedFrames =
        map::RateRatio::between(savedMap.rate, track.sampleRate).rescale(savedMap.timelineLength);
    if (!fitsTrackLength(savedFrames, track.frames)) {
        log::trace(traceMapSkipped, {2, savedFrames, track.frames});
        return true;
    }
    // Blocks of another rate cover other stretches of the audio, and sign them otherwise.
    if (track.fingerprint == nullptr || savedMap.rate != track.sampleRate ||
        !soundsOtherwise(scratch.fingerprint, *track.fingerprint))
        return false;
    log::trace(traceMapSkipped, {4, track.frames});
    return true;
}

map::SignalFingerprint SavedTrackMap::fingerprintOf(const juce::AudioBuffer<float>& audio, int sampleRate)
{
    map::SignalFingerprint fingerprint{.blockSize = engine::fingerprintFrames};
    if (audio.getNumChannels() == 0)
        return fingerprint;
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getNumChannels() > 1 ? audio.getReadPointer(1) : nullptr;
    for (int start = 0; start + engine::fingerprintFrames <= audio.getNumSamples(); start += engine::fingerprintFrames)
        fingerprint.blocks.push_back(
            engine::blockFingerprint(left + start, right ? right + start : nullptr, sampleRate));
    return fingerprint;
}

bool SavedTrackMap::soundsOtherwise(const map::SignalFingerprint& saved, const map::SignalFingerprint& heard)
{
    if (saved.blockSize != heard.blockSize || saved.origin != heard.origin)
        return false;
    // Two takes of one groove can sign most blocks alike, since a signature is coarse; the same audio signs none
    // otherwise. So a few differing blocks in a row tell another take, as they tell the engine that the audio under
    // its map has changed.
    int differingInARow = 0;
    for (std::size_t block = 0; block < std::min(saved.blocks.size(), heard.blocks.size()); ++block) {
        // A word of 0 is a block that playback never reached.
        if (saved.blocks[block] == 0 || heard.blocks[block] == 0)
            continue;
        const bool differs = engine::Fingerprint::unpack(heard.blocks[block])
                                 .differsFrom(engine::Fingerprint::unpack(saved.blocks[block]));
        differingInARow = differs ? differingInARow + 1 : 0;
        if (differingInARow == engine::convincingBlockRun)
            return true;
    }
    return false;
}

const map::SignalFingerprint* SavedTrackMap::recordingFingerprint()
{
    const auto& audio = filePlayer.audio();
    if (!context.host.isStandalone() || !audio)
        return nullptr;
    const int rate = static_cast<int>(context.usableSampleRate());
    const bool isPrinted = !printedAudio.owner_before(audio) && !audio.owner_before(printedAudio);
    if (!isPrinted || printedAudio.expired() || printedRate != rate) {
        printed = fingerprintOf(*audio, rate);
        printedAudio = audio;
        printedRate = rate;
    }
    return &printed;
}

bool SavedTrackMap::fitsTrackLength(std::int64_t mapFrames, std::int64_t trackFrames) noexcept
{
    return std::abs(mapFrames - trackFrames) <= lengthSlackFrames;
}

void SavedTrackMap::strip(state::SessionState& session)
{
    session.hitMapChunk = session.hitSpectra = session.hitStamps = fmt::Bytes();
    session.earlierFingerprint = {};
    session.kitReferences = session.drumReferences = {};
    session.curves = {};
    session.pitch = {};
}

void SavedTrackMap::save(state::SessionState& session, SavePurpose purpose)
{
    const auto& store = map.store;
    // The standalone program knows the whole of the audio that its map is made on, not only what has been played.
    session.hitMapChunk = map.buildHmapChunk(recordingFingerprint());
    session.earlierFingerprint = earlierFingerprintOf(store, session.hitMapChunk);
    session.pitch = state::PitchRecord::of(store.referencePitch);
    session.kitReferences = map.pins.exportReferencePins(MapKind::Kit);
    if (purpose == SavePurpose::Host && !context.host.isStandalone())
        session.curves = packCurveSet();
    if (context.isPlainPlugin()) {
        session.drumReferences = map.pins.exportReferencePins(MapKind::Track);
        session.hitSpectra = map::writeSpectraPayload(store.spectrumWorker, store.trackMap, store.kitMap);
        session.hitStamps = map.stamps.buildStampChunk();
    }
}

state::CurveSet SavedTrackMap::packCurveSet()
{
    const auto& store = map.store;
    const int rate = store.prepared || store.restoredRate == 0 ? store.sessionRate : store.restoredRate;
    return packer.pack(store.trackFeatures, store.kitFeatures, context.isAraBound(), store.liveGeneration, rate);
}

bool SavedTrackMap::restore(const state::SessionState& saved, Verdict verdict)
{
    auto& store = map.store;
    store.spectrumWorker.invalidate();
    map.restoreReferencePitch(saved.pitch.present ? saved.pitch.hz : 0.0f);
    if (verdict != Verdict::Usable) {
        restoreCurveSet(saved.curves);
        return false;
    }
    if (!map.applyStateBlock(saved.hitMapChunk).ok)
        return false;
    restoreEarlierFingerprint(saved);

    restoreCurveSet(saved.curves);
    if (context.isPlainPlugin() && !saved.hitStamps.empty())
        map.stamps.applyStampChunk(saved.hitStamps);
    if (!context.isAraBound() && !saved.hitSpectra.empty())
        map::restoreHitSpectra(store.spectrumWorker, saved.hitSpectra, store.trackMap, store.kitMap,
                               store.rateTranslation);
    map.pins.importReferencePins(saved.kitReferences, MapKind::Kit);
    if (context.isPlainPlugin())
        map.pins.importReferencePins(saved.drumReferences, MapKind::Track);
    return true;
}

void SavedTrackMap::restoreEarlierFingerprint(const state::SessionState& saved)
{
    // A program that does not know the record writes it back as it came, beside a map that may have changed since.
    const auto& earlier = saved.earlierFingerprint;
    if (!earlier.present || earlier.mapChecksum != fmt::crc32c::of(saved.hitMapChunk))
        return;
    map::installEarlierFingerprint(
        map.store, {.blockSize = earlier.blockFrames, .origin = earlier.origin, .blocks = earlier.blocks},
        earlier.sampleRate);
}

void SavedTrackMap::restoreCurveSet(const state::CurveSet& curves)
{
    if (curves.records.empty())
        return;
    if (context.host.isStandalone())
        return log::trace(traceCurvesSkipped, {true, curves.records.size()});

    const bool kitOnly = context.isAraBound();
    const auto ofTrackMap =
        std::ranges::count(curves.records, static_cast<std::uint8_t>(MapKind::Track), &state::CurveRecord::kind);
    if (kitOnly && ofTrackMap > 0)
        log::trace(traceCurvesSkipped, {false, ofTrackMap});

    if (auto records = map::unpackCurveSet(curves, kitOnly)) {
        map.installFeatureTracks(static_cast<int>(curves.sampleRate), std::move(*records), kitOnly);
        packer.invalidate();
    }
}

} // namespace bt6
