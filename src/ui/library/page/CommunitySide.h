#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace bt6::ui::library {

/// What the library page needs of the community: its pane, its terms card and its live note, which the page places and
/// shows. Without one the page offers no community. The page fills the hooks. Message thread.
class CommunitySide {
public:
    virtual ~CommunitySide() = default;

    virtual juce::Component& pane() = 0;
    virtual juce::Component& termsCard() = 0;
    virtual juce::Component& liveNote() = 0;

    /// The pane shows an item's page or a page of its own, which takes the whole library page.
    virtual bool showsFullPage() const = 0;
    virtual bool hasLiveNote() const = 0;
    virtual juce::String query() const = 0;
    virtual juce::String placeholder() const = 0;
    /// In the terms card's coordinates.
    virtual juce::Rectangle<int> termsInnerCard() const = 0;

    /// The pane became visible: it starts afresh, polls its state at once and then every 100 ms.
    virtual void activate() = 0;
    /// The pane was hidden: it stops polling.
    virtual void deactivate() = 0;
    virtual void openDetail(const std::string& itemId) = 0;
    virtual void search(const juce::String& text, juce::uint32 nowMs) = 0;

    std::function<void()> onFullPageChanged;
    std::function<void(const juce::String&)> onSearchText;
    std::function<void(const juce::String&)> onPlaceholder;
    std::function<void()> onTermsAgreed, onTermsBack;
    std::function<void()> onLiveNoteView, onLiveNoteDismiss;
};

} // namespace bt6::ui::library
