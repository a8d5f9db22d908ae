#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::library {

/// What the library page asks of the frame that shows it: its cards over the window, the community's terms, and the
/// twin controls of the hit editor's sample pane that follow the page's. Message thread.
class LibraryPageFrame {
public:
    virtual ~LibraryPageFrame() = default;

    /// Asks the user to agree to the community's terms; `onAgreed` runs once they have.
    virtual void askCommunityTerms(std::function<void()> onAgreed) = 0;
    /// Shows the store's detail card over the window.
    virtual void showModal(std::unique_ptr<juce::Component>) = 0;
    virtual void storeModalClosed() = 0;
    /// The page's automatic-preview and heatmap toggles changed; the stored settings already say so.
    virtual void autoPreviewChanged(bool on) = 0;
    virtual void heatmapChanged(bool on) = 0;
};

} // namespace bt6::ui::library
