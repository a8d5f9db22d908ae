#pragma once

#include "core/Lane.h"
#include "dsp/reverb/IrCache.h"
#include "library/reverb/IrCatalog.h"
#include "params/lane/IrSelection.h"

namespace bt6::reverb {

/// Which impulse response and which morph bank each lane uses: it loads them at the engine's rate and hands them on.
///
/// Message thread. The operations that load return an empty text, or the reason why the lane keeps what it had.
class LaneReverbSources {
public:
    /// The way into the engine's lanes. Null clears a lane's impulse or bank.
    struct Hooks {
        std::function<void(int lane, const ResampledIr*)> installIr;
        std::function<void(int lane, std::shared_ptr<const ResampledMorphBank>)> installMorphBank;
    };

    // Undo takes these and puts them back without touching a file, at whatever rate the engine has by then.

    struct IrState {
        state::IrSelection selection;
        std::shared_ptr<const ResampledIr> data;
        int sampleRate = 0; ///< of `data`

        bool operator==(const IrState&) const = default;
    };

    struct MorphState {
        std::string path;
        std::string error; ///< of the last load
        std::shared_ptr<const ResampledMorphBank> bank;
        int sampleRate = 0; ///< of `bank`

        bool operator==(const MorphState&) const = default;
    };

    /// The folder of the catalogue; by default the shipped "IR Files".
    explicit LaneReverbSources(std::string irFolder = {});

    /// After every preparation of the engine, which drops its impulses: loads each lane's choices at the new rate.
    /// Until the first call, restored choices are only remembered.
    void prepare(int rate, Hooks engineHooks);

    const IrCatalog& refreshIrCatalog();
    const IrCatalog& irCatalog() const { return catalog; }

    /// `id` is an entry of the catalogue or `IrSelection::laneDefault`.
    std::string selectFactoryIr(int lane, int id);
    std::string selectUserIrFile(int lane, const std::string& path);
    /// The lane must be valid.
    void restoreSelection(int lane, const state::IrSelection& selection);
    void restoreSelections(const core::PerLane<state::IrSelection>& selections);
    core::PerLane<state::IrSelection> selections() const;

    /// An empty path leaves the lane without a bank. The path is recorded even if it does not load.
    std::string loadMorphFile(int lane, const std::string& path);

    /// Gives a lane the sound of another's reverb and morph, so a default is resolved to what it is there.
    void copyLane(int from, int to);

    /// The lane must be valid.
    const IrState& irState(int lane) const { return irs[static_cast<std::size_t>(lane)]; }
    const MorphState& morphState(int lane) const { return morphs[static_cast<std::size_t>(lane)]; }
    void setIrState(int lane, IrState state);
    void setMorphState(int lane, MorphState state);

private:
    std::string loadIrFile(int lane, const std::string& path, const state::IrSelection& selection);
    void loadSelectedIr(int lane, const state::IrSelection& selection);
    std::shared_ptr<const ResampledMorphBank> findOrReadBank(const std::string& path);

    std::string folder;
    IrCatalog catalog;
    IrCache cache;
    Hooks hooks;
    bool prepared = false;
    int sampleRate = 44100;
    core::PerLane<IrState> irs;
    core::PerLane<MorphState> morphs;
};

} // namespace bt6::reverb
