/*
 * Builds a popup with one line per review row and per naming pattern, and keeps the review it
 * holds in step with what the user picks. The constructor creates the child widgets from that
 * review; a pick in a chooser runs chosen, which writes it back and refreshes the summary text.
 * Row views, choosers and the review's rows share one index, so the three must keep the same
 * length and order. Pairing, postponing and accepting a pattern are left to callbacks, which are
 * skipped while unset.
 */
#include "ui/qubedit/panels/RoomReviewPanel.h"

#include "core/Utf8.h"
#include "rooms/ReviewWording.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::qubedit {
namespace {

constexpr int panelWidth = 690;
constexpr int margin = 16;
constexpr int titleHeight = 28;
constexpr int textHeight = 44;
constexpr int rowHeight = 32;
constexpr int buttonHeight = 30;
constexpr int channelWidth = 70;
constexpr int nameWidth = 200;
constexpr int reasonWidth = 190;
// Item ids start at 1 because id 0 means that nothing is selected, which is how an undecided row
// is shown.
constexpr int noneItem = 1;
constexpr int firstCandidateItem = 2;

} // namespace

// The button label is read from shown, not from review, which has already been moved from. This
// relies on shown being declared before pairButton in the class.
RoomReviewPanel::RoomReviewPanel(rooms::Review review, const std::function<std::string(rooms::Uid)>& nameOf)
    : shown(std::move(review)), pairButton(core::utf8(shown.actionLabel), widgets::B6Button::Variant::Primary)
{
    setNameAndTitle(*this, panelTitle);
    text.setText(core::utf8(shown.text), juce::dontSendNotification);
    text.setJustificationType(juce::Justification::topLeft);
    text.setColour(juce::Label::textColourId, themeColour(ThemeColour::text));
    addAndMakeVisible(text);
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        const rooms::Review::Row& row = shown.rows[i];
        auto view = std::make_unique<RowView>();
        view->channel.setText(core::utf8(rooms::channelLabel(row.channel)), juce::dontSendNotification);
        view->channel.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
        addAndMakeVisible(view->channel);
        view->name.setText(core::utf8(row.name), juce::dontSendNotification);
        view->name.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
        view->reason.setText(core::utf8(rooms::pendingReasonText(row.why, row.matchedCount)),
                             juce::dontSendNotification);
        view->reason.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
        addAndMakeVisible(view->name);
        addAndMakeVisible(view->reason);
        auto chip = std::make_unique<widgets::B6DropChip>("Direct sample");
        chip->setTextWhenNothingSelected("Direct sample");
        chip->addItem("None", noneItem);
        for (std::size_t k = 0; k < row.candidates.size(); ++k) {
            // Without nameOf, or when it gives an empty name, the item falls back to the id, such
            // as "sample 42".
            const std::string label = nameOf ? nameOf(row.candidates[k]) : std::string();
            chip->addItem(core::utf8(label.empty() ? "sample " + std::to_string(row.candidates[k]) : label),
                          firstCandidateItem + static_cast<int>(k));
        }
        // With candidates 7, 9, 12 and choice 9 the selected id is 2 + 1 = 3. A choice that is not
        // among the candidates counts as no choice, so the row shows None or stays undecided.
        const auto current = std::ranges::find(row.candidates, row.choice);
        chip->setSelectedId(row.choice != 0 && current != row.candidates.end()
                                ? firstCandidateItem + static_cast<int>(current - row.candidates.begin())
                            : row.noPartner ? noneItem
                                            : 0,
                            juce::dontSendNotification);
        // The row index is captured by value and used later on shown.rows, so rows must not be
        // added, removed or reordered through review() while the panel lives.
        chip->onChange = [this, i] { chosen(i); };
        addAndMakeVisible(*chip);
        rowViews.push_back(std::move(view));
        choosers.push_back(std::move(chip));
    }
    for (std::size_t p = 0; p < shown.patterns.size(); ++p) {
        auto button = std::make_unique<widgets::B6Button>("PAIR BY NAME");
        button->setTooltip(core::utf8(shown.patterns[p].prompt));
        button->onClick = [this, p] {
            if (acceptPattern)
                acceptPattern(p);
        };
        addAndMakeVisible(*button);
        patternButtons.push_back(std::move(button));
    }
    pairButton.onClick = [this] {
        if (pair)
            pair();
    };
    laterButton.onClick = [this] {
        if (later)
            later();
    };
    addAndMakeVisible(pairButton);
    addAndMakeVisible(laterButton);
    // This sum mirrors the strips that resized takes off. Three rows and one pattern give 16 + 28
    // + 44 + 4 * 32 + 8 + 30 + 16 = 270.
    const int rows = static_cast<int>(shown.rows.size() + shown.patterns.size());
    setSize(panelWidth, margin + titleHeight + textHeight + rows * rowHeight + 8 + buttonHeight + margin);
}

// Turns the chooser's item id back into a candidate and stores it in the review. Item 3 is
// candidate 1; an id that matches no candidate stores choice 0 and marks the row as having no
// partner.
void RoomReviewPanel::chosen(std::size_t row)
{
    const int item = choosers[row]->getSelectedId();
    const auto& candidates = shown.rows[row].candidates;
    // Ids below firstCandidateItem wrap to a huge index here, so the next line tests item before
    // it trusts index.
    const auto index = static_cast<std::size_t>(item - firstCandidateItem);
    const bool candidate = item >= firstCandidateItem && index < candidates.size();
    shown.choose(row, candidate ? candidates[index] : 0);
    shown.rows[row].noPartner = !candidate;
    // Choosing a direct sample may take it from another row of the channel.
    for (std::size_t k = 0; k < shown.rows.size(); ++k)
        if (k != row && shown.rows[k].choice == 0 && !shown.rows[k].noPartner)
            choosers[k]->setSelectedId(0, juce::dontSendNotification);
    shown.refreshText();
    text.setText(core::utf8(shown.text), juce::dontSendNotification);
}

// Takes strips from the top in the order the constructor counted them. At the panel's own width
// the chooser gets what the three labels leave: 690 - 32 - 70 - 200 - 190 = 198.
void RoomReviewPanel::resized()
{
    auto area = getLocalBounds().reduced(margin);
    // This strip stays free of children because paint draws the title there.
    area.removeFromTop(titleHeight);
    text.setBounds(area.removeFromTop(textHeight));
    for (std::size_t i = 0; i < rowViews.size(); ++i) {
        auto row = area.removeFromTop(rowHeight).reduced(0, 2);
        rowViews[i]->channel.setBounds(row.removeFromLeft(channelWidth));
        rowViews[i]->name.setBounds(row.removeFromLeft(nameWidth));
        rowViews[i]->reason.setBounds(row.removeFromLeft(reasonWidth));
        choosers[i]->setBounds(row);
    }
    for (std::size_t p = 0; p < patternButtons.size(); ++p) {
        auto row = area.removeFromTop(rowHeight).reduced(0, 1);
        patternButtons[p]->setBounds(row.removeFromLeft(patternButtons[p]->bestWidth()));
    }
    area.removeFromTop(8);
    auto buttons = area.removeFromTop(buttonHeight);
    laterButton.setBounds(buttons.removeFromRight(laterButton.bestWidth()));
    buttons.removeFromRight(8);
    pairButton.setBounds(buttons.removeFromRight(pairButton.bestWidth()));
}

void RoomReviewPanel::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(type::heading));
    g.drawText(panelTitle, juce::Rectangle<int>(margin, margin, getWidth() - 2 * margin, titleHeight),
               juce::Justification::centredLeft, true);
}

} // namespace bt6::ui::qubedit
