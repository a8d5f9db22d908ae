#pragma once

#include "params/InputMode.h"
#include "ui/mix/model/EmptyMixBackend.h"
#include "ui/mix/model/IrChoice.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>

namespace bt6::ui::mix {

/// The state of the mix page that is no parameter. Lanes out of range mean the nearest lane. Message thread.
class MixViewModel {
public:
    MixBackend& backend() noexcept { return installedBackend != nullptr ? *installedBackend : emptyBackend; }
    /// Null returns to the empty one. Ends an audition.
    void setBackend(MixBackend*);

    int lane() const noexcept { return selectedLane; }
    bool preStage() const noexcept { return showsPreStage; }
    /// Kit mode shows all lanes, the others only the selected one.
    bool showsAllLanes() const noexcept { return viewMode == params::InputMode::Kit; }
    std::vector<int> visibleLanes() const;

    /// @name Each ends an audition whose button it takes off the page
    /// @{
    void setLane(int);
    void setViewMode(params::InputMode);
    void setPreStage(bool);
    /// @}

    AuditionMode auditionMode(int lane) const noexcept;
    /// One lane at a time. What is no lane ends the audition.
    void setAudition(int lane, AuditionMode);
    void stopAudition() { setAudition(Audition().lane, AuditionMode::Off); }

    /// The lane's status text while it has one, else the name of its impulse response.
    std::string irLabel(int lane);
    std::vector<IrMenuEntry> buildIrMenu(int lane);
    void setIrStatus(int lane, std::string text);

    /// Within the slot's bounds.
    void setLaneValue(int lane, int slot, float value);
    void togglePhase(int lane);

    /// Selects the lane in the whole editor, which then calls `setLane`.
    std::function<void(int lane)> onSelectLane;
    std::function<void(int lane)> onOpenSynth;
    std::function<void(int lane)> chooseIrFile;
    std::function<void()> onChange;

private:
    struct Audition {
        int lane = -1;
        AuditionMode mode = AuditionMode::Off;

        bool operator==(const Audition&) const = default;
    };

    template <typename Value>
    void show(Value& field, Value value);
    bool applyAudition(Audition);
    void revalidateAudition();
    IrChoice irChoice(int lane);
    void notify() const;

    EmptyMixBackend emptyBackend;
    MixBackend* installedBackend = nullptr;
    params::InputMode viewMode = params::InputMode::Kit;
    bool showsPreStage = true;
    int selectedLane = core::Lane::Snare;
    Audition audition;
    core::PerLane<std::string> irStatus;
};

constexpr int nearestLane(int lane) noexcept
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

/// Spreads what a row of up to three widths leaves of the total over them, the remainder to the last; a row that
/// does not fit keeps its widths. Entries beyond the row are 0.
std::array<int, 3> distributeRowWidths(int total, std::span<const int> widths);

/// One decimal, rounded half away from zero, with an ASCII minus: 0.25 gives "0.3", -0.04 gives "0.0".
std::string formatTenths(double value);

} // namespace bt6::ui::mix
