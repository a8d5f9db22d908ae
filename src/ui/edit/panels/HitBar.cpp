/*
 * Lays out a row of hit buttons and a retrigger slider, and turns clicks and drags into calls of
 * the owner's hooks; an empty hook is skipped. State comes in through the setters, which update
 * the controls without firing a hook. A retrigger drag previews while it runs, then ends the
 * preview and commits, and `retriggerDragging` keeps the owner's values out meanwhile. Both parts
 * of the row are measured before they are placed, so the width functions and `resized` have to
 * agree.
 */
#include "ui/edit/panels/HitBar.h"

#include "ui/edit/panels/Dimming.h"

namespace bt6::ui::edit {
namespace {

using juce::NullCheckedInvocation;

constexpr float dimmedAlpha = 0.55f;
constexpr float buttonSize = 34.0f, gap = 8.0f;
constexpr float captionMargin = 5.0f, sliderWidth = 64.0f, sliderMargin = 7.0f;
constexpr double defaultRetriggerMs = 42.0, longestRetriggerMs = 400.0;

constexpr auto resetTip = "Bring back every removed hit on this drum and put every moved hit back where it was detected";
constexpr auto retriggerTip = "Ignore re-fires inside this window";

} // namespace

HitBar::WhoLabel::WhoLabel(const juce::String& title, TypeSpec spec, ThemeColour textColour)
    : TitledComponent(title, juce::AccessibilityRole::staticText), typeSpec(spec), colour(textColour)
{
    setTooltip(retriggerTip);
}

void HitBar::WhoLabel::setText(const juce::String& newText)
{
    // The exchange stores the new text and hands back the old one, so setting an equal text costs
    // no repaint.
    if (std::exchange(text, newText) != newText) {
        setDescription(text);
        repaint();
    }
}

float HitBar::WhoLabel::naturalWidth() const
{
    return textWidth(text, typeSpec) + 2.0f;
}

void HitBar::WhoLabel::paint(juce::Graphics& g)
{
    paintText(g, text, typeSpec, colour, getLocalBounds());
}

HitBar::HitBar() : TitledComponent("Hit bar")
{
    addButtons();
    addRetriggerControls();
    // The slider got its start value silently, so the label has to be filled by hand. Both calls
    // need the controls set up above.
    setResetCount(0);
    refreshRetriggerLabel();
}

void HitBar::addButtons()
{
    const auto add = [this](juce::Button& button, std::string_view tooltip, std::function<void()> action) {
        button.setTooltip(core::utf8(tooltip));
        button.onClick = std::move(action);
        addAndMakeVisible(button);
    };
    // Keeps a reference to the hook, not a copy, so that a function the owner assigns after
    // construction is the one called. Pass it only members of the bar, which live as long as the
    // bar itself.
    const auto firing = [](const std::function<void()>& hook) { return [&hook] { NullCheckedInvocation::invoke(hook); }; };

    add(previousButton, "Previous hit (Shift-Tab)", [this] { NullCheckedInvocation::invoke(onStep, -1); });
    add(nextButton, "Next hit (Tab)", [this] { NullCheckedInvocation::invoke(onStep, 1); });
    add(removeButton, "Removed at this timeline position — renders on the next playback pass", firing(onRemove));
    add(addButton, "Add a hit at the playhead (A), or double-click the waveform at a transient", firing(onAdd));
    add(removeSimilarButton, "Remove hits similar to this one", firing(onRemoveSimilar));
    add(keepSimilarButton, "Keep only hits similar to this one — every other hit on the lane is removed", firing(onKeepSimilar));
    add(resetButton, resetTip, firing(onReset));
    add(alignmentButton,
        "How the replacement lines up with each hit: Align to Phase places its body for the best match with the "
        "original (the default); Align to Transient puts its attack exactly on the detected transient",
        [this] { showAlignmentMenu(); });

    setComponentTag(removeButton, "Remove");
    setComponentTag(addButton, "Add");
    removeButton.danger = removeSimilarButton.danger = true;
    addButton.scale = 1.2692308f;
    alignmentButton.scale = 1.55f;
}

void HitBar::addRetriggerControls()
{
    retriggerCaption.setText("RETRIGGER");
    retriggerSlider.setTooltip(retriggerTip);
    retriggerSlider.setRange(0.0, longestRetriggerMs);
    retriggerSlider.setValue(defaultRetriggerMs, juce::dontSendNotification);
    retriggerSlider.setDefaultValue(defaultRetriggerMs);
    retriggerSlider.setUnit("ms");
    retriggerSlider.setValueFormatter([](double ms) { return widgets::formatValueText(ms, 1); });
    retriggerHotspot.attach(retriggerSlider, "Retrigger");

    const auto currentMs = [this] { return static_cast<float>(retriggerSlider.getValue()); };
    retriggerSlider.onDragStart = [this, currentMs] {
        retriggerDragging = true;
        NullCheckedInvocation::invoke(onRetriggerPreview, currentMs());
    };
    // The label follows each change of value, but a preview goes out only between drag start and
    // drag end.
    retriggerSlider.onValueChange = [this, currentMs] {
        refreshRetriggerLabel();
        if (retriggerDragging)
            NullCheckedInvocation::invoke(onRetriggerPreview, currentMs());
    };
    retriggerSlider.onDragEnd = [this, currentMs] {
        // Ending the preview can make the owner set the slider again.
        const float chosenMs = currentMs();
        // Cleared before the hooks run, because `setRetriggerMs` ignores the owner while it is
        // set. After a drag from 42 to 60 the owner may put 42 back as the preview ends, and 60 is
        // still committed.
        retriggerDragging = false;
        NullCheckedInvocation::invoke(onRetriggerPreview, std::nullopt);
        NullCheckedInvocation::invoke(onRetriggerCommit, chosenMs);
    };

    for (auto* child : std::initializer_list<Component*>{&retriggerCaption, &retriggerSlider, &retriggerValue, &retriggerHotspot})
        addAndMakeVisible(child);
}

// Live locks the hit actions and only Drum offers the retrigger window, so in Kit the actions work
// while the slider is dimmed. The alignment button is left alone.
void HitBar::setModelState(ViewMode mode)
{
    actionsLocked = mode == ViewMode::Live;
    for (auto* action : std::initializer_list<Component*>{&previousButton, &nextButton, &removeButton, &addButton,
                                                          &removeSimilarButton, &keepSimilarButton})
        setUsable(*action, !actionsLocked, dimmedAlpha);
    // The count is the same, but whether RESET is usable also depends on the lock set above.
    setResetCount(resetCount);

    const bool hasRetrigger = mode == ViewMode::Drum;
    setUsable(retriggerSlider, hasRetrigger, dimmedAlpha);
    // The hotspot is a component of its own around the value text, so dimming the slider does not
    // stop its clicks.
    retriggerHotspot.setInterceptsMouseClicks(hasRetrigger, hasRetrigger);
}

void HitBar::setResetCount(int count)
{
    // A negative count is taken as 0. The count is kept while the actions are locked, so RESET
    // comes back with it afterwards; with 3 edits its tip then ends in "(3)".
    resetCount = std::max(count, 0);
    const bool usable = !actionsLocked && resetCount > 0;
    setUsable(resetButton, usable, dimmedAlpha);
    resetButton.setTooltip(resetTip + (usable ? " (" + juce::String(resetCount) + ")" : juce::String()));
}

void HitBar::setRetriggerMs(double ms)
{
    // A value that arrives during a drag is dropped, not stored for later.
    if (retriggerDragging)
        return;
    // Set silently, so `onValueChange` does not run and the label needs its own refresh.
    retriggerSlider.setValue(ms, juce::dontSendNotification);
    refreshRetriggerLabel();
}

void HitBar::refreshRetriggerLabel()
{
    retriggerValue.setText(juce::String(std::lround(retriggerSlider.getValue())) + " ms");
    // The label's bounds are rounded to whole pixels, so its width can be up to half a pixel off
    // while the text still fits. A larger difference, as from "99 ms" to "100 ms", shifts the
    // whole retrigger part, which is aligned by its right end.
    if (std::abs(retriggerValue.naturalWidth() - static_cast<float>(retriggerValue.getWidth())) > 0.5f)
        resized();
}

void HitBar::setInline(bool shouldBeInline)
{
    if (std::exchange(inlineMode, shouldBeInline) != shouldBeInline) {
        resized();
        repaint();
    }
}

void HitBar::setAnchorX(float x)
{
    if (!juce::exactlyEqual(std::exchange(anchorX, x), x))
        resized();
}

void HitBar::showAlignmentMenu()
{
    enum Item { toTransient = 1, toPhase };
    juce::PopupMenu menu;
    menu.addItem(toTransient, "Align to Transient", true, alignToTransient);
    menu.addItem(toPhase, "Align to Phase", true, !alignToTransient);
    menu.showMenuAsync(menuOptionsFor(alignmentButton).withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::upwards),
                       [bar = SafePointer(this)](int item) {
                           // The choice arrives after this method has returned, when the bar may
                           // be gone. Item 0 means that the menu was closed without a choice.
                           if (bar == nullptr || item == 0)
                               return;
                           bar->alignToTransient = item == toTransient;
                           NullCheckedInvocation::invoke(bar->onAlignmentChosen, item == toTransient);
                       });
}

float HitBar::actionsWidth() const
{
    // Covers what has a fixed width in `resized`: five icon buttons of 34, two dividers of 1 and
    // ten gaps of 8 take 252 of it. Another icon or divider there needs a larger figure here.
    constexpr float symbolsAndGaps = 280.0f;
    return static_cast<float>(removeSimilarButton.bestWidth() + keepSimilarButton.bestWidth() + resetButton.bestWidth()) +
           symbolsAndGaps;
}

float HitBar::retriggerWidth() const
{
    // Has to add up the same widths and margins that `resized` hands out, or the value text misses
    // the right inset.
    return retriggerCaption.naturalWidth() + captionMargin + gap + sliderWidth + sliderMargin + retriggerValue.naturalWidth();
}

void HitBar::resized()
{
    const float inset = inlineMode ? 0.0f : 12.0f, centreY = static_cast<float>(getHeight()) / 2.0f;
    const float retriggerX = static_cast<float>(getWidth()) - inset - retriggerWidth();
    // The wish in `anchorX` yields to the retrigger part, and the inset wins over both. With
    // `retriggerX` at 788 and actions 600 wide, the latest start is 788 - 16 - 600 = 172: a wish
    // of 300 gives 172, 50 gives 50, and 0 gives the inset.
    float x = std::max(inset, std::min(retriggerX - 2.0f * gap - actionsWidth(), anchorX));

    // Cuts the next box off the row, centred vertically, and moves `x` past it and its gap. The
    // order of the calls below is therefore the order on screen.
    const auto take = [&](float width, float height, float gapAfter = gap) {
        return juce::Rectangle(std::exchange(x, x + width + gapAfter), centreY - height / 2.0f, width, height);
    };
    const auto place = [&](Component& child, float width) { child.setBounds(take(width, buttonSize).toNearestInt()); };

    dividers.clear();
    for (const auto& [first, second] : {std::pair(&previousButton, &nextButton), std::pair(&removeButton, &addButton)}) {
        place(*first, buttonSize);
        place(*second, buttonSize);
        dividers.push_back(take(1.0f, 18.0f));
    }
    for (auto* button : {&removeSimilarButton, &keepSimilarButton, &resetButton})
        place(*button, static_cast<float>(button->bestWidth()));
    place(alignmentButton, buttonSize);

    // In a bar too narrow for both parts, the retrigger part starts after the actions and runs
    // past the right end instead of covering them.
    x = std::max(x, retriggerX);
    place(retriggerCaption, retriggerCaption.naturalWidth() + captionMargin);
    retriggerSlider.setBounds(take(sliderWidth, 22.0f, sliderMargin).toNearestInt());
    place(retriggerValue, retriggerValue.naturalWidth());
    // Derived from the value text's bounds, so it must come after that text is placed.
    retriggerHotspot.setBounds(retriggerValue.getBounds().withSizeKeepingCentre(retriggerValue.getWidth() + 6, 18).translated(1, 0));
    // The dividers are painted by the bar itself, and `resized` is also called directly when the
    // size has not changed.
    repaint();
}

void HitBar::paint(juce::Graphics& g)
{
    if (!inlineMode)
        fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::backgroundAlt, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::outline));
    for (const auto divider : dividers)
        g.fillRect(divider);
}

} // namespace bt6::ui::edit
