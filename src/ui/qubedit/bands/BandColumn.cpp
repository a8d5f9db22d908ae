/*
 * Shows one dynamics band as a grid of chips below a header with a swatch and a delete cross. On
 * each update the column works out which grid positions are visible, fetches just those samples
 * from the model and binds them to a pool of reused chips. User actions change nothing in the
 * model here: chips, mouse presses, the rename editor and accessibility actions all end in the
 * column's callbacks, each of which may be empty. The column needs its width before update,
 * because the chip bounds are derived from it.
 */
#include "ui/qubedit/bands/BandColumn.h"

#include "core/Utf8.h"
#include "ui/qubedit/bands/BandPalette.h"
#include "ui/qubedit/bands/FlashTracker.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>

namespace bt6::ui::qubedit {

namespace {

constexpr TypeSpec crossType = type::body;
const juce::Rectangle<int> renameEditorBounds{4, 1, 110, 12};

/// A sample shows as selected while select-all holds when it matches the filter, else when it is in the selection.
bool showsSelected(const logic::QubEditModel& model, const logic::Sample& sample)
{
    // With select-all on, the selection set is not consulted; a filter value of -1 matches every
    // layer or articulation.
    if (model.allSelected)
        return (model.viewFilter.layer == -1 || model.viewFilter.layer == sample.layer) &&
               (model.viewFilter.articulation == -1 || model.viewFilter.articulation == sample.articulation);
    return model.selection.contains(sample.uid);
}

bool showsSuggested(const logic::QubEditModel& model, const logic::Sample& sample)
{
    // Suggestions count only while the index is level with the content; after a change none is
    // shown until the two generations agree again.
    if (model.contentGeneration != model.indexedGeneration)
        return false;
    const auto found = model.sortSuggestions.find(sample.uid);
    return found != model.sortSuggestions.end() && found->second.apply;
}

bool anySoloed(const logic::QubEditModel& model)
{
    // Looks across the whole model, not just this band, so a solo in one band also reaches the
    // chips of the others. The index maps a uid to a position in samples.
    return std::ranges::any_of(model.uidIndex, [&](const auto& entry) {
        return model.samples[static_cast<std::size_t>(entry.second)].soloed;
    });
}

} // namespace

BandColumn::BandColumn()
{
    setNameAndTitle(*this, "Dynamics band");
    clockMs = [] { return juce::Time::getMillisecondCounter(); };
    renameEditor.setTitle("Band name");
    renameEditor.setVisible(false);
    renameEditor.onReturnKey = [this] { commitRename(); };
    // Leaving the field commits the name just as Return does.
    renameEditor.onFocusLost = [this] { commitRename(); };
    addChildComponent(renameEditor);
}

BandColumn::~BandColumn() = default;

void BandColumn::update(const logic::QubEditModel& source, std::int32_t band, int visibleTop, int visibleBottom,
                        int viewportHeight, int& chipBudget, const std::set<std::uint64_t>& partners)
{
    model = &source;
    bandIndex = band;
    count = static_cast<std::int32_t>(source.visibleCountInBand(static_cast<std::size_t>(std::max(band, 0))));
    const bool anySolo = anySoloed(source);
    const auto layout = columnGrid(count, viewportHeight);
    subColumns = layout.subColumns;
    rows = layout.rows;

    visiblePositions =
        qubedit::visiblePositions(layout, count, visibleRows(rows, visibleTop, visibleBottom), chipBudget);
    shownSamples.clear();
    for (std::size_t start = 0; start < visiblePositions.size();) {
        // Positions of one sub-column are contiguous, so each run is fetched in one walk of the band.
        std::size_t end = start + 1;
        // A run ends at a gap or where the sub-column changes. With 10 rows, positions 8, 9, 10,
        // 11 make two runs, 8 to 9 and 10 to 11, although the numbers follow on.
        while (end < visiblePositions.size() && visiblePositions[end] == visiblePositions[end - 1] + 1 &&
               static_cast<int>(visiblePositions[end]) / rows == static_cast<int>(visiblePositions[start]) / rows)
            ++end;
        // The slots must arrive in position order, one for each position asked for, because
        // shownSamples and visiblePositions are later read with the same index.
        for (const std::int32_t slot : source.bandSamplesFrom(static_cast<std::size_t>(band), source.viewFilter,
                                                              visiblePositions[start], end - start))
            shownSamples.push_back(static_cast<std::uint32_t>(slot));
        start = end;
    }

    // The pool grows but never shrinks here, so scrolling reuses chips. Each chip is wired once,
    // when it is made.
    while (chips.size() < shownSamples.size()) {
        auto& chip = *chips.emplace_back(std::make_unique<QubChip>());
        wireChip(chip);
        addAndMakeVisible(chip);
    }

    const auto geometry = chipGeometry(getWidth(), subColumns);
    // The clock is read once, so all chips of this pass take their flash level at the same
    // instant.
    const std::uint32_t now = flashTracker != nullptr && clockMs ? clockMs() : 0;
    for (std::size_t i = 0; i < shownSamples.size(); ++i) {
        const auto& sample = source.samples[shownSamples[i]];
        auto& chip = *chips[i];
        const bool selected = showsSelected(source, sample);
        chip.setSample(sample, source.sampleLabel(sample, visiblePositions[i]), selected, showsSuggested(source, sample),
                       band, anySolo);
        // Selection takes precedence: a selected chip is never outlined as a partner as well.
        chip.setPartnerOfSelection(!selected && partners.contains(sample.uid));
        const float level = flashTracker != nullptr ? flashTracker->level(sample.sourceIndex, now) : 0.0f;
        if (chip.setFlashAmount(level))
            chip.repaint();
        chip.setBounds(chipBounds(geometry, layout, visiblePositions[i]));
        chip.setVisible(true);
    }
    // Surplus chips are hidden, not destroyed: if 12 exist and 8 are shown, the last 4 wait for a
    // later update.
    for (std::size_t i = shownSamples.size(); i < chips.size(); ++i)
        chips[i]->setVisible(false);
    repaint();
}

std::vector<QubChip*> BandColumn::shownChips() const
{
    std::vector<QubChip*> shown;
    for (std::size_t i = 0; i < shownSamples.size() && i < chips.size(); ++i)
        shown.push_back(chips[i].get());
    return shown;
}

// The lambdas look up the column's callbacks when they fire, so these can be set or replaced after
// the chips were made. Capturing this is sound because the column owns its chips.
void BandColumn::wireChip(QubChip& chip)
{
    chip.onClick = [this](std::uint64_t uid, juce::ModifierKeys keys) {
        if (callbacks.onChipClick)
            callbacks.onChipClick(uid, keys);
    };
    chip.onPreview = [this](std::uint64_t uid) {
        if (callbacks.onChipPreview)
            callbacks.onChipPreview(uid);
    };
    chip.onMuteToggled = [this](std::uint64_t uid, bool muted) {
        if (callbacks.onChipMute)
            callbacks.onChipMute(uid, muted);
    };
    chip.onDragMove = [this](std::uint64_t uid, juce::Point<int> screen) {
        if (callbacks.onChipDragMove)
            callbacks.onChipDragMove(uid, screen);
    };
    chip.onDragEnd = [this](std::uint64_t uid, bool committed) {
        if (callbacks.onChipDragEnd)
            callbacks.onChipDragEnd(uid, committed);
    };
    chip.onMenu = [this](std::uint64_t uid, juce::Point<int> screen) {
        if (callbacks.onChipMenu)
            callbacks.onChipMenu(uid, screen);
    };
    chip.onDoubleClick = [this](std::uint64_t uid) {
        if (callbacks.onChipDoubleClick)
            callbacks.onChipDoubleClick(uid);
    };
}

void BandColumn::mouseDown(const juce::MouseEvent& event)
{
    // Tested first, so a right press opens the band menu from the header as well as from the body.
    if (event.mods.isRightButtonDown()) {
        if (callbacks.onBandMenu)
            callbacks.onBandMenu(bandIndex, event.getScreenPosition());
        return;
    }
    const auto at = event.getPosition();
    if (at.y < columnHeaderPx) {
        if (deleteCrossArea(getWidth()).contains(at) && callbacks.onDeleteBand)
            callbacks.onDeleteBand(bandIndex);
        // A header press stops here even when it misses the cross, so it never counts as a click
        // on empty space.
        return;
    }
    if (callbacks.onEmptyClick)
        callbacks.onEmptyClick();
}

void BandColumn::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.getPosition().y < columnHeaderPx)
        openRenameEditor();
}

void BandColumn::openRenameEditor()
{
    renameEditor.setBounds(renameEditorBounds);
    renameEditor.setText(core::utf8(bandName), false);
    // The editor has to be showing before it can take the keyboard focus. The text was set without
    // a change notification.
    renameEditor.setVisible(true);
    renameEditor.toFront(false);
    renameEditor.grabKeyboardFocus();
}

void BandColumn::commitRename()
{
    // Hiding the editor can make it lose focus, which calls this method again. The visibility
    // check ends that second call, so one edit is reported once; for this the editor must be
    // hidden before the callback runs. An empty or unchanged name is passed on too.
    if (!renameEditor.isVisible())
        return;
    renameEditor.setVisible(false);
    if (callbacks.onRenameBand)
        callbacks.onRenameBand(bandIndex, renameEditor.getText().toStdString());
}

void BandColumn::callBandMenuAtCentre()
{
    if (callbacks.onBandMenu)
        callbacks.onBandMenu(bandIndex, localPointToGlobal(getLocalBounds().getCentre()));
}

std::unique_ptr<juce::AccessibilityHandler> BandColumn::createAccessibilityHandler()
{
    // Press and showMenu both open the band menu at the column's centre, since an assistive action
    // brings no pointer position.
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::group,
        juce::AccessibilityActions()
            .addAction(juce::AccessibilityActionType::press, [this] { callBandMenuAtCentre(); })
            .addAction(juce::AccessibilityActionType::showMenu, [this] { callBandMenuAtCentre(); }));
}

void BandColumn::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // Higher bands get a stronger wash of the lane colour: band 0 has an alpha of 0.028, band 3 of
    // 0.094.
    const float tint = std::clamp(static_cast<float>(bandIndex) * 0.022f + 0.028f, 0.0f, 1.0f);
    g.setColour(Theme::instance().laneColour(std::clamp(lane, 0, 5)).withAlpha(tint));
    g.fillRect(bounds);
    if (dropHighlight) {
        g.setColour(themeColour(ThemeColour::accentWash));
        g.fillRect(bounds);
    }
    g.setColour(bandPalette(bandIndex));
    g.fillRoundedRectangle(bandSwatchArea(getWidth()), std::min(4.0f, Theme::smallRadius));
    g.setColour(themeColour(ThemeColour::textMuted));
    // Uses the same area that mouseDown tests, so the drawn cross and the clickable spot stay
    // together.
    g.fillPath(glyphPath(GlyphKind::cross, deleteCrossArea(getWidth()).toFloat(), makeFont(crossType).getHeight()));
}

} // namespace bt6::ui::qubedit
