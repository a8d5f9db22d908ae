#pragma once

#include "ui/community/detail/DetailGeometry.h"
#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>

namespace bt6::ui::community {

/// What the detail page paints besides the model: the facts that come from its hooks and its own state.
struct DetailPaintFacts {
    std::string playingKey;     ///< the preview that plays now; empty when none
    bool canLoadOnLane = false; ///< the get-and-load pill is offered
    int lane = 1;               ///< where get-and-load loads, 0..5
    juce::String notice;        ///< shown in place of the report link when not empty
    int backPillRight = 0;
};

/// Paints the detail page of the model's selected set, its parts in the page's order. It reads the model and the
/// geometry and keeps nothing. Message thread, from paint.
class DetailPainter {
public:
    DetailPainter(juce::Graphics&, const logic::CommunityModel&, const DetailGeometry&, const DetailPaintFacts&);

    void paint();

private:
    void paintTopBar();
    void paintStatus(juce::Rectangle<int> box);
    void paintHeader();
    void paintLikeButton();
    void paintMoreFromButton();
    void paintPreview();
    void paintAudition();
    void paintArticulations();
    void paintArticulation(int index, int y);
    void paintSidebar();
    void paintGetCard();
    void paintRatingCard();
    void paintFacts();
    void paintTermsAndTags();
    void paintCreatorCard();
    void paintFoot();
    bool isPlaying(const std::string& key) const;

    juce::Graphics& g;
    const logic::CommunityModel& model;
    const DetailGeometry& geometry;
    const DetailPaintFacts& facts;
    const logic::QubSummary* row = nullptr;
    const logic::QubDetail* detail = nullptr;
};

} // namespace bt6::ui::community
