/*
 * Reads and edits the retained settings of the inactive family. A request names a store, and the
 * look-ups give null unless that store is the parked one and has a record for the lane. Parameter
 * and panel edits meet in write, which picks the record by the parameter's suffix. Edits change
 * records and leave the live lanes alone, except for the envelopes of the further layers, which
 * both families share.
 */
#include "processor/modes/ParkedSettings.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "processor/lanes/PanelValues.h"
#include "state/Overrides.h"

namespace bt6 {
namespace {

using state::SuffixClass;

constexpr std::uint16_t traceParkedEdit = 310;

enum class Edit { Parameter = 1, Panel, Slot, ImpulseResponse, MorphPath };

// Hands the outcome back, so that a caller can log and return in one expression. The last two
// values are counts of written and refused, as for a panel edit: a failure gives 0 and 1.
bool traced(params::ParkingStore store, Edit edit, int lane, bool done)
{
    log::trace(traceParkedEdit, {store, edit, lane, done, !done});
    return done;
}

} // namespace

ParkedSettings::ParkedSettings(ProcessorContext& shared, const InputModeState& modeState, LanePublisher& lanePublisher,
                               WarmStacks& warmStacks)
    : context(shared), modes(modeState), publisher(lanePublisher), warm(warmStacks)
{}

bool ParkedSettings::holdsLane(Store store, int lane) const
{
    // The shared store has settings for one lane, so for it only the single lane is held; for the
    // kit, any existing lane is.
    return store == modes.parkedStore() && core::isLane(lane) && (store == Store::Kit || lane == modes.singleLane());
}

params::LaneParamRecord* ParkedSettings::parkedStrip(Store store, int lane)
{
    if (!holdsLane(store, lane))
        return nullptr;
    auto& strip = session.parkedStrips.strip(store, lane);
    return strip.present ? &strip : nullptr;
}

params::ArticulationRecord* ParkedSettings::parkedRouting(Store store, int lane)
{
    return store == modes.parkedStore() ? state::storedRouting(session.parkedStacks, store, lane) : nullptr;
}

const params::ParamSpec* ParkedSettings::parkedSpec(Store store, std::string_view id) const
{
    // Null covers an unknown id, a parameter without a lane, kit detection and a store that has
    // become live. setParkedParam reports all of these as NotApplicable rather than Failed.
    const auto* spec = params::findParamSpec(id);
    const bool isParked = spec != nullptr && core::isLane(spec->lane) && !params::isKitFamily(spec->suffix());
    return isParked && store == modes.parkedStore() ? spec : nullptr;
}

params::SuffixValues* ParkedSettings::valuesFor(Store store, int lane, std::string_view suffix)
{
    const auto kind = state::suffixClass(suffix);
    if (auto* strip = parkedStrip(store, lane); strip != nullptr && kind == SuffixClass::Strip)
        return &strip->values;
    if (auto* routing = parkedRouting(store, lane); routing != nullptr && kind == SuffixClass::Articulation)
        return &routing->values;
    return nullptr;
}

bool ParkedSettings::write(Store store, int lane, std::string_view suffix, float value)
{
    auto* values = valuesFor(store, lane, suffix);
    if (values != nullptr)
        state::setOverrideWithFit(*values, suffix, value, state::laneParamDefault(lane, suffix),
                                  state::laneArtFitDefault(lane));
    return values != nullptr;
}

ParkedSettings::WriteResult ParkedSettings::setParkedParam(Store store, std::string_view id, float value)
{
    const auto* spec = parkedSpec(store, id);
    if (spec == nullptr)
        return WriteResult::NotApplicable;
    // The finite check comes first, so that NaN or infinity is refused before snapping. Snapping
    // gives a value that the live parameter could hold too. A lane without a record also ends as
    // Failed.
    const bool done =
        std::isfinite(value) && write(store, spec->lane, spec->suffix(),
                                      context.parameters.getParameterRange(core::utf8(id)).snapToLegalValue(value));
    return traced(store, Edit::Parameter, spec->lane, done) ? WriteResult::Done : WriteResult::Failed;
}

std::optional<float> ParkedSettings::getParkedParam(Store store, std::string_view id)
{
    const auto* spec = parkedSpec(store, id);
    const auto* values = spec != nullptr ? valuesFor(store, spec->lane, spec->suffix()) : nullptr;
    if (values == nullptr)
        return std::nullopt;
    return spec->suffix() == "art.fit" ? state::effectiveFit(*values, spec->defaultValue)
                                       : state::overrideValue(*values, spec->lane, spec->suffix());
}

state::EditPanelState ParkedSettings::parkedEditPanel(Store store)
{
    // This is a copy, so the overlay does not touch the live panel. A lane without a strip or
    // routing record keeps its live values here, and a strip without a room mix mode shows the
    // live one.
    auto shown = session.editPanel;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& panel = shown.lanes[lane];
        if (const auto* strip = parkedStrip(store, lane)) {
            panel.roomMixMode = strip->roomMixMode.value_or(panel.roomMixMode);
            params::panelEntryFromRecord(panel, *strip, lane);
        }
        if (const auto* routing = parkedRouting(store, lane)) {
            panel.articulation = articulationFromValue(state::overrideValue(routing->values, lane, "art.sel"));
            panel.routing = routing->routing;
        }
    }
    return shown;
}

void ParkedSettings::applyParkedEditPanel(Store store, const state::EditPanelState& before,
                                          const state::EditPanelState& after)
{
    if (store != modes.parkedStore())
        return;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto &was = before.lanes[lane], &now = after.lanes[lane];
        if (was == now)
            continue;
        int written = 0, refused = 0;
        // Only values that differ between the two panels are written, so untouched ones gain no
        // override in the store. Three differences, one of which finds no record, are logged as 2
        // written and 1 refused.
        for (const auto& [suffix, value] : state::diffLanePanel(was, now))
            ++(write(store, lane, suffix, value) ? written : refused);
        if (auto* routing = parkedRouting(store, lane); routing != nullptr && was.routing != now.routing)
            routing->routing = now.routing;
        shareLayerEnvelopes(lane, was, now);
        log::trace(traceParkedEdit, {store, Edit::Panel, lane, written, refused});
    }
}

// The envelopes of the further layers are no parameters, so no strip parks them: both families use the live panel's.
void ParkedSettings::shareLayerEnvelopes(int lane, const state::LanePanel& before, const state::LanePanel& after)
{
    // Only changed envelopes are copied, because the rest of the edited panel belongs to the
    // parked family and must not reach the live one.
    for (int layer = 1; layer < core::layerCount; ++layer)
        if (after[layer].envelope != before[layer].envelope)
            session.editPanel.lanes[lane][layer].envelope = after[layer].envelope;
    publisher.refreshLaneLayerGains(lane);
}

std::vector<ParkedSettings::StackEntry> ParkedSettings::parkedStackEntries(Store store, int lane)
{
    std::vector<StackEntry> entries;
    if (!holdsLane(store, lane))
        return entries;
    for (int index = 0; index < core::stackSlotCount; ++index) {
        const auto* slot = state::readySlot(session.parkedStacks, store, lane, modes.singleLane(), index);
        if (slot == nullptr || slot->path.empty())
            continue;
        const auto& instrument = warm.instruments(store, lane)[index];
        // Skipped slots make an entry's position differ from its slot number, so it carries the
        // index: with slots 0 and 2 filled, the second entry has index 2. The slot is a copy, so
        // changing it does not reach the store; editParkedSlot does that.
        entries.push_back({index, comesFrom(instrument, slot->path) ? instrument : nullptr, *slot});
    }
    return entries;
}

bool ParkedSettings::editParkedSlot(Store store, int lane, int index,
                                    const std::function<void(state::StackSlot&)>& edit)
{
    // A store that has become live is refused without a trace entry, while a missing slot is
    // traced as refused.
    if (store != modes.parkedStore())
        return false;
    auto* slot = state::readySlot(session.parkedStacks, store, lane, modes.singleLane(), index);
    if (slot != nullptr)
        edit(*slot);
    return traced(store, Edit::Slot, lane, slot != nullptr);
}

bool ParkedSettings::setParkedImpulseResponse(Store store, int lane, const state::IrSelection& selection)
{
    auto* strip = parkedStrip(store, lane);
    if (strip != nullptr)
        strip->irSelection = selection;
    return traced(store, Edit::ImpulseResponse, lane, strip != nullptr);
}

bool ParkedSettings::setParkedMorphPath(Store store, int lane, const std::string& path)
{
    auto* strip = parkedStrip(store, lane);
    if (strip != nullptr)
        strip->morphPath = path;
    return traced(store, Edit::MorphPath, lane, strip != nullptr);
}

} // namespace bt6
