/*
 * Polls the job every 50 ms, has `describeJobProgress` turn the answer into a line, and shows it.
 * `refresh` leads to `show` while the line is visible and otherwise ends the box for good. The
 * hidden first 250 ms of an export count as an end too, so a box has to be made after them.
 */
#include "ui/shell/notices/StandaloneProgressBox.h"

#include "core/Utf8.h"
#include "ui/widgets/overlay/PromptCard.h"

namespace bt6::ui::shell {
namespace {

constexpr int pollIntervalMs = 50;
constexpr int margin = 22;

} // namespace

StandaloneProgressBox::StandaloneProgressBox(Hooks given) : TitledComponent("Progress"), hooks(std::move(given))
{
    cancelButton.typeSpec = type::body;
    cancelButton.setTooltip("Stop this and leave everything as it was");
    cancelButton.onClick = [this] { cancelJob(); };
    addAndMakeVisible(cancelButton);

    setSize(420, 150);
    startTimer(pollIntervalMs);
    // Fills the box before the first poll. The timer runs already, so a refresh that finds no work
    // can stop it; `finished` is then called from within the constructor.
    refresh();
}

void StandaloneProgressBox::refresh()
{
    if (done || !hooks.inputs)
        return;

    const auto latest = logic::describeJobProgress(hooks.inputs());
    if (latest.visible)
        return show(latest, hooks.detail ? hooks.detail() : juce::String());

    // Set before the hook runs, so that a `refresh` from inside it returns at once and `finished`
    // is called a single time.
    done = true;
    stopTimer();
    if (hooks.finished)
        hooks.finished();
}

void StandaloneProgressBox::show(const logic::ProgressLine& latest, const juce::String& detail)
{
    if (latest == line && detail == detailText)
        return;

    line = latest;
    detailText = detail;
    cancelButton.setEnabled(line.cancellable);
    cancelButton.setVisible(line.jobClass != logic::ProgressLine::JobClass::Alignment);
    setNameAndTitle(*this, core::utf8(line.title) + " " + detailText + " " + juce::String(line.percent) + "%");
    repaint();
}

void StandaloneProgressBox::cancelJob()
{
    // A second press finds the flag cleared. `inputs` has to report `canceling` by the next poll,
    // or `show` gets a cancellable line and enables the button again.
    if (!std::exchange(line.cancellable, false))
        return;
    cancelButton.setEnabled(false);
    if (hooks.cancel)
        hooks.cancel();
}

void StandaloneProgressBox::paint(juce::Graphics& g)
{
    widgets::paintCardFace(g, getLocalBounds());
    auto area = getLocalBounds().reduced(margin, 20);
    paintText(g, core::utf8(line.title), type::menu, ThemeColour::textStrong, area.removeFromTop(20));
    paintText(g, detailText, type::body, ThemeColour::textMuted, area.removeFromTop(18), juce::Justification::centredLeft,
              Overflow::Ellipsis);

    auto track = area.withTrimmedTop(14).withHeight(10);
    paintText(g, juce::String(line.percent) + "%", type::body, ThemeColour::text, track.removeFromRight(62),
              juce::Justification::centredRight);

    const float radius = cornerRadiusFor(track.toFloat(), Theme::pillRadius);
    g.setColour(themeColour(ThemeColour::faint));
    g.fillRoundedRectangle(track.toFloat(), radius);

    const juce::Graphics::ScopedSaveState saved(g);
    // Clips the full bar instead of drawing a shorter one, which keeps the shape of the rounded
    // left end at low values. The track is 420 - 44 - 62 = 314 wide, so a fraction of 0.5 fills
    // 157.
    g.reduceClipRegion(track.withWidth(static_cast<int>(line.fraction * track.getWidth())));
    g.setColour(themeColour(ThemeColour::accent));
    g.fillRoundedRectangle(track.toFloat(), radius);
}

void StandaloneProgressBox::resized()
{
    cancelButton.setBounds(
        getLocalBounds().reduced(margin, 20).removeFromBottom(30).removeFromRight(std::min(cancelButton.bestWidth(), 96)));
}

} // namespace bt6::ui::shell
