/*
 * Keeps what is known of each lane's main set in step with the engine. The saved path, the details
 * and the converted legacy model are replaced together in commit, so that none outlives the set it
 * describes. commit does not touch the engine: exchange and unloadLane change the instrument first
 * and then commit, while unloadKeepingRecord leaves the saved path alone. Whenever a lane's main
 * set is swapped or silenced here, its layer gains are published again.
 */
#include "processor/loading/LaneSets.h"

#include "core/log/Log.h"
#include "format/container/Superblock.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "processor/loading/EngineBuilds.h"
#include "sources/legacy/LegacyImporter.h"
#include "sources/preview/PreviewDecoding.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceRequestCount = 1344;
constexpr std::uint32_t legacyHeadMs = 250;

} // namespace

void LaneSets::commit(int lane, const std::string& setPath, fmt::Provenance provenance)
{
    context.retainedState.laneSets[lane] = {!setPath.empty(), setPath};
    lanes[lane] = {.provenance = std::move(provenance), .changed = !setPath.empty()};
    legacyModels[lane].reset();
    legacyLooked[lane] = false;
}

const std::shared_ptr<const fmt::Qub6Model>& LaneSets::legacyModel(int lane)
{
    const std::string setPath = path(lane);
    // The order of the tests matters: the lane is marked as looked at before the path and file are
    // examined, so a set that gives no model is tried once and not at each call. For a version-6
    // set the first call reads the head of the file and returns null; the second returns null
    // without opening it.
    if (legacyModels[lane] != nullptr || std::exchange(legacyLooked[lane], true) || setPath.empty() ||
        fs::isAudioFileExtension(setPath))
        return legacyModels[lane];
    std::array<std::uint8_t, fmt::sampleSetMagic.size()> head{};
    const fs::FileHandle file = fs::openForRead(setPath);
    if (file == nullptr || std::fread(head.data(), 1, head.size(), file.get()) != head.size() ||
        fmt::startsWithSampleSetMagic(head))
        return legacyModels[lane];
    // The model alone: the set editor reads each sample's audio from the file when it needs it.
    if (auto converted = fmt::importLegacyQub(setPath, {.headMs = legacyHeadMs, .withPayloads = false}))
        legacyModels[lane] = std::make_shared<const fmt::Qub6Model>(std::move(converted->model));
    return legacyModels[lane];
}

HeldSet LaneSets::exchange(int lane, HeldSet incoming)
{
    // The members are filled from left to right, and all of them before the commit below, which
    // overwrites the path, the provenance and the model.
    HeldSet outgoing{context.engine.exchangeLaneInstrument(lane, std::move(incoming.instrument)), path(lane),
                     lanes[lane].provenance, legacyModels[lane]};
    commit(lane, incoming.path, std::move(incoming.provenance));
    // Must follow the commit, which clears the model. If the incoming set brings none, the next
    // call of legacyModel looks at its file.
    legacyModels[lane] = std::move(incoming.legacyModel);
    publisher.refreshLaneLayerGains(lane);
    return outgoing;
}

void LaneSets::silence(int lane)
{
    if (context.engine.laneInstrument(lane)) {
        context.engine.requestLaneReset(lane);
        context.engine.exchangeLaneInstrument(lane, nullptr);
        publisher.refreshLaneLayerGains(lane);
    }
}

void LaneSets::unloadLane(int lane)
{
    silence(lane);
    clearLaneRecord(lane);
}

void LaneSets::unloadKeepingRecord(int lane)
{
    silence(lane);
    // Keeps just the mark that a load was aimed at the lane; the provenance and the preview path
    // go. The path saved with the session is not touched.
    lanes[lane] = {.changed = lanes[lane].changed};
    legacyModels[lane].reset();
    legacyLooked[lane] = false;
}

void LaneSets::clearLaneRecord(int lane)
{
    // An empty path makes the record absent and clears the changed mark, so the editor may choose
    // a set for the lane again.
    commit(lane, {}, {});
}

void LaneSets::prepareForSessionRate()
{
    auto& engine = context.engine;
    // Gives null when the refit left the pointer as it was, so instruments already at the right
    // rate are not exchanged. The refit works on a copy of the pointer, and the engine keeps the
    // old instrument until the exchange.
    const auto refitted = [this](const engine::InstrumentPtr& playing) {
        auto instrument = playing;
        refitInstrument(context, instrument);
        return instrument != playing ? instrument : nullptr;
    };
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (auto instrument = refitted(engine.laneInstrument(lane)))
            engine.exchangeLaneInstrument(lane, std::move(instrument));
        for (int slot = 0; slot < core::stackSlotCount; ++slot)
            if (auto instrument = refitted(engine.slotInstrument(lane, slot)))
                engine.exchangeSlotInstrument(lane, slot, std::move(instrument));
    }
}

void LaneSets::traceLaneCounters()
{
    std::uint32_t total = 0, loading = 0, loaded = 0;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Generations also rise on a cancellation, so that too leads to a new line. The other two
        // numbers have one bit per lane: with sets in lanes 0 and 2, loaded is 1 + 4 = 5.
        total += requests.latest(lane).generation;
        loading |= unsigned{requests.isInFlight(lane)} << lane;
        loaded |= unsigned{record(lane).present} << lane;
    }
    if (std::exchange(tracedRequests, total) != total)
        log::trace(traceRequestCount, {total, loading, loaded});
}

} // namespace bt6
