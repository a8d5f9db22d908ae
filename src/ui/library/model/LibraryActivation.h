#pragma once

#include "ui/library/model/LibraryCurrentList.h"
#include "ui/library/model/LibraryLaneLists.h"
#include "ui/library/model/LibraryModelHooks.h"
#include "ui/library/model/LibraryModelOwner.h"
#include "ui/library/model/LibraryPeerState.h"
#include "ui/library/model/LibraryRowWalk.h"
#include "ui/library/model/ListPreview.h"
#include "ui/library/model/PreviewDebounce.h"

#include <cstdint>
#include <functional>

namespace bt6::ui::library {

/// What the library model does with a click, a key step or a map click: moving the cursor, loading, auditioning, and
/// the gate and debounce of automatic previews. It moves the cursor of the current list and reads the rest; the
/// model's sets and previews do the loading and the auditioning, and a missing one is skipped. Message thread only.
class LibraryActivation {
public:
    /// The model's hooks that an activation calls, as the model holds them.
    struct Hooks {
        const std::function<void()>& onActivate;
        const std::function<double()>& randomUnit;
        const LibraryModelHooks& world;
    };

    struct Parts {
        LibraryModelOwner& owner;
        LibraryRowWalk& walk;
        LibraryCurrentList& current;
        const LibraryLaneLists& lanes;
        const LibraryPeerState& shared;
        const bool& singleLaneMode;
        Hooks hooks;
    };

    explicit LibraryActivation(Parts parts) : parts(parts) {}

    /// An uninstalled offer opens the store modal instead.
    void activateRow(int row, std::uint8_t gesture);
    /// Moves the cursor without loading.
    void setCursor(int row);
    /// Selects, loads and may audition.
    void clickMapRow(int row);
    /// Moves the cursor to a row that can load; loads nothing.
    void pickRandomRow();
    void loadCurrent();
    /// Load, then maybe audition by the gesture of the last activation.
    void afterActivate();
    /// Articulation -1 for the entry's own.
    void previewRow(int row, int articulation);
    void previewEntryByPath(const QubEntry& entry, std::uint8_t gesture);
    /// Gate and debounce of automatic previews; records an allowed one.
    bool shouldAutoPreview(const QubEntry& entry, std::uint8_t gesture, std::uint64_t key);
    bool canPreview(const QubEntry& entry) const;

private:
    /// Brings the current list up to date. False when the row names no entry, or an uninstalled offer, whose store
    /// modal it opens.
    bool loadableRow(int row);

    Parts parts;
    std::uint8_t activationGesture = 0; ///< Of the last activation, until its audition.
    PreviewDebounce previewDebounce;
};

} // namespace bt6::ui::library
