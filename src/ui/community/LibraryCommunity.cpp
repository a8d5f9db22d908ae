/*
 * Joins the pane, the terms card and the live note to the library page by passing their callbacks
 * on to the page's own. The outer callbacks are looked up when an event arrives, so they may be
 * set after construction or left empty. The handlers hold `this`, which ties them to this object's
 * address.
 */
#include "ui/community/LibraryCommunity.h"

namespace bt6::ui::community {

LibraryCommunity::LibraryCommunity()
{
    browser.onFullPageChanged = [this] {
        if (onFullPageChanged)
            onFullPageChanged();
    };
    browser.onSearchTextSet = [this](const juce::String& text) {
        if (onSearchText)
            onSearchText(text);
    };
    browser.onSearchHint = [this](const juce::String& text) {
        if (onPlaceholder)
            onPlaceholder(text);
    };
    terms.onAgree = [this] {
        if (onTermsAgreed)
            onTermsAgreed();
    };
    terms.onNotNow = [this] {
        if (onTermsBack)
            onTermsBack();
    };
    note.onView = [this] {
        if (onLiveNoteView)
            onLiveNoteView();
    };
    note.onDismiss = [this] {
        if (onLiveNoteDismiss)
            onLiveNoteDismiss();
    };
}

juce::Rectangle<int> LibraryCommunity::termsInnerCard() const
{
    return terms.panelBounds();
}

LibraryCommunity::~LibraryCommunity() = default;

juce::String LibraryCommunity::query() const
{
    // The model's draft is the only copy of the text; it is UTF-8, as search() passes it.
    return juce::String::fromUTF8(browser.model().filters().searchDraft().c_str());
}

void LibraryCommunity::openDetail(const std::string& itemId)
{
    // The model moves first, so that afterNavigation() finds the detail already requested.
    browser.model().openDetail(itemId);
    browser.afterNavigation();
}

void LibraryCommunity::search(const juce::String& text, juce::uint32 nowMs)
{
    browser.model().setSearchDraft(text.toStdString(), nowMs);
}

} // namespace bt6::ui::community
