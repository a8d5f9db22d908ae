/*
 * Tracks a store offer's purchase in two places: the modal's own state and percent, and the flags
 * of the offer's entry in its lane list. `openOn` derives the first from the second, and the mark
 * methods then move both from offer through purchasing and downloading to installed, or back to
 * offer on failure. The offer is remembered as lane and index and looked up again through `entry`,
 * so when the row no longer exists the entry is skipped while the modal's state still moves.
 */
#include "ui/library/model/StorePurchase.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace bt6::ui::library {
namespace {

constexpr std::string_view middleDot = "\xC2\xB7";

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool StorePurchase::openOn(int offerLane, int offerIndex)
{
    // Clamping first keeps the list lookup in range; a refused open leaves the modal's fields as
    // they were.
    offerLane = clampLane(offerLane);
    if (offerIndex < 0 || offerIndex >= static_cast<int>(lists[offerLane].size()))
        return false;
    const QubEntry& shown = lists[offerLane][offerIndex];
    if (shown.storeId.empty())
        return false;
    open = true;
    lane = offerLane;
    index = offerIndex;
    // Installed wins over a purchase flag; with that flag set, percent 0 gives `purchasing` and 35
    // gives `downloading`.
    state = shown.installed                         ? installed
            : shown.purchasing && shown.percent < 1 ? purchasing
            : shown.purchasing                      ? downloading
                                                    : offer;
    percent = shown.purchasing ? shown.percent : 0;
    return true;
}

std::optional<LibraryRowRef> StorePurchase::cancelUnconfirmed()
{
    // Must run before `reset`, which clears the state and row used here. A running download stays
    // marked on its entry, so `openOn` can take it up again.
    if (state != purchasing)
        return std::nullopt;
    if (QubEntry* shown = entry()) {
        shown->purchasing = false;
        shown->percent = 0;
    }
    return LibraryRowRef{lane, index};
}

void StorePurchase::reset()
{
    open = false;
    lane = core::Lane::Snare;
    index = -1;
    state = offer;
    percent = 0;
}

const QubEntry* StorePurchase::entry() const
{
    if (!open || !core::isLane(lane) || index < 0 || index >= static_cast<int>(lists[lane].size()))
        return nullptr;
    return &lists[lane][index];
}

QubEntry* StorePurchase::entry()
{
    // `as_const` selects the const overload; without it this would call itself forever.
    return const_cast<QubEntry*>(std::as_const(*this).entry());
}

bool StorePurchase::canBuy() const
{
    const QubEntry* shown = entry();
    return shown != nullptr && !shown->installed && !shown->purchasing && state == offer;
}

std::string StorePurchase::buttonText() const
{
    switch (state) {
    case purchasing: return "PURCHASING\xE2\x80\xA6";
    case downloading: return "DOWNLOADING " + std::to_string(percent) + "%";
    case installed: return "INSTALLED \xE2\x9C\x93";
    default: break;
    }
    // An offer whose price is unknown shows no made-up price.
    std::string_view price;
    // The price is what follows the first dot: "Kit · 4.99" gives "BUY · 4.99".
    if (const QubEntry* shown = entry())
        if (const auto dot = shown->detail.find(middleDot); dot != std::string::npos)
            price = trimBlanks(std::string_view(shown->detail).substr(dot + middleDot.size()));
    return price.empty() ? std::string("BUY") : "BUY \xC2\xB7 " + std::string(price);
}

bool StorePurchase::shows(int offerLane, int offerIndex) const
{
    return open && lane == offerLane && index == offerIndex;
}

void StorePurchase::markPurchasing()
{
    if (QubEntry* shown = entry()) {
        shown->purchasing = true;
        shown->percent = 0;
    }
    state = purchasing;
}

bool StorePurchase::markDownloading()
{
    if (state != purchasing)
        return false;
    state = downloading;
    // Progress never lowers the percent, so it has to start from zero here.
    percent = 0;
    if (QubEntry* shown = entry())
        shown->percent = 0;
    return true;
}

bool StorePurchase::markProgress(int newPercent)
{
    if (state != downloading)
        return false;
    // At 40, a report of 30 keeps 40 and one of 130 gives 100.
    percent = newPercent > 100 ? 100 : std::max(newPercent, percent);
    if (QubEntry* shown = entry())
        shown->percent = percent;
    return true;
}

void StorePurchase::markInstalled()
{
    percent = 100;
    if (QubEntry* shown = entry()) {
        shown->purchasing = false;
        shown->installed = true;
        shown->percent = 100;
    }
    state = installed;
}

void StorePurchase::markFailed(std::string text)
{
    if (QubEntry* shown = entry()) {
        shown->purchasing = false;
        shown->percent = 0;
    }
    // A failure arriving once installed leaves that state standing.
    if (state == purchasing || state == downloading)
        state = offer;
    percent = 0;
    error = std::move(text);
}

} // namespace bt6::ui::library
