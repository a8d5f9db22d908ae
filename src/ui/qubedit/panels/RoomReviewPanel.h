#pragma once

#include "rooms/Review.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/choices/B6DropChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bt6::ui::qubedit {

/// "Match room samples": one row for each room sample that the matcher did not pair for sure, with its room channel,
/// its reason and a choice of direct samples ("None" first, nothing shown while undecided), a PAIR BY NAME button for
/// each naming pattern, and PAIR and LATER. It holds the review and the user's choices; its owner applies them. Message
/// thread.
class RoomReviewPanel : public juce::Component {
public:
    static constexpr const char* panelTitle = "Match room samples";

    /// `nameOf` names the direct samples that the rows offer.
    RoomReviewPanel(rooms::Review review, const std::function<std::string(rooms::Uid)>& nameOf);

    const rooms::Review& review() const { return shown; }
    rooms::Review& review() { return shown; }
    widgets::B6DropChip* chooserOfRow(std::size_t row) const
    {
        return row < choosers.size() ? choosers[row].get() : nullptr;
    }

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> pair;
    std::function<void()> later;
    std::function<void(std::size_t pattern)> acceptPattern;

private:
    struct RowView {
        juce::Label channel, name, reason;
    };

    void chosen(std::size_t row);

    rooms::Review shown;
    std::vector<std::unique_ptr<RowView>> rowViews;
    std::vector<std::unique_ptr<widgets::B6DropChip>> choosers;
    std::vector<std::unique_ptr<widgets::B6Button>> patternButtons;
    juce::Label text;
    widgets::B6Button pairButton, laterButton{"LATER"};
};

} // namespace bt6::ui::qubedit
