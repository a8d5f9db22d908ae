/*
 * Lays out and paints a card over the library model, whose two buttons act on the model's current
 * selection. The model is held by reference and used by the button callbacks and by paint, so it
 * must outlive the card.
 */
#include "ui/library/detail/DetailCard.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::library {
namespace {

constexpr int margin = 14;
constexpr int buttonHeight = 34;
constexpr int buttonGap = 8;
constexpr int leastFavouriteWidth = 34;

} // namespace

DetailCard::DetailCard(LibraryViewModel& viewModel) : model(viewModel)
{
    setNameAndTitle(*this, "Qub detail");
    setName("Library detail card");

    setNameAndTitle(loadButton, "Load qub");
    loadButton.onClick = [this] { model.loadCurrent(); };

    setNameAndTitle(favouriteButton, "Favorite");
    favouriteButton.setGlyph(GlyphKind::heart);
    favouriteButton.onClick = [this] {
        model.toggleFavourite(model.current.cursor);
        repaint();
    };

    addAndMakeVisible(loadButton);
    addAndMakeVisible(favouriteButton);
}

void DetailCard::resized()
{
    const int w = getWidth(), h = getHeight();
    const int best = favouriteButton.bestWidth();
    // The button grows with its best width but never gets narrower than 34, about as wide as it is
    // high.
    const int favouriteWidth = best > leastFavouriteWidth ? best : leastFavouriteWidth;
    const int top = h - margin - buttonHeight;
    favouriteButton.setBounds(w - favouriteWidth - margin, top, favouriteWidth, buttonHeight);
    // The load button takes what the favourite button leaves: in a card 300 wide with a favourite
    // of 80, it spans 14 to 198 and the favourite starts at 206. The floor of 0 keeps a very
    // narrow card from producing a negative width.
    loadButton.setBounds(margin, top, std::max(w - favouriteWidth - 2 * margin - buttonGap, 0), buttonHeight);
}

void DetailCard::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt,
                        ThemeColour::outline);
    const auto* entry = model.currentEntry();
    const int textWidth = getWidth() - 2 * margin;
    paintText(g, entry != nullptr ? core::utf8(entry->name) : core::utf8("—"), type::heading, ThemeColour::textStrong,
              {margin, 12, textWidth, 22}, juce::Justification::centredLeft, Overflow::Ellipsis);
    if (entry != nullptr)
        paintText(g, core::utf8(entry->summary), type::bodySmall, ThemeColour::textMuted, {margin, 36, textWidth, 18},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
}

} // namespace bt6::ui::library
