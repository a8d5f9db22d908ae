#pragma once

#include "ui/community/cards/LiveNoteCard.h"
#include "ui/library/page/CommunitySide.h"

namespace bt6::test {

/// A community side of the library page whose note card is the real one and whose pane is empty.
struct NoteSide final : ui::library::CommunitySide {
    juce::Component& pane() override { return paneView; }
    juce::Component& termsCard() override { return terms; }
    juce::Component& liveNote() override { return card; }
    bool showsFullPage() const override { return false; }
    bool hasLiveNote() const override { return card.hasNote(); }
    juce::String query() const override { return {}; }
    juce::String placeholder() const override { return {}; }
    juce::Rectangle<int> termsInnerCard() const override { return {}; }
    void activate() override {}
    void deactivate() override {}
    void openDetail(const std::string&) override {}
    void search(const juce::String&, juce::uint32) override {}

    juce::Component paneView, terms;
    ui::community::LiveNoteCard card;
};

} // namespace bt6::test
