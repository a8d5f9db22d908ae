#pragma once

#include "ui/library/browse/FileBrowserPane.h"

namespace bt6::ui::library {

/// Brings the file browser's favourites view in line with a model's favourites filter. Leaving it goes back to the
/// folder, and to a search that was typed meanwhile. Nothing when it is in line already.
void followFavourites(FileBrowserPane&, bool favouritesOnly);

} // namespace bt6::ui::library
