#pragma once

#include "ui/edit/model/LaneHit.h"

#include <optional>

namespace bt6::ui::edit {

class EditViewModel;

/// The model's share that knows which hits are selected: a primary one, and any further ones.
class HitSelection {
public:
    explicit HitSelection(EditViewModel& owner) : model(owner) {}

    std::optional<HitKey> selection() const noexcept { return primary; }

    /// Null when nothing is selected or the hit is gone.
    const LaneHit* selectedHit() const;

    /// Those that still exist, the primary first.
    std::vector<HitKey> selectedKeys() const;

    /// Sends no notice; all the others do.
    void setSelection(std::optional<HitKey>);

    void setSelectionKeys(const std::vector<HitKey>&);
    void addToSelection(const std::vector<HitKey>&);
    void toggleSelection(HitKey);

    /// Inside a batch this waits for its end, when the hits are final.
    void selectNearestHit(std::optional<HitKey>);

protected:
    void applyPendingSelection();

private:
    EditViewModel& model;
    std::optional<HitKey> primary;
    std::vector<HitKey> extras;
    std::optional<std::optional<HitKey>> pending;
};

} // namespace bt6::ui::edit
