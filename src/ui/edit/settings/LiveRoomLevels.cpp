/*
 * Writes a lane's panel level directly while a room slider is dragged. `begin` notes the level
 * that the drag starts from, `set` writes through `writeFields` without an undo step, and `end`
 * either hands the whole move to `commitFields` or writes the noted level back. `begin` has to
 * come first, because a start level that was not noted counts as 0.
 */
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

/// The lane's panel levels of its rooms, with the level each drag started from.
class PanelRoomLevels final : public qubedit::LiveRoomLevels {
public:
    PanelRoomLevels(EditViewModel& viewModel, int panelLane, std::function<double(int room)> scale)
        : model(viewModel), lane(panelLane), roomScale(std::move(scale))
    {}

    void begin(int room) override
    {
        if (inRange(room, lane))
            baselines[static_cast<std::size_t>(room)] = levelOf(room);
    }

    void set(int room, double level) override
    {
        if (!inRange(room, lane))
            return;
        // With a scale of 2, a slider at 80 stores a panel level of 40. A NaN or infinite scale
        // counts as 1, and such a level as 0.
        double scale = roomScale ? roomScale(room) : 1.0;
        if (!std::isfinite(scale) || !(scale > 1.0))
            scale = 1.0;
        const double value = std::isfinite(level) ? std::clamp(std::clamp(level, 0.0, 100.0) / scale, 0.0, 100.0) : 0.0;
        const FieldChange change{panel, PanelField::Level, room, levelOf(room), static_cast<float>(value)};
        model.writeFields(std::span(&change, 1));
    }

    void end(int room, bool keep) override
    {
        if (!inRange(room, lane))
            return;
        const float baseline = baselines[static_cast<std::size_t>(room)];
        if (keep) {
            // The panel already holds the new level, so this records the step without writing
            // again.
            model.commitFields({{panel, PanelField::Level, room, baseline, levelOf(room)}}, "Panel setting");
            return;
        }
        const FieldChange back{panel, PanelField::Level, room, levelOf(room), baseline};
        model.writeFields(std::span(&back, 1));
    }

private:
    float levelOf(int room) const
    {
        // Reads a fresh snapshot and does not check the lane, so callers test `inRange` first.
        return layerBlockValue(model.panelSnapshot().lanes[lane], PanelField::Level, room);
    }

    EditViewModel& model;
    const int lane;
    const LayerRef panel{.lane = lane, .slot = laneItself};
    const std::function<double(int room)> roomScale;
    std::array<float, roomCount> baselines{};
};

} // namespace

std::shared_ptr<qubedit::LiveRoomLevels> makeLiveRoomLevels(EditViewModel& model, int lane,
                                                            std::function<double(int room)> roomScale)
{
    return std::make_shared<PanelRoomLevels>(model, lane, std::move(roomScale));
}

} // namespace bt6::ui::edit
