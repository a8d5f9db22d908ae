#include "ui/midiview/QuantizeModal.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::midiview {

QuantizeModal::QuantizeModal(logic::QuantizeDiv preset)
{
    setTitle("Quantize");
    setName("Quantize options");
    setWantsKeyboardFocus(true);

    const char* const items[] = {"Whole (1/1)", "Half (1/2)",    "Quarter (1/4)", "8th (1/8)",
                                 "16th (1/16)", "32nd (1/32)", "8th triplet",   "16th triplet"};
    for (int i = 0; i < 8; ++i)
        resolution.addItem(items[i], i + 1);
    resolution.setSelectedId(std::min<int>(preset, logic::lastQuantizeDiv) + 1, juce::dontSendNotification);
    resolution.setTooltip(
        "Choose the quantize note value, from whole notes to triplets; independent of zoom and the drawing grid");
    quantize.setTooltip("Quantize selected notes; no selection: all active notes");
    cancelButton.setTooltip("Close without quantizing notes (Esc)");
    quantize.onClick = [this] { commit(); };
    cancelButton.onClick = [this] { cancel(); };
    for (juce::Component* child : {static_cast<juce::Component*>(&resolution), static_cast<juce::Component*>(&quantize),
                                   static_cast<juce::Component*>(&cancelButton)})
        addAndMakeVisible(child);
    setSize(380, 168);
}

void QuantizeModal::commit()
{
    const auto division =
        static_cast<logic::QuantizeDiv>(std::clamp(resolution.getSelectedId() - 1, 0, int{logic::lastQuantizeDiv}));
    if (std::exchange(done, true))
        return;
    if (onResult)
        onResult(division);
}

void QuantizeModal::cancel()
{
    if (std::exchange(done, true))
        return;
    if (onResult)
        onResult(std::nullopt);
}

bool QuantizeModal::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress(juce::KeyPress::returnKey)) {
        commit();
        return true;
    }
    if (key == juce::KeyPress(juce::KeyPress::escapeKey)) {
        cancel();
        return true;
    }
    return false;
}

void QuantizeModal::resized()
{
    const int w = getWidth(), h = getHeight();
    resolution.setBounds(130, 64, w - 152, 28);
    const int c = std::min(quantize.bestWidth(), w - 44);
    quantize.setBounds(w - 22 - c, h - 52, c, 30);
    const int x0 = w - 44 - c;
    const int gap = std::min(x0, 8);
    const int d = std::min(x0 - gap, cancelButton.bestWidth());
    cancelButton.setBounds(x0 - gap - d + 22, h - 52, d, 30);
}

void QuantizeModal::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    paintText(g, "QUANTIZE", type::title, ThemeColour::textStrong, {22, 22, getWidth() - 44, 24});
    paintText(g, "Resolution", {14.0f, 400, 0.0f}, ThemeColour::textMuted, {22, 64, 100, 28});
}

} // namespace bt6::ui::midiview
