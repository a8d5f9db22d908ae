#pragma once

#include "store/included/IncludedKits.h"
#include "store/included/IncludedLibraryController.h"

#include <string>
#include <utility>
#include <vector>

namespace bt6::core::store {

/// What the included-library banner shows, in its own terms; the library page turns it into its banner's content.
struct BannerContent {
    bool visible = false;
    bool primaryEnabled = false;
    bool showPause = false;
    float progress = -1.0f; ///< 0..1 draws a bar; negative none.
    std::string title;
    std::string note;
    std::string primaryText; ///< Empty hides the main button.
    bool closable = false;
    std::vector<std::pair<std::string, std::string>> lines; ///< A text and its trailing detail.

    bool operator==(const BannerContent&) const = default;
};

inline constexpr const char* pausedNote = "Download paused. Your progress is saved.";
inline constexpr std::size_t bannerKitLines = 3;

/// The offer of the included kits: a line for each of the first three ("and <n> more" beyond), DOWNLOAD, or
/// RESUME after a pause, and the progress while they download. Shown while kits are offered and not all hidden, or
/// while their downloads run.
BannerContent includedKitsBannerContent(const std::vector<KitItem>& kits, const std::vector<KitItem>& pendingKits,
                                        const KitProgress& progress, bool paused, bool allHidden);

/// The included library's download and install; hidden once it is complete. Before the catalog tells whether there
/// is one, only what the offer waits for, when it waits.
BannerContent includedLibraryBannerContent(const IncludedLibraryStatus& status, const DownloadEntry& entry);

} // namespace bt6::core::store
