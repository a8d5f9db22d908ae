/*
 * Owns the three community components and presents them to the library page through the
 * CommunitySide interface. Questions about state go straight to the components, so nothing is
 * cached here that could fall out of step.
 */
#pragma once

#include "ui/community/CommunityPane.h"
#include "ui/community/cards/CommunityTermsCard.h"
#include "ui/community/cards/LiveNoteCard.h"
#include "ui/library/page/CommunitySide.h"

namespace bt6::ui::community {

/// What the library page shows of the community: the pane, the terms card and the live note. Message thread.
class LibraryCommunity final : public library::CommunitySide {
public:
    LibraryCommunity();
    ~LibraryCommunity() override;

    CommunityPane& communityPane() noexcept { return browser; }

    // The page gets references to members of this object: it may place and show them, but must not
    // delete them or use them once this is destroyed.
    juce::Component& pane() override { return browser; }
    juce::Component& termsCard() override { return terms; }
    juce::Component& liveNote() override { return note; }

    bool showsFullPage() const override { return browser.isCovered(); }
    bool hasLiveNote() const override { return note.hasNote(); }
    juce::String query() const override;
    juce::String placeholder() const override { return browser.searchHint(); }
    juce::Rectangle<int> termsInnerCard() const override;

    void activate() override { browser.activate(); }
    void deactivate() override { browser.deactivate(); }
    void openDetail(const std::string& itemId) override;
    void search(const juce::String& text, juce::uint32 nowMs) override;

private:
    CommunityPane browser;
    // Mutable so that the const termsInnerCard() can call panelBounds() on it as a non-const
    // object.
    mutable CommunityTermsCard terms{CommunityTermsCard::Presentation::inPage};
    LiveNoteCard note;
};

} // namespace bt6::ui::community
