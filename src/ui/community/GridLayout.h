#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// Where the community grid puts its cards and section heads. Painting and clicks both read the one layout, so what
// is hit is what was drawn. Message thread.
namespace bt6::ui::community {

struct GridCard {
    juce::Rectangle<int> bounds;
    std::string id;
    std::int32_t matchPercent = -1; ///< -1 shows no match pill
};

struct GridSection {
    juce::Rectangle<int> titleBox;
    juce::String title;
    juce::String subtitle;
    bool isMatch = false;
    juce::Rectangle<int> seeAllBox;
    juce::String note; ///< shown when the section has no cards
    juce::Rectangle<int> noteBox;
    int dividerY = -1; ///< -1 draws no divider
};

struct GridLayout {
    static constexpr int columns = 4;
    static constexpr int minCardWidth = 120;
    static constexpr int cardHeight = 252;
    static constexpr int rowStep = 266;
    static constexpr int columnGap = 14;
    static constexpr int left = 18;
    static constexpr int top = 16;
    static constexpr int bottomMargin = 16;

    std::vector<GridCard> cards;
    std::vector<GridSection> sections;

    /// The first card whose bounds hold the point, or -1.
    int cardAt(juce::Point<int> point) const;
    /// 16 below the lowest card, title or note; 32 without any.
    int contentHeight() const;
    /// The bottom edge of the last card, 0 without cards.
    int lastCardBottom() const;
};

/// The layout of the collection page, the home view's sections or the filtered list, for a canvas `width` wide.
GridLayout layoutGrid(const logic::CommunityModel& model, int width);

/// The card's get button for its label and action.
juce::Rectangle<float> actionPillBounds(juce::Rectangle<int> card, const juce::String& label, std::uint8_t action);

/// The round audition button of a card.
juce::Rectangle<int> cardPlayButton(juce::Rectangle<int> card);

/// What a press on the grid reaches, first match winning: the retry button, the share button, a section's
/// SEE ALL, then a card's audition button, its get button or the card itself.
struct GridHit {
    enum class Kind : std::uint8_t { Nothing, Retry, Share, SeeAllTrending, SeeAllMatches, Audition, Get, Open };
    Kind kind = Kind::Nothing;
    std::string id;  ///< the card's set
    std::string key; ///< the preview key of Audition
};

/// `retryBox` and `shareBox` are where those buttons were last painted, empty when they were not.
GridHit gridHitAt(const GridLayout& layout, const logic::CommunityModel& model, juce::Point<int> point,
    juce::Rectangle<int> retryBox, juce::Rectangle<int> shareBox);

} // namespace bt6::ui::community
