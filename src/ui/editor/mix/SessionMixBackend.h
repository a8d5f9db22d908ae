#pragma once

#include "hosting/BTPluginHost.h"
#include "processor/ProcessorContext.h"
#include "ui/editor/mix/ScopeReader.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6::ui::mix {

/// The mix page's backend over the running processor. It takes the state lock where it needs it, which drawing never
/// does. Lanes must be valid. Message thread.
class SessionMixBackend final : public MixBackend {
public:
    SessionMixBackend(ProcessorContext&, shell::UndoHost&);

    bool pollScopes(LaneScopeSink&) override;
    double scopeRate() const override;
    double sampleRate() const override { return context.usableSampleRate(); }
    void resetScopeCursors() override { scopes.skipToNow(); }
    std::optional<MeterLevels> laneMeters() const override;

    void rescanFactoryIrs() override;
    std::span<const std::string> factoryIrs() const override { return irs.factoryNames; }
    int selectedIr(int lane) const override { return irs.selections[lane].index; }
    std::string userIrPath(int lane) const override { return irs.selections[lane].name; }
    int defaultIrIndex(int lane) const override { return irs.defaults[lane]; }
    std::string selectIr(int lane, int factoryId) override;
    /// Like `selectIr`, for a file of the user's.
    std::string selectUserIr(int lane, const std::string& path);
    /// Catches up with choices that were made elsewhere, as by a restored session. True when there were any.
    bool followIrs();

    MasterState masterState() const override;
    int hostedOutputCount() const override;
    HostedOutput hostedOutput(int index) const override;
    void setHostedOutputGain(int index, float gainDb) override;
    float hostedOutputLevel(int index) const override;

    /// The processor's plug-in host; null where the build hosts none.
    BTPluginHost* pluginHost() const noexcept { return hosted; }

    bool phaseInverted(int lane) const override;
    void setPhaseInverted(int lane, bool inverted) override;
    float laneValue(int lane, int slot) const override;
    void setLaneValue(int lane, int slot, float value) override;

    void setAudition(int lane, AuditionMode) override;
    bool araMode() const override { return context.isAraBound(); }

    /// After a change of the lane's impulse response was undone or redone.
    std::function<void(int lane)> onIrApplied;

private:
    /// The processor's catalogue and choices when they were last looked at.
    struct KnownIrs {
        std::vector<std::string> factoryNames;
        core::PerLane<int> defaults{};
        core::PerLane<state::IrSelection> selections;

        bool operator==(const KnownIrs&) const = default;
    };

    std::string recordIrChange(int lane, const std::function<std::string()>& select);

    ProcessorContext& context;
    shell::UndoHost& undoHost;
    BTPluginHost* const hosted;
    editor::ScopeReader scopes{context.engine};
    KnownIrs irs;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::mix
