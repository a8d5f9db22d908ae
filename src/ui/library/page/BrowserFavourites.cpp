/*
 * Switches the favourites mode and rescans; on leaving it, a typed query with no walk yet gets one
 * before the rescan.
 */
#include "ui/library/page/BrowserFavourites.h"

namespace bt6::ui::library {

void followFavourites(FileBrowserPane& browser, bool favouritesOnly)
{
    if (browser.favoritesMode == favouritesOnly)
        return;
    browser.favoritesMode = favouritesOnly;
    if (!favouritesOnly && !browser.query().empty() && browser.walk() == nullptr)
        browser.startWalk();
    browser.rescan();
}

} // namespace bt6::ui::library
