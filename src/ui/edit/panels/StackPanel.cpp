/*
 * Shows the stacked sets of the current lane as scrolling rows, under a header with an add button.
 * A refresh reads the entries from the backend, adds the row controls that are missing, and then
 * lays out the panel for the new number of rows. The controls find their entry by row number when
 * they fire, so after a refresh there must be at least as many controls as entries. User changes
 * go to the model and its backend; the list itself is replaced only by a refresh.
 */
#include "ui/edit/panels/StackPanel.h"

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {
namespace {

using widgets::B6IconButton;

constexpr int rowPitch = 30, rowGap = 4;
constexpr int mostVisibleRows = 3;
constexpr int inset = 4, headerHeight = 22, headerGap = 6;

} // namespace

/// The scrolled list. Its controls act on whichever entry their row shows, and are only hidden when the stack shrinks.
class StackPanel::Rows : public juce::Component {
public:
    explicit Rows(EditViewModel& edited) : model(edited) {}

    const std::vector<StackSlotInfo>& entries() const noexcept { return stack; }

    void refresh()
    {
        // The level is left out, so a new level alone doesn't break off the drag that is setting
        // it.
        const auto identity = [](const StackSlotInfo& info) { return std::tie(info.slot, info.name, info.key); };
        auto now = model.offersChoices() ? model.backend().stackSlots(model.currentLane()) : std::vector<StackSlotInfo>();
        // A change of lane counts as a change even when both lanes hold equal lists.
        const bool sameSets = lane == model.currentLane() && std::ranges::equal(stack, now, {}, identity, identity);
        stack = std::move(now);
        lane = model.currentLane();
        // A slider may now stand for another entry. Its drag is cut off and the gesture closed, or
        // the rest of the drag would go to whichever set moved into the row.
        if (!sameSets) {
            for (const auto& row : controls)
                row->level.cancelInteraction();
            model.commitStackGesture();
        }

        // Controls are added but not removed: going from five entries to two leaves five pairs,
        // the last three hidden.
        while (controls.size() < stack.size())
            addRow(static_cast<int>(controls.size()));
        for (std::size_t row = 0; row < controls.size(); ++row) {
            const bool shown = row < stack.size();
            controls[row]->level.setVisible(shown);
            controls[row]->remove.setVisible(shown);
            // Set silently, or a value just read from the model would be written back through
            // `onValueChange`.
            if (shown)
                controls[row]->level.setValue(stack[row].level, juce::dontSendNotification);
        }
        resized();
    }

    void resized() override
    {
        // Cut from the right: 14 px for the button, 78 px for the slider including a 6 px gap, and
        // the rest for the name. `paint` and `mouseMove` rely on the `nameBounds` that are stored
        // here.
        for (int row = 0; row < std::ssize(controls); ++row) {
            auto band = rowBounds(row).reduced(8, 0);
            controls[row]->remove.setBounds(band.removeFromRight(14).reduced(0, 2));
            controls[row]->level.setBounds(band.removeFromRight(78).withTrimmedRight(6).reduced(0, 2));
            controls[row]->nameBounds = band.withTrimmedRight(6);
        }
    }

    void paint(juce::Graphics& g) override
    {
        for (int row = 0; row < std::ssize(stack); ++row) {
            const auto box = rowBounds(row).toFloat();
            fillAndStrokeThemed(g, box, Theme::cornerRadius, ThemeColour::raised, isSelected(row) ? ThemeColour::accent : ThemeColour::divider);
            if (isSelected(row))
                paintSelection(g, box.reduced(1.0f));
            paintText(g, core::utf8(stack[row].name), nameType(row), ThemeColour::textStrong, controls[row]->nameBounds,
                      juce::Justification::centredLeft, Overflow::Ellipsis);
        }
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (const auto row = rowAt(event))
            model.selectSlot(stack[*row].slot);
        repaint();
    }

    void mouseMove(const juce::MouseEvent& event) override
    {
        const auto row = rowAt(event);
        // Empty when no row is hit, so the test below fails before `*row` is read.
        const auto area = row ? controls[*row]->nameBounds : juce::Rectangle<int>();
        // The full name pops up only where the row has to shorten it.
        if (area.contains(event.getPosition()) &&
            textWidth(core::utf8(stack[*row].name), nameType(*row)) > static_cast<float>(area.getWidth()) + 0.5f)
            widgets::showHoverNameFor(*this, rowBounds(*row), core::utf8(stack[*row].name), makeFont(nameType(*row)),
                                      themeColour(ThemeColour::textStrong), area);
        else
            widgets::hideHoverNameFor(*this);
    }

    void mouseEnter(const juce::MouseEvent& event) override { mouseMove(event); }
    void mouseExit(const juce::MouseEvent&) override { widgets::hideHoverNameFor(*this); }

private:
    struct RowControls {
        explicit RowControls(const juce::String& number)
            : level("Stack level " + number),
              remove(widgets::Icon::Minus, "Remove stack " + number, B6IconButton::Variant::Frameless)
        {}

        widgets::B6HSlider level;
        B6IconButton remove;
        juce::Rectangle<int> nameBounds;
    };

    // Row 0 covers y 4 to 30 and row 1 covers 34 to 60. The gap lies above each row, so the last
    // row ends exactly at `rowPitch` times the row count.
    juce::Rectangle<int> rowBounds(int row) const { return {0, rowGap + rowPitch * row, getWidth(), rowPitch - rowGap}; }
    bool isSelected(int row) const { return stack[row].slot == model.selectedSlot(); }
    TypeSpec nameType(int row) const { return isSelected(row) ? type::bodyStrong : type::body; }

    std::optional<int> rowAt(const juce::MouseEvent& event) const
    {
        // The gap counts as part of the row below it: y 32 gives row 1. Negative y needs its own
        // test, because −5 / 30 rounds to 0 and would hit the first row.
        return event.y >= 0 && event.y / rowPitch < std::ssize(stack) ? std::optional(event.y / rowPitch) : std::nullopt;
    }

    void addRow(int row)
    {
        // Each pair lives on the heap, so the `level` that its own callback captures by reference
        // stays valid when the vector grows.
        auto& added = *controls.emplace_back(std::make_unique<RowControls>(juce::String(row + 1)));
        // Looks the slot up when the control fires, since the row may show another entry by then.
        // A row past the end of the stack does nothing.
        const auto onEntry = [this, row](std::function<void(int slot)> action) {
            return [this, row, action = std::move(action)] {
                if (row < std::ssize(stack))
                    action(stack[row].slot);
            };
        };

        auto& level = added.level;
        level.setRange(0.0, 100.0, 1.0);
        level.setDefaultValue(100.0);
        level.setTooltip(core::utf8("This stacked qub’s level — double-click for full"));
        level.onDragStart = onEntry([this](int slot) { model.beginStackGesture(slot); });
        level.onValueChange = onEntry([this, &level](int slot) { model.setStackValue(slot, StackLevel{juce::roundToInt(level.getValue())}); });
        // Not tied to an entry, so the gesture is closed even if the row has lost its entry
        // meanwhile.
        level.onDragEnd = [this] { model.commitStackGesture(); };
        // Added hidden; `refresh` shows it once the row has an entry.
        addChildComponent(level);

        added.remove.setTooltip("Remove this stacked qub");
        added.remove.onClick = onEntry([this](int slot) {
            model.backend().removeStackedSample(model.currentLane(), slot);
            model.flushChanges();
        });
        addChildComponent(added.remove);
    }

    static void paintSelection(juce::Graphics& g, juce::Rectangle<float> inner)
    {
        juce::Path shape;
        shape.addRoundedRectangle(inner, Theme::cornerRadius - 1.0f);
        const juce::Graphics::ScopedSaveState state(g);
        // The clip gives the square 3 px bar the rounded corners of the box.
        g.reduceClipRegion(shape);
        g.fillAll(themeColour(ThemeColour::accentWash));
        g.setColour(themeColour(ThemeColour::accent));
        g.fillRect(inner.withWidth(3.0f));
    }

    EditViewModel& model;
    // The lane that `stack` was read from, −1 before the first refresh.
    int lane = -1;
    std::vector<StackSlotInfo> stack;
    std::vector<std::unique_ptr<RowControls>> controls;
};

StackPanel::StackPanel(EditViewModel& edited) : TitledComponent("Stack panel"), model(edited), rows(std::make_unique<Rows>(edited))
{
    addButton.onClick = [this] {
        model.backend().addStackedSample(model.currentLane());
        model.flushChanges();
    };
    addAndMakeVisible(addButton);

    // `false` leaves ownership with `rows`, which is declared before the viewport and so outlives
    // it.
    viewport.setViewedComponent(rows.get(), false);
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(8);
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible(viewport);
}

// Defined here because deleting `rows` needs the complete `Rows` class.
StackPanel::~StackPanel() = default;

void StackPanel::refreshFromModel()
{
    rows->refresh();
    model.syncSelectedSlot();
    const auto adding = model.stackAddState();
    addButton.setEnabled(adding.allowed);
    addButton.setTooltip(core::utf8(adding.reason));
    // Needed even at an unchanged size, as the row count decides the list's height and the
    // viewport's inset.
    resized();
    repaint();
}

int StackPanel::rowCount() const
{
    return static_cast<int>(rows->entries().size());
}

bool StackPanel::overflows() const
{
    return rowCount() > mostVisibleRows;
}

int StackPanel::preferredHeight() const
{
    // No rows give 30 px, two rows 8 + 22 + 66 = 96, and five rows 8 + 22 + 96 + 8 = 134, where
    // the list shows three of them.
    const int listHeight = rowCount() == 0 ? 0 : headerGap + rowPitch * std::min(rowCount(), mostVisibleRows);
    return 2 * inset + headerHeight + listHeight + (overflows() ? 2 * inset : 0);
}

void StackPanel::resized()
{
    auto area = getLocalBounds().reduced(inset);
    addButton.setBounds(area.removeFromTop(headerHeight).removeFromRight(headerHeight));
    area.removeFromTop(headerGap);
    viewport.setBounds(area.reduced(0, overflows() ? inset : 0));

    const int height = rowPitch * rowCount();
    // Tested against the real height, so two rows also leave room for the bar when the panel gets
    // less than it prefers.
    const int scrollBar = height > viewport.getHeight() ? viewport.getScrollBarThickness() : 0;
    rows->setSize(std::max(viewport.getWidth() - scrollBar, 1), height);
}

void StackPanel::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::backgroundAlt, ThemeColour::divider);
    paintText(g, "STACK", type::section, ThemeColour::textMuted, {14, inset, getWidth() - 48, headerHeight});
    if (overflows())
        fillAndStrokeThemed(g, getLocalBounds().reduced(inset).withTop(viewport.getY()).toFloat(), Theme::cornerRadius,
                            ThemeColour::well, ThemeColour::outline);
}

} // namespace bt6::ui::edit
