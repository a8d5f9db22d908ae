/*
 * Gives fixed neutral answers and ignores commands, so the page can call a backend without testing
 * for null. MixViewModel owns one and hands it out while no other backend is installed. The
 * answers agree with one another: no meters, no hosted outputs and no factory responses. Only
 * laneValue works something out, from the slot alone.
 */
#pragma once

#include "library/reverb/IrMessages.h"
#include "params/lane/IrSelection.h"
#include "ui/mix/model/MixBackend.h"
#include "ui/widgets/undo/MixSlots.h"

namespace bt6::ui::mix {

/// The neutral answers of a page that has no processor behind it.
class EmptyMixBackend : public MixBackend {
public:
    bool pollScopes(LaneScopeSink&) override { return false; }
    double scopeRate() const override { return defaultScopeRate; }
    double sampleRate() const override { return defaultSampleRate; }
    void resetScopeCursors() override {}
    // With no readings, MixVizFeed::poll returns before it touches its traces or its poll count.
    std::optional<MeterLevels> laneMeters() const override { return std::nullopt; }

    void rescanFactoryIrs() override {}
    std::span<const std::string> factoryIrs() const override { return {}; }
    int selectedIr(int) const override { return state::IrSelection::laneDefault; }
    std::string userIrPath(int) const override { return {}; }
    int defaultIrIndex(int) const override { return -1; }
    std::string selectIr(int, int) override { return reverb::noFactoryIrsMessage; }

    MasterState masterState() const override { return {}; }
    int hostedOutputCount() const override { return 0; }
    HostedOutput hostedOutput(int) const override { return {}; }
    void setHostedOutputGain(int, float) override {}
    float hostedOutputLevel(int) const override { return 0.0f; }

    bool phaseInverted(int) const override { return false; }
    void setPhaseInverted(int, bool) override {}

    // A post-trigger slot folds onto the pre-trigger slot at the same distance from its group's
    // start: firstPostBandSlot gives index 0, just as firstPreBandSlot does.
    float laneValue(int, int slot) const override
    {
        using namespace widgets;
        if (slot < firstPreBandSlot || slot >= mixSlotCount)
            return 0.0f;
        const int index = (slot - firstPreBandSlot) % (firstPostBandSlot - firstPreBandSlot);
        return mixBandDefault(index / bandFieldCount, static_cast<BandField>(index % bandFieldCount));
    }

    void setLaneValue(int, int, float) override {}

    void setAudition(int, AuditionMode) override {}
    bool araMode() const override { return false; }
};

} // namespace bt6::ui::mix
