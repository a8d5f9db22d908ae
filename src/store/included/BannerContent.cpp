/*
 * Turns download state into the plain values a banner draws, keeping nothing between calls. One
 * builder serves a list of kits, the other the single library. Each fills a fresh BannerContent
 * and returns as soon as its case is settled, so whatever that path leaves unset keeps its
 * default: no bar, no main button, not closable. Shared helpers word the sizes and the retry wait
 * the same way for both.
 */
#include "store/included/BannerContent.h"

#include "core/text/ByteSize.h"

namespace bt6::core::store {
namespace {

std::string retryText(int seconds)
{
    return seconds > 0 ? " Retrying in " + std::to_string(seconds) + " s" : std::string();
}

std::string progressText(std::uint64_t done, std::uint64_t total, int percent)
{
    return byteSizeText(done) + " of " + byteSizeText(total) + " (" + std::to_string(percent) + "%)";
}

} // namespace

BannerContent includedKitsBannerContent(const std::vector<KitItem>& kits, const std::vector<KitItem>& pendingKits,
                                        const KitProgress& progress, bool paused, bool allHidden)
{
    BannerContent content;
    content.title = "Update available to your sample library";
    // Running downloads keep the banner up even when the user has hidden every kit or the offer
    // has become empty.
    content.visible = (!kits.empty() && !allHidden) || progress.active;
    // While downloads run, the lines name the kits being fetched; with no pending list they fall
    // back to the offered ones.
    const auto& listed = progress.active && !pendingKits.empty() ? pendingKits : kits;
    for (std::size_t i = 0; i < listed.size() && i < bannerKitLines; ++i)
        content.lines.emplace_back(listed[i].name.empty() ? listed[i].id : listed[i].name,
                                   listed[i].bytes > 0 ? "  " + byteSizeText(listed[i].bytes) : std::string());
    // Five kits give three named lines and "and 2 more"; exactly three add no extra line.
    if (listed.size() > bannerKitLines)
        content.lines.emplace_back("and " + std::to_string(listed.size() - bannerKitLines) + " more", "");
    if (progress.active) {
        content.showPause = true;
        content.note = progress.statusText + " \xc2\xb7 " +
                       progressText(progress.installedBytes, progress.totalBytes, progress.percent) +
                       retryText(progress.retrySeconds);
        content.progress = static_cast<float>(progress.percent) / 100.0f;
        return content;
    }
    content.primaryEnabled = true;
    content.closable = true;
    if (paused) {
        content.primaryText = "RESUME";
        content.note = pausedNote;
    } else {
        content.primaryText = "DOWNLOAD";
        if (progress.failed)
            content.note = progress.statusText + retryText(progress.retrySeconds);
    }
    return content;
}

BannerContent includedLibraryBannerContent(const IncludedLibraryStatus& status, const DownloadEntry& entry)
{
    using State = IncludedLibraryStatus::State;
    BannerContent content;
    content.title = "Included QUB library";
    if (status.state == State::Complete)
        return content;
    // Without an offer there is nothing to press, so only the waiting text shows, and an empty
    // text hides the banner.
    if (status.state == State::Unknown) {
        content.visible = !status.statusText.empty();
        content.note = status.statusText;
        return content;
    }
    content.visible = true;
    // A pause wins over an entry that still counts as under way, because the controller sets its
    // flag before it cancels the download.
    const bool running = isUnderWay(entry.state) && !status.paused;
    if (running) {
        const int percent = percentDone(entry.progress);
        content.showPause = true;
        content.note = entry.statusText;
        // Until the total is known, the note holds only the status text and progress stays
        // negative, so no bar is drawn.
        if (entry.progress.bytesTotal > 0) {
            content.note += " \xc2\xb7 " + progressText(entry.progress.bytesDone, entry.progress.bytesTotal, percent);
            content.progress = static_cast<float>(percent) / 100.0f;
        }
        // Milliseconds round up to whole seconds: 1200 shows 2 s and 1 shows 1 s, while 0 stays 0
        // and adds no text.
        content.note += retryText(static_cast<int>((entry.retryInMs + 999) / 1000));
        return content;
    }
    content.primaryEnabled = true;
    if (status.paused) {
        content.primaryText = "RESUME";
        content.note = pausedNote;
        if (entry.progress.bytesTotal > 0)
            content.progress = static_cast<float>(percentDone(entry.progress)) / 100.0f;
    } else {
        content.primaryText = "DOWNLOAD";
        content.note = status.statusText;
    }
    return content;
}

} // namespace bt6::core::store
