/*
 * Implements the controls that a settings row can have and the layout they share. The create
 * function picks the view from the row's kind; each view then reads its value through the model in
 * refresh and writes the user's edits back through it. Refreshes set controls without
 * notification, so showing a value never counts as an edit. As they may run on a timer, each view
 * also guards against disturbing an interaction in progress.
 */
#include "ui/shell/settings/SettingsRowView.h"

#include "ui/shell/settings/LibraryLocationsList.h"
#include "ui/widgets/Widgets.h"

namespace bt6::ui::shell {
namespace {

class ChoiceRow final : public SettingsRowView {
public:
    ChoiceRow(const SettingsRow& shown, SettingsModel& source, std::function<void()> onEdited)
        : SettingsRowView(shown, source), chip(shown.label)
    {
        // Ids start at 1 because a JUCE combo box takes id 0 to mean no selection; the code itself
        // works with positions from 0.
        chip.addItemList(row.options, 1);
        chip.onChange = [this, onEdited] {
            model.setChoice(row, chip.getSelectedItemIndex());
            // Called once the model holds the new choice, so rows that depend on it, such as the
            // trim thresholds on auto-trim, refresh to the right state.
            onEdited();
        };
        addAndMakeVisible(chip);
    }

    void refresh() override
    {
        // A pick is reported a moment after it shows; an unchanged source must not take it back in between.
        if (const int index = model.choice(row); std::exchange(sourceIndex, index) != index)
            chip.setSelectedItemIndex(index, juce::dontSendNotification);
        // Set at every refresh, because a row can become enabled or disabled while its own
        // position stays the same.
        chip.setEnabled(model.isEnabled(row));
    }

    void paint(juce::Graphics& g) override { paintLabelAndHint(g, chip.getX()); }
    void resized() override { chip.setBounds(controlArea(160)); }

private:
    widgets::B6DropChip chip;
    // The position last read from the model, not the one the chip shows. It starts empty, so the
    // first refresh always selects an item.
    std::optional<int> sourceIndex;
};

class SliderRow final : public SettingsRowView {
public:
    SliderRow(const SettingsRow& shown, int accentLane, SettingsModel& source)
        : SettingsRowView(shown, source), slider(shown.label)
    {
        slider.setRange(row.minimum, row.maximum);
        slider.setDefaultValue(row.defaultValue);
        slider.setTooltip(row.hint);
        slider.setAccentLane(accentLane);
        slider.setUnit(row.unit);
        // A drag opens one undo gesture, writes each value as it moves and closes the gesture on
        // release, so the whole drag is undone at once.
        slider.onDragStart = [this] {
            dragging = true;
            model.beginGesture(row);
        };
        slider.onValueChange = [this] {
            model.setSliderValue(row, static_cast<float>(slider.getValue()));
            // The row itself draws the number under the readout, so a moved slider needs that area
            // repainted.
            repaint(readout.getBounds());
        };
        slider.onDragEnd = [this] {
            dragging = false;
            model.endGesture(row);
        };
        readout.attach(slider, row.label);
        addAndMakeVisible(slider);
        addAndMakeVisible(readout);
    }

    void refresh() override
    {
        const float value = model.sliderValue(row);
        // During a drag the user's value wins over the source, which may lag behind or come back
        // slightly different after conversion. The comparison is in float, the model's precision,
        // to avoid pointless updates.
        if (dragging || value == static_cast<float>(slider.getValue()))
            return;
        slider.setValue(value, juce::dontSendNotification);
        repaint(readout.getBounds());
    }

    void paint(juce::Graphics& g) override
    {
        paintLabelAndHint(g, slider.getX());
        paintText(g, formatRowValue(row, slider.getValue()), type::bodyStrong, ThemeColour::text, readout.getBounds(),
                  juce::Justification::centredRight);
    }

    void resized() override
    {
        // Of the 300 wide area the slider takes 220 and the readout 72, which leaves a gap of 8.
        auto area = controlArea(300);
        slider.setBounds(area.removeFromLeft(220));
        readout.setBounds(area.removeFromRight(72));
    }

private:
    widgets::B6HSlider slider;
    widgets::ValueTextHotspot readout;
    bool dragging = false;
};

class IndicatorRow final : public SettingsRowView {
public:
    IndicatorRow(const SettingsRow& shown, SettingsModel& source) : SettingsRowView(shown, source) { setTitle(row.label); }

    void refresh() override
    {
        const bool receiving = model.hooks.isDuckReceiving && model.hooks.isDuckReceiving();
        // After the exchange `lit` already holds the new state, so the description matches it.
        // Repaints happen just when the state flips.
        if (std::exchange(lit, receiving) != receiving) {
            setDescription(lit ? row.options[0] : juce::String());
            repaint();
        }
    }

    void paint(juce::Graphics& g) override
    {
        const auto area = controlArea(110);
        paintLabelAndHint(g, area.getX());
        fillDot(g, area.toFloat().withWidth(7.0f).getCentre(), themeColour(lit ? ThemeColour::positive : ThemeColour::outline));
        paintText(g, row.options[0], type::caps, lit ? ThemeColour::textStrong : ThemeColour::text, area.withTrimmedLeft(14));
    }

private:
    bool lit = false;
};

} // namespace

std::unique_ptr<SettingsRowView> SettingsRowView::create(const SettingsRow& row, int accentLane, SettingsModel& model,
                                                         std::function<void()> onEdited)
{
    switch (row.kind) {
    // Leaves the switch for the return below it, which also gives the function a result on every
    // path.
    case SettingsRow::Kind::choice: break;
    case SettingsRow::Kind::slider: return std::make_unique<SliderRow>(row, accentLane, model);
    case SettingsRow::Kind::indicator: return std::make_unique<IndicatorRow>(row, model);
    case SettingsRow::Kind::folderList: return std::make_unique<LibraryLocationsList>(row, model, std::move(onEdited));
    }
    return std::make_unique<ChoiceRow>(row, model, std::move(onEdited));
}

juce::Rectangle<int> SettingsRowView::controlArea(int width) const
{
    // In a row 600 wide, a control of 160 starts at 600 - 16 - 160 = 424, aligned to the right
    // margin.
    return {getWidth() - margin - width, 12, width, 30};
}

void SettingsRowView::paintLabelAndHint(juce::Graphics& g, int controlLeft) const
{
    // Ends 12 short of the control, so the text never runs into it.
    const juce::Rectangle area(margin, 0, controlLeft - 12 - margin, getHeight());
    if (textWidthCeil(row.hint, type::note) <= area.getWidth()) {
        // Without a hint the 20 high label sits at 17, centred in a row of 54; with one it moves
        // up to 7 to make room.
        paintText(g, row.label, type::menu, ThemeColour::textStrong, area.withY(row.hint.isEmpty() ? 17 : 7).withHeight(20));
        paintText(g, row.hint, type::note, ThemeColour::textMuted, area.withY(29).withHeight(17));
        return;
    }

    // The narrow columns of a wide page leave a long hint only two short lines.
    paintText(g, row.label, type::menu, ThemeColour::textStrong, area.withY(2).withHeight(20));
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::note));
    // A minimum scale of 1 keeps the letters from being squeezed; text that does not fit in two
    // lines is shortened instead.
    g.drawFittedText(row.hint, area.withY(22).withHeight(28), juce::Justification::topLeft, 2, 1.0f);
}

} // namespace bt6::ui::shell
