#pragma once

#include "ui/library/search/LibSearchBox.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/sets/SetChoices.h"

#include <functional>
#include <memory>
#include <vector>

namespace bt6::ui::edit {

/// The panel in which a class row of the hi-hat or the toms gets a sample set of its own: the library's sets of that
/// drum, filtered by a search, each with a Preview button where there is something to hear. It only reports; the
/// editor loads, previews and closes. Message thread.
class TomQubChooser : public juce::Component {
public:
    /// One choice. Its click happens on release inside the row.
    class Row : public juce::Component {
    public:
        Row(const juce::String& labelText, const juce::String& detailText);

        void paint(juce::Graphics&) override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;

        std::function<void()> onClick;
        juce::String label, detail;
        bool hovered = false;
        int detailWidth = 120;
        int previewWidth = 0;
    };

    static constexpr int hiHat = 1;
    static constexpr int width = 520, height = 460;
    static constexpr int rowPitch = 34, rowHeight = 32;

    /// `row` is the class: hi-hat closed, half-open, open; tom floor, low, mid, high. `kind` 1 is the hi-hat.
    TomQubChooser(int row, std::vector<tomqub::Choice> choices, int kind);

    void applyFilter(const juce::String& text);

    /// Replaces every row. The editor calls it again once it has set `onPreview`, so that Preview buttons appear.
    void rebuildRows();

    /// What stands in place of the rows; empty while there are rows.
    juce::String emptyText() const;

    int rowCount() const noexcept { return static_cast<int>(rows.size()); }
    Row& rowAt(int index) { return *rows[static_cast<std::size_t>(index)]; }
    /// Null for a row without one.
    widgets::B6IconButton* previewButtonAt(int index) { return previewButtons[static_cast<std::size_t>(index)].get(); }

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void(const tomqub::Choice&)> onChoose;
    const int row;
    const int kind;
    std::function<void(const tomqub::Choice&)> onPreview;

    library::LibSearchBox searchBox;

private:
    bool isHiHat() const noexcept { return kind == hiHat; }
    bool offersPreview(const tomqub::Choice&) const;
    void layoutRows();

    std::vector<tomqub::Choice> choices;
    std::vector<int> filtered;
    juce::String query;
    std::unique_ptr<widgets::B6IconButton> closeButton;
    juce::Viewport viewport;
    juce::Component rowContainer;
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<std::unique_ptr<widgets::B6IconButton>> previewButtons;
};

} // namespace bt6::ui::edit
