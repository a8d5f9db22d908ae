#pragma once

#include "ui/library/model/ListPreview.h"
#include "ui/widgets/sets/QubEntry.h"

#include <cstdint>
#include <string>

// What the library model asks of the world, each as a small interface that the editor's wiring implements. Message
// thread.
namespace bt6::ui::library {

class LibraryViewModel;

/// The lanes that the model's sets load into, and the files behind them.
class LibrarySets {
public:
    virtual ~LibrarySets() = default;

    virtual void loadEntry(int lane, const QubEntry&) = 0;
    /// Confirms an identity match of two sets that carry no identity of their own.
    virtual bool isSameFile(const std::string& path, const std::string& candidate) = 0;
    /// The row's favourite mark changed.
    virtual void favouriteToggled(int lane, int index) = 0;
};

/// The preview player, for the sets that the model auditions and the automatic previews of a list.
class LibraryPreviews {
public:
    virtual ~LibraryPreviews() = default;

    /// Articulation -1 when none.
    virtual void previewEntry(int lane, const QubEntry&, int articulation) = 0;
    virtual void stopPreview() = 0;
    virtual logic::ListPreviewTransport previewTransport() = 0;
    /// The user's setting.
    virtual bool autoPreviewEnabled() = 0;
    /// The clock that debounces automatic previews, in milliseconds.
    virtual std::uint32_t nowMs() = 0;
};

/// What the map's community dots and the ranked list's update badges ask of the community.
class CommunityRows {
public:
    virtual ~CommunityRows() = default;

    /// A dot with a preview.
    virtual void previewCommunityEntry(int lane, const QubEntry&) = 0;
    /// A dot with an id.
    virtual void openCommunityEntry(int lane, const QubEntry&) = 0;
    /// The ranked list's update badge of a downloaded set.
    virtual void updateCommunityFile(const std::string& path) = 0;
};

/// The store's side of a purchase in the detail modal.
class StoreCheckout {
public:
    virtual ~StoreCheckout() = default;

    /// True when the purchase started.
    virtual bool startPurchase(int lane, int index, const QubEntry&) = 0;
    /// The modal's timer, while a purchase runs: tells the model that shows it where the purchase stands.
    virtual void pumpPurchase(LibraryViewModel& shown) = 0;
    virtual void purchaseCancelled(int lane, int index) = 0;
};

/// The model's ties to the world, filled by the editor's wiring and the store's; any may be null, and then what it does
/// is not there (a null `previews` also means that nothing can be auditioned). Each outlives the model.
struct LibraryModelHooks {
    LibrarySets* sets = nullptr;
    LibraryPreviews* previews = nullptr;
    CommunityRows* community = nullptr;
    StoreCheckout* checkout = nullptr;
};

} // namespace bt6::ui::library
