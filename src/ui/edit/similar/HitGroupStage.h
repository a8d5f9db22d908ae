#pragma once

#include "ui/edit/similar/HitClusterer.h"

namespace bt6::ui::edit {

/// Settles the hits' classes before they are clustered. Hits with nearly the same spectrum form a group, and a group
/// taken for a tom that lies close to sure snares takes over their embedding and classes. Works in slices.
class HitGroupStage {
public:
    /// The rows are rewritten, and must outlive the stage.
    explicit HitGroupStage(std::span<map::HitSpectrum> hitRows);

    /// Returns whether work remains.
    bool step(std::uint64_t budget);

    float progress() const noexcept;
    std::uint64_t workCount() const noexcept { return spectral ? spectral->distanceCount() : spectralWork; }

private:
    static constexpr double far = std::numeric_limits<double>::infinity();

    struct HitGroup {
        HitClusterer::Cluster members;
        BandProfile profile{};
        std::array<float, layout::embeddingSize> embedding{};
        std::array<float, layout::classCount> classes{};
        double nearestSnare = far;
        bool keptAsTom = false;
    };

    /// Groups are relabelled twice, as a relabelled group can bring others within reach.
    enum class Pass { MeasureSnareDistance, KeepTrueToms, RelabelGroups, RelabelGroupsAgain, RelabelSingles };
    static constexpr std::size_t passCount = 5;

    /// The nearest sure snare group and the nearest of another drum, among the groups seen so far.
    struct Search {
        std::size_t position = 0;
        const HitGroup* snare = nullptr;
        double snareDistance = far;
        double otherDistance = far;
    };

    void formGroups();
    void describe(HitGroup& group);
    void relabel(std::uint64_t budget);
    static bool takesPart(Pass pass, const HitGroup& group) noexcept;
    void compare(Pass pass, HitGroup& group, const HitGroup& target) noexcept;
    void adoptNearestSnare(Pass pass, HitGroup& group) noexcept;

    std::span<map::HitSpectrum> rows;
    std::optional<HitClusterer> spectral; ///< until the groups are formed
    std::uint64_t spectralWork = 0;
    std::vector<HitGroup> groups;
    std::size_t described = 0;
    std::size_t relabelled = 0; ///< counts groups over all passes
    Search search;
};

} // namespace bt6::ui::edit
