#pragma once

#include "ui/qubedit/bands/ColumnLayout.h"
#include "ui/qubedit/bands/QubChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::qubedit::logic {
class QubEditModel;
}

namespace bt6::ui::qubedit {

class FlashTracker;

/// One dynamics band of the set editor: a tinted column with a swatch and a delete cross on its header strip and
/// the band's samples as chips in one or two sub-columns. Chips exist only for the visible rows, are made on demand
/// and reused. It edits nothing: every gesture goes to a callback. Message thread.
class BandColumn : public juce::Component, public juce::SettableTooltipClient {
public:
    struct Callbacks {
        std::function<void(std::int32_t band, juce::Point<int> screen)> onBandMenu;
        std::function<void(std::int32_t band)> onDeleteBand;
        std::function<void(std::int32_t band, const std::string& name)> onRenameBand;
        std::function<void(std::uint64_t uid, juce::ModifierKeys)> onChipClick;
        std::function<void(std::uint64_t uid)> onChipPreview;
        std::function<void(std::uint64_t uid, bool muted)> onChipMute;
        std::function<void(std::uint64_t uid, juce::Point<int> screen)> onChipDragMove;
        std::function<void(std::uint64_t uid, bool committed)> onChipDragEnd;
        std::function<void(std::uint64_t uid, juce::Point<int> screen)> onChipMenu;
        std::function<void(std::uint64_t uid)> onChipDoubleClick;
        std::function<void()> onEmptyClick;
    };

    BandColumn();
    ~BandColumn() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Lays the chips out for the visible span of the band area (its scroll offset, that plus the viewport's height)
    /// and fills those that `chipBudget` still allows, taking what it used from it. The chips of `partners` (the
    /// samples paired with a selected one) are outlined.
    void update(const logic::QubEditModel& model, std::int32_t bandIndex, int visibleTop, int visibleBottom,
                int viewportHeight, int& chipBudget, const std::set<std::uint64_t>& partners = {});

    void setLane(std::int32_t drumLane) { lane = drumLane; }
    void setFlashTracker(const FlashTracker* tracker) { flashTracker = tracker; }
    void setBandName(std::string name) { bandName = std::move(name); }
    void setCountsSubtitle(std::string text) { countsSubtitle = std::move(text); }

    std::int32_t sampleCount() const { return count; }
    ColumnGrid grid() const { return {subColumns, rows}; }
    /// The chips that show samples, in the order of `visiblePositions`.
    std::vector<QubChip*> shownChips() const;

    Callbacks callbacks;
    bool dropHighlight = false;
    /// The millisecond counter that play flashes are read at; the message thread's own unless a test sets it.
    std::function<std::uint32_t()> clockMs;

private:
    void wireChip(QubChip& chip);
    void openRenameEditor();
    void commitRename();
    void callBandMenuAtCentre();

    std::int32_t bandIndex = 0;
    std::int32_t lane = 1;
    const logic::QubEditModel* model = nullptr;
    const FlashTracker* flashTracker = nullptr;
    std::string bandName;
    std::string countsSubtitle;
    std::int32_t count = 0;
    int subColumns = 1;
    int rows = 1;
    std::vector<std::uint32_t> visiblePositions;
    std::vector<std::uint32_t> shownSamples;
    std::vector<std::unique_ptr<QubChip>> chips;
    juce::TextEditor renameEditor;
};

} // namespace bt6::ui::qubedit
