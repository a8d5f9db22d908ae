#include "ui/edit/settings/LiveRoomLevels.h"

#include "ui/edit/EditViewModel.h"

#include <array>
#include <cmath>
#include <memory>

namespace bt6::ui::edit {
namespace {

constexpr int roomCount = 6;

bool inRange(int room, int lane)
{
    return room >= 0 && room < roomCount && lane >= 0 && lane < core::laneCount;
}

} // namespace

qubedit::QubEditDeps::LiveRoomLevelHooks makeLiveRoomLevelHooks(EditViewModel& model, int lane,
                                                                std::function<double(int room)> roomScale)
{
    const LayerRef panel{.lane = lane, .slot = laneItself};
    auto baselines = std::make_shared<std::array<float, roomCount>>();
    const auto levelOf = [&model, lane](int room) {
        return layerBlockValue(model.panelSnapshot().lanes[lane], PanelField::Level, room);
    };
    qubedit::QubEditDeps::LiveRoomLevelHooks hooks;
    hooks.begin = [lane, baselines, levelOf](int room) {
        if (inRange(room, lane))
            (*baselines)[static_cast<std::size_t>(room)] = levelOf(room);
    };
    hooks.set = [&model, lane, panel, levelOf, scaleOf = std::move(roomScale)](int room, double level) {
        if (!inRange(room, lane))
            return;
        double scale = scaleOf ? scaleOf(room) : 1.0;
        if (!std::isfinite(scale) || !(scale > 1.0))
            scale = 1.0;
        const double value = std::isfinite(level) ? std::clamp(std::clamp(level, 0.0, 100.0) / scale, 0.0, 100.0) : 0.0;
        const FieldChange change{panel, PanelField::Level, room, levelOf(room), static_cast<float>(value)};
        model.writeFields(std::span(&change, 1));
    };
    hooks.end = [&model, lane, panel, baselines, levelOf](int room, bool keep) {
        if (!inRange(room, lane))
            return;
        const float baseline = (*baselines)[static_cast<std::size_t>(room)];
        if (keep) {
            model.commitFields({{panel, PanelField::Level, room, baseline, levelOf(room)}}, "Panel setting");
            return;
        }
        const FieldChange back{panel, PanelField::Level, room, levelOf(room), baseline};
        model.writeFields(std::span(&back, 1));
    };
    return hooks;
}

} // namespace bt6::ui::edit
