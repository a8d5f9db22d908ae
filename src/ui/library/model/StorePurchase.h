#pragma once

#include "ui/library/model/LibraryLanes.h"
#include "ui/library/model/LibrarySelection.h"
#include "ui/widgets/sets/QubEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// The store detail modal: which offer of the lane lists it shows, how far that offer's purchase has come and the
/// text of the last failure. It marks the offer's own entry as the purchase moves on, so that a list shows the
/// download too. It calls no hook and notifies no one: the library model does both. Message thread.
class StorePurchase {
public:
    using EntryList = std::vector<QubEntry>;

    static constexpr std::uint8_t offer = 0, purchasing = 1, downloading = 2, installed = 3;

    std::string error; ///< Of the last failed purchase.
    bool open = false;
    int lane = core::Lane::Snare;
    int index = -1;
    std::uint8_t state = offer; ///< `offer`, `purchasing`, `downloading` or `installed`.
    int percent = 0;
    bool online = true; ///< The store can be reached; the modal dims its button otherwise.

    /// The lists are the model's, displayed ones; they outlive this object.
    explicit StorePurchase(std::array<EntryList, core::laneCount>& laneLists) : lists(laneLists) {}

    /// Opens on the lane's entry when it is a store offer, taking up the purchase that the entry remembers. True when
    /// it opened.
    bool openOn(int offerLane, int offerIndex);
    /// Drops a purchase not yet confirmed by the store from its entry; returns the offer's row when there was one.
    std::optional<LibraryRowRef> cancelUnconfirmed();
    /// Closed, on no offer.
    void reset();

    /// Null unless open on a valid entry.
    const QubEntry* entry() const;
    QubEntry* entry();
    /// Whether the entry is an offer that may be bought now.
    bool canBuy() const;
    std::string buttonText() const;
    /// Whether the modal is open on this row.
    bool shows(int offerLane, int offerIndex) const;

    /// The store accepted the purchase.
    void markPurchasing();
    /// The download began. False, and nothing changed, unless a purchase was waiting for it.
    bool markDownloading();
    /// Never goes down; capped at 100. False, and nothing changed, unless a download runs.
    bool markProgress(int newPercent);
    void markInstalled();
    void markFailed(std::string text);

private:
    std::array<EntryList, core::laneCount>& lists;
};

} // namespace bt6::ui::library
