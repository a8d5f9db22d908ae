#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/community/logic/LoadState.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bt6::ui::community::logic {

using core::store::community::QubDetail;

/// One dynamic layer of the selected articulation.
struct DynamicLayer {
    std::string level;
    std::uint32_t group = 0; ///< 1-based
    std::string url;
};

/// The set that the detail page shows: its id, where its detail's request stands, and the articulation and dynamic
/// layer chosen in it. The details themselves are the catalog's; each query is handed the current one, or null. A
/// plain value. Message thread only.
class DetailFocus {
public:
    const std::string& id() const noexcept { return shownId; }
    LoadState state() const noexcept { return loadState; }
    /// -1 for none.
    std::int32_t articulation() const noexcept { return selectedArticulation; }

    /// Shows the set: a new id forgets the choices; a stored detail is loaded at once, else it is due.
    void show(const std::string& id, const QubDetail* stored);
    bool isDue() const noexcept { return loadState == LoadState::Idle; }
    void markLoading() noexcept { loadState = LoadState::Loading; }
    /// The shown set's answer: a failure's state, or the detail with an articulation chosen and no layer.
    void take(const core::store::community::CommunityStatus& status, const QubDetail& detail);
    /// A failed request becomes due again.
    void retryFailed() noexcept;

    /// Chooses the articulation by its row; another row forgets the chosen layer.
    void selectArticulation(std::int32_t index) noexcept;
    /// The previews of the chosen articulation by dynamic group, lowest first.
    std::vector<DynamicLayer> layers(const QubDetail* detail) const;
    /// The chosen layer, else the loudest; -1 without layers.
    std::int32_t layerIndex(const QubDetail* detail) const;
    /// Chooses the layer whose group is nearest, the louder one on a tie; -1 without layers.
    std::int32_t selectLayerNearest(const QubDetail* detail, std::uint32_t group);
    std::string layerUrl(const QubDetail* detail) const;

    /// The previews of one articulation by dynamic group, lowest first; levels that its group count lacks are left out.
    static std::vector<DynamicLayer> layersOf(const core::store::community::ArticulationRow& articulation);
    /// -1 without articulations, else the articulation of the row's preview, else 0.
    static std::int32_t defaultArticulation(const QubDetail& detail);

private:
    std::string shownId;
    LoadState loadState = LoadState::Idle;
    std::int32_t selectedArticulation = -1;
    std::int32_t selectedLayer = -1;
};

} // namespace bt6::ui::community::logic
