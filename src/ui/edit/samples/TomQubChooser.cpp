/*
 * Shows a searchable list of choices and passes clicks on through the callbacks `onClose`,
 * `onChoose` and `onPreview`. Search text goes to `applyFilter`, which stores the matches as
 * indices into `choices` and has `rebuildRows` make new rows, which `layoutRows` then places.
 * `rows`, `previewButtons` and `filtered` run in parallel, so one index means the same choice in
 * all three. Whether a row gets a Preview button is settled while it is built, so a change of
 * `onPreview` shows only after another `rebuildRows`.
 */
#include "ui/edit/samples/TomQubChooser.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/sets/RouteChoices.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

constexpr int leastRowWidth = 100, scrollBarRoom = 12;
// Both detail widths leave the same 102 pixels for the detail text: 142 - (32 + 8) with a Preview
// button and 110 - (0 + 8) without.
constexpr int previewDetailWidth = 142, plainDetailWidth = 110, previewColumn = 32, previewSide = 26;
constexpr int textInset = 12, previewGap = 8, titleLeft = 22, titleHeight = 46, titleRightRoom = 80;
constexpr int closeSide = 34, closeRightRoom = 46, closeTop = 6;
// `listBottomRoom` is taken off the whole height and so includes `listTop`: at 460 the list is 354
// high, runs from 90 to 444 and leaves 16 below.
constexpr int searchTop = 50, searchHeight = 30, listTop = 90, sideMargin = 16, listBottomRoom = 106;

} // namespace

TomQubChooser::Row::Row(const juce::String& labelText, const juce::String& detailText)
    : label(labelText), detail(detailText)
{
    setName(labelText);
}

void TomQubChooser::Row::paint(juce::Graphics& g)
{
    // One pixel stays free above and below the box, and a row less than two pixels high gives an
    // empty box, not a negative one.
    const auto box = juce::Rectangle<float>(0.0f, 1.0f, static_cast<float>(getWidth()),
                                            static_cast<float>(std::max(getHeight() - 2, 0)));
    fillAndStrokeThemed(g, box, std::min(box.getHeight() / 2.0f, Theme::cornerRadius), ThemeColour::raised,
                        hovered ? ThemeColour::outlineHover : ThemeColour::divider);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(type::body));
    // The label ends where the detail's share begins: in a row 476 wide with a `detailWidth` of
    // 142 it runs from 12 to 334 and is shortened with an ellipsis if it is longer.
    g.drawText(label, juce::Rectangle(textInset, 0, getWidth() - detailWidth - textInset, getHeight()),
               juce::Justification::centredLeft, true);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps));
    g.drawText(detail,
               juce::Rectangle(getWidth() - detailWidth, 0, std::max(detailWidth - (previewWidth + previewGap), 0),
                               getHeight()),
               juce::Justification::centredRight, false);
}

void TomQubChooser::Row::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TomQubChooser::Row::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// JUCE sends the release to the component that was pressed, even when the pointer has left it, so
// the position is checked and dragging off the row cancels the click.
void TomQubChooser::Row::mouseUp(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (onClick && at.x >= 0 && at.x < getWidth() && at.y >= 0 && at.y < getHeight())
        onClick();
}

TomQubChooser::TomQubChooser(int classRow, std::vector<tomqub::Choice> given, int drumKind)
    : row(classRow), kind(drumKind), choices(std::move(given))
{
    setNameAndTitle(*this, isHiHat() ? "Hi-hat QUB chooser" : "Tom QUB chooser");
    closeButton = std::make_unique<widgets::B6IconButton>(widgets::Icon::Close, "Close");
    closeButton->onClick = [this] { juce::NullCheckedInvocation::invoke(onClose); };
    addAndMakeVisible(*closeButton);
    searchBox.setPlaceholder(core::utf8(tomqub::searchPlaceholder(static_cast<int>(choices.size()), isHiHat())));
    searchBox.onTextChanged = [this](const juce::String& text) { applyFilter(text); };
    addAndMakeVisible(searchBox);
    // False keeps the viewport from deleting `rowContainer`, which is a member of this panel.
    viewport.setViewedComponent(&rowContainer, false);
    viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport);
    // Calls `resized`, which uses `closeButton`, so the button has to exist by now.
    setSize(width, height);
    // `onPreview` is still empty here, so this first set of rows has no Preview buttons.
    applyFilter({});
}

void TomQubChooser::applyFilter(const juce::String& text)
{
    filtered = tomqub::filterChoices(choices, text.toStdString());
    query = text;
    rebuildRows();
}

// A choice whose preview count is not known gets a button too; only a known count below 1 rules it
// out.
bool TomQubChooser::offersPreview(const tomqub::Choice& choice) const
{
    return onPreview != nullptr && !(choice.previewCountKnown && choice.previewCount < 1);
}

void TomQubChooser::rebuildRows()
{
    previewButtons.clear();
    rows.clear();
    for (std::size_t position = 0; position < filtered.size(); ++position) {
        const auto& choice = choices[static_cast<std::size_t>(filtered[position])];
        auto& shown = *rows.emplace_back(std::make_unique<Row>(core::utf8(choice.label), core::utf8(choice.subtitle)));
        // The click looks its choice up by position in `filtered`, so rows and `filtered` have to
        // be renewed together, as `applyFilter` does.
        shown.onClick = [this, position] {
            if (position < filtered.size())
                juce::NullCheckedInvocation::invoke(onChoose, choices[static_cast<std::size_t>(filtered[position])]);
        };
        rowContainer.addAndMakeVisible(shown);

        // Every row adds an entry, null when it has no button, since `layoutRows` and
        // `previewButtonAt` use the row's index here.
        auto& button = previewButtons.emplace_back();
        if (offersPreview(choice)) {
            button = std::make_unique<widgets::B6IconButton>(widgets::Icon::Play, "Preview");
            button->onClick = [this, copy = choice] { juce::NullCheckedInvocation::invoke(onPreview, copy); };
            // Added after its row, the button lies in front of it and takes the clicks on its
            // area, so a preview does not also choose the row.
            rowContainer.addAndMakeVisible(*button);
        }
    }
    layoutRows();
    // The text for an empty list is painted by the panel itself, so new rows alone would not
    // refresh it.
    repaint();
}

juce::String TomQubChooser::emptyText() const
{
    if (!filtered.empty())
        return {};
    if (choices.empty())
        return isHiHat() ? "There are no hi-hat QUBs in your sample library yet."
                         : "There are no tom QUBs in your sample library yet.";
    return isHiHat() ? "No hi-hat QUB matches your search." : "No tom QUB matches your search.";
}

void TomQubChooser::resized()
{
    closeButton->setBounds(getWidth() - closeRightRoom, closeTop, closeSide, closeSide);
    searchBox.setBounds(sideMargin, searchTop, getWidth() - 2 * sideMargin, searchHeight);
    viewport.setBounds(sideMargin, listTop, getWidth() - 2 * sideMargin, getHeight() - listBottomRoom);
    layoutRows();
}

void TomQubChooser::layoutRows()
{
    // At the panel's own width this is 520 - 32 - 12 = 476, which keeps the rows clear of the
    // scroll bar.
    const int rowWidth = std::max(viewport.getWidth() - scrollBarRoom, leastRowWidth);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto& shown = *rows[index];
        const int top = rowPitch * static_cast<int>(index);
        const bool hasPreview = previewButtons[index] != nullptr;
        shown.detailWidth = hasPreview ? previewDetailWidth : plainDetailWidth;
        shown.previewWidth = hasPreview ? previewColumn : 0;
        shown.setBounds(0, top, rowWidth, rowHeight);
        // With a row width of 476 the button starts at 444, and its 26 pixels sit centred in the
        // row's 32, with 3 above and below.
        if (hasPreview)
            previewButtons[index]->setBounds(rowWidth - previewColumn, top + 3, previewSide, previewSide);
    }
    // The container keeps its position, which is how the viewport scrolls it, so a new layout does
    // not itself move the list. Eleven rows make it 374 high, more than the 354 in view.
    rowContainer.setBounds(rowContainer.getX(), rowContainer.getY(), rowWidth,
                           std::max(rowPitch * static_cast<int>(rows.size()), 1));
}

void TomQubChooser::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(type::title));
    g.drawText(core::utf8(tomqub::chooseTitle(row, isHiHat())),
               juce::Rectangle(titleLeft, 0, getWidth() - titleRightRoom, titleHeight),
               juce::Justification::centredLeft, true);
    // `emptyText` is empty as soon as there is a row, so this text and the rows never share the
    // list's area.
    if (const auto text = emptyText(); text.isNotEmpty()) {
        const auto list = viewport.getBounds();
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(type::body));
        g.drawFittedText(text, list.getX() + 12, list.getY() + 10, list.getWidth() - 24, 40,
                         juce::Justification::centredLeft, 2);
    }
}

} // namespace bt6::ui::edit
