/*
 * Shows the selected hit's velocity as 1 to 127 and changes it by typing or with the two step
 * buttons. `showSelectedHit` fills the field and notes which hit and text it shows; `commitText`
 * compares with these to tell a real edit from a mere loss of focus. Each change carries a gesture
 * number, and a run of quick nudges shares one.
 */
#include "ui/edit/header/VelocityEntry.h"

#include "ui/widgets/theme/B6LookAndFeel.h"

namespace bt6::ui::edit {
namespace {

constexpr const char* label = "HIT VELOCITY:";
constexpr int topVelocity = 127;
constexpr int controlSize = 28, fieldWidth = 40;
constexpr int labelGap = 10, fieldGap = 6, buttonGap = 4;
constexpr double nudgeGestureGapMs = 400.0;

int midiVelocityOf(const logic::LaneHit& hit) noexcept
{
    // 0.8 gives 101.6 and so 102; `unitVelocity` turns that into about 0.803, so a round trip can
    // move a value slightly.
    return juce::roundToInt(hit.velocity * topVelocity);
}

float unitVelocity(int velocity) noexcept
{
    return static_cast<float>(velocity) / topVelocity;
}

} // namespace

VelocityEntry::VelocityEntry(const ViewContext& viewContext) : TitledComponent("Velocity entry"), context(viewContext)
{
    field.setTitle(field.getName());
    field.setJustification(juce::Justification::centred);
    field.setFont(makeFont(type::bodyStrong));
    field.setIndents(0, 0);
    field.setInputRestrictions(3, "0123456789");
    field.setTooltip(core::utf8("Hit velocity 1..127 — type a value and press Return"));
    // Return may be followed by a loss of focus, and the second call then finds the text unchanged
    // and commits nothing.
    field.onReturnKey = field.onFocusLost = [this] { commitText(); };
    // Puts the hit's own value back, so leaving the field afterwards changes nothing.
    field.onEscapeKey = [this] { showSelectedHit(); };
    applyTheme();
    addAndMakeVisible(field);

    for (const auto& [button, step] : {std::pair(&down, -1), std::pair(&up, +1)}) {
        button->setGlyph(step < 0 ? GlyphKind::minus : GlyphKind::plus);
        // Repeats after 350 ms, first every 90 ms and then faster, down to 25 ms.
        button->setRepeatSpeed(350, 90, 25);
        button->setTooltip("Hold to ramp");
        button->onClick = [this, step = step] { nudge(step); };
        addAndMakeVisible(button);
    }
}

int VelocityEntry::labelWidth()
{
    return textWidthCeil(label, type::caps);
}

int VelocityEntry::preferredWidth()
{
    return labelWidth() + labelGap + fieldWidth + fieldGap + controlSize + buttonGap + controlSize;
}

void VelocityEntry::refresh()
{
    // Refreshing while the user types would overwrite the entry and point `shownHit` at another
    // hit.
    if (!field.hasKeyboardFocus(true))
        showSelectedHit();
}

void VelocityEntry::commitText()
{
    const auto typed = field.getText();
    const int velocity = typed.getIntValue();
    // The exchange stands first so that it runs in every case. An empty text reads as 0 and is
    // dropped like 200 would be; the field then returns to the real value. The change goes to the
    // hit that was on show during typing, even if the selection has moved since.
    if (std::exchange(shownText, typed) != typed && shownHit && velocity >= 1 && velocity <= topVelocity) {
        ++gestureCount;
        context.model.changeHitVelocity(*shownHit, unitVelocity(velocity), gestureNumber());
    }
    showSelectedHit();
}

void VelocityEntry::applyTheme()
{
    widgets::styleTextField(field);
    field.applyColourToAllText(themeColour(ThemeColour::textStrong));
}

void VelocityEntry::paint(juce::Graphics& g)
{
    paintText(g, label, type::caps, ThemeColour::textMuted, getLocalBounds());
}

void VelocityEntry::resized()
{
    auto area = getLocalBounds();
    up.setBounds(area.removeFromRight(controlSize));
    area.removeFromRight(buttonGap);
    down.setBounds(area.removeFromRight(controlSize));
    area.removeFromRight(fieldGap);
    field.setBounds(area.removeFromRight(fieldWidth));
}

void VelocityEntry::showSelectedHit()
{
    const auto* hit = context.model.selectedHit();
    // Keeps the key rather than the pointer, so no reference to the model's hit is held between
    // calls.
    shownHit = hit != nullptr ? std::optional(hit->key) : std::nullopt;
    shownText = hit != nullptr ? juce::String(midiVelocityOf(*hit)) : juce::String();
    field.setText(shownText, false);
}

void VelocityEntry::nudge(int step)
{
    auto& model = context.model;
    const auto* hit = model.selectedHit();
    if (hit == nullptr)
        return;

    const double nowMs = context.clock.nowMillis();
    // Nudges at 0, 300 and 600 ms share a gesture, as each gap is 300. One at 1100 ms starts
    // another, and so does a change of direction.
    if (step != lastStep || nowMs - lastStepMs > nudgeGestureGapMs)
        ++gestureCount;
    lastStep = step;
    // Counted from the latest nudge, so a held button stays one gesture however long it is held.
    lastStepMs = nowMs;

    // The new value comes from the selected hit and stops at 1 and 127, but it is applied to the
    // selection.
    model.changeSelectionVelocity(unitVelocity(std::clamp(midiVelocityOf(*hit) + step, 1, topVelocity)), gestureNumber());
}

/// The top bit keeps these apart from the gestures of the lane's keys.
std::uint32_t VelocityEntry::gestureNumber() const noexcept
{
    return gestureCount | 0x8000'0000u;
}

} // namespace bt6::ui::edit
