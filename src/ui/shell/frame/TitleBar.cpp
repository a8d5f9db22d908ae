/*
 * Lays out and paints the top bar and joins its buttons to the undo host, the input-mode parameter
 * and the owner's hooks. The setters for latency, track name, layout and transport store the new
 * value and do no further work when it equals the old one. `resized` computes the areas that
 * `paint` and `viewBarSlot` read later. `setTransport` keeps its state even before `armFileChrome`
 * has made the file buttons, so the two can come in either order.
 */
#include "ui/shell/frame/TitleBar.h"

#include "ui/shell/frame/FrameMetrics.h"

namespace bt6::ui::shell {
namespace {

constexpr int controlSize = 28;
constexpr int inputModeWidth = 216;
constexpr int latencyWidth = 151;

/// Calls whatever the hook holds at the time of the click.
std::function<void()> calling(const std::function<void()>& hook)
{
    // Captured by reference: the buttons are wired before the owner can fill the hooks, and a copy
    // taken then would stay empty. The hook must outlive the callback.
    return [&hook] { juce::NullCheckedInvocation::invoke(hook); };
}

} // namespace

TitleBar::TitleBar(juce::AudioProcessorValueTreeState& apvts, UndoHost& host)
    : TitledComponent("Title bar"), undoHost(host), paramUndo(apvts, &host)
{
    inputModeGroup.onSelect = [this](int index) { pickInputMode(index); };
    undoButton.onClick = [this] { undoHost.undoOrRedo(false); };
    redoButton.onClick = [this] { undoHost.undoOrRedo(true); };
    settingsButton.onClick = calling(onSettings);
    settingsButton.scale = 1.55f;
    for (auto* child : std::initializer_list<Component*>{&brand, &inputModeGroup, &undoButton, &redoButton, &settingsButton})
        addAndMakeVisible(child);

    undoHost.onChanged = [this] { refreshHistoryButtons(); };
    // Also starts watching the active manager, so `watchedManager` is not null from here on and
    // the destructor can use it without a check.
    refreshHistoryButtons();
}

TitleBar::~TitleBar()
{
    watchedManager->removeChangeListener(this);
    undoHost.onChanged = nullptr;
}

void TitleBar::showInputMode(params::InputMode mode)
{
    // The mode's value serves as the segment index, so the modes must keep the group's order LIVE,
    // DRUM, KIT.
    inputModeGroup.setSelectedIndex(static_cast<int>(mode), false);
}

void TitleBar::pickInputMode(int index)
{
    if (onInputModePicked)
        onInputModePicked();
    paramUndo.recordValue(inputModeParameterId, "Input mode", static_cast<float>(index));
}

void TitleBar::refreshHistoryButtons()
{
    auto& active = undoHost.activeManager();
    // When the host names another manager as active, the listener moves along. It leaves the old
    // one before the pointer is replaced, as nothing would remember where to remove it afterwards.
    if (watchedManager != &active) {
        if (watchedManager != nullptr)
            watchedManager->removeChangeListener(this);
        watchedManager = &active;
        active.addChangeListener(this);
    }
    // A step back may change the mode or the hits, which an export that runs plays as they were when it began.
    undoButton.setEnabled(!transport.exporting && active.canUndo());
    redoButton.setEnabled(!transport.exporting && active.canRedo());
}

void TitleBar::setLatencyMs(int milliseconds)
{
    const auto text = "Latency: " + juce::String(std::max(milliseconds, 0)) + "ms";
    if (std::exchange(latency, text) != text)
        repaint(latencyArea);
}

void TitleBar::setTrackName(const juce::String& name)
{
    // The exchange stands first so that the name is stored in the wide layout too, where it is not
    // shown. In the compact layout its width moves the chip and the tabs.
    if (std::exchange(trackName, name) != name && compact) {
        resized();
        repaint();
    }
}

void TitleBar::setCompact(bool shouldBeCompact)
{
    if (std::exchange(compact, shouldBeCompact) == shouldBeCompact)
        return;
    brand.setCompact(compact);
    resized();
    repaint();
}

void TitleBar::armFileChrome()
{
    if (fileChrome != nullptr)
        return;

    fileChrome = std::make_unique<FileChrome>();
    fileChrome->loadButton.onClick = calling(onLoadAudio);
    fileChrome->exportButton.onClick = calling(onExport);
    fileChrome->returnButton.onClick = calling(onReturnToZero);
    fileChrome->playButton.onClick = calling(onPlay);
    fileChrome->show(transport);
    for (auto* button : fileChrome->buttons())
        addAndMakeVisible(button);
    resized();
}

void TitleBar::setTransport(const FileTransport& state)
{
    if (std::exchange(transport, state) == state)
        return;
    if (fileChrome != nullptr)
        fileChrome->show(transport);
    inputModeGroup.setEnabled(!transport.exporting);
    refreshHistoryButtons();
}

bool TitleBar::handleTransportKey(const juce::KeyPress& key)
{
    const bool isSpace = key == juce::KeyPress::spaceKey;
    if (fileChrome == nullptr || !transport.shown || !(isSpace || key == juce::KeyPress::returnKey))
        return false;

    auto& button = isSpace ? fileChrome->playButton : fileChrome->returnButton;
    // `triggerClick` posts the click and returns, so the button's state is the same in the next
    // line. With a disabled button the key counts as not handled.
    if (button.isEnabled())
        button.triggerClick();
    return button.isEnabled();
}

void TitleBar::resized()
{
    const int controlTop = compact ? (getHeight() - controlSize) / 2 : 14;
    auto row = getLocalBounds().reduced(barMargin, 0).withY(controlTop).withHeight(controlSize);
    // Placed from the right edge inwards. In a bar 1480 wide, settings starts at 1434, redo at
    // 1396 and undo at 1358; the mode switch then covers 1128 to 1344.
    for (auto* button : {&settingsButton, &redoButton, &undoButton}) {
        button->setBounds(row.removeFromRight(controlSize));
        row.removeFromRight(10);
    }
    inputModeGroup.setBounds(row.withTrimmedRight(4).removeFromRight(inputModeWidth));

    if (fileChrome != nullptr)
        for (int slot = 0; auto* button : fileChrome->buttons())
            button->setBounds(compact ? juce::Rectangle<int>() : fileChromeSlotBounds(slot++));

    // Cleared first, so that the wide layout keeps no chip to paint and no tab slot from an
    // earlier compact pass.
    trackChip = tabsArea = {};
    if (compact) {
        layOutCompact(getLocalBounds().withRight(inputModeGroup.getX()).reduced(barMargin, 0));
    } else {
        brand.setBounds(barMargin, 0, 366, 57);
        latencyArea = {getWidth() - barMargin - latencyWidth, 42, latencyWidth, 33};
    }
}

// Divides the space left of the mode switch: the mark from the left, the latency and the chip from
// the right, the tabs from what remains. `resized` must have placed the switch and the undo button
// before, as their positions are used.
void TitleBar::layOutCompact(juce::Rectangle<int> rest)
{
    constexpr int widestChip = 320, chipPadding = 46, widestTabs = 460;

    brand.setBounds(rest.removeFromLeft(BrandLabel::preferredWidth()));
    latencyArea = rest.removeFromRight(latencyWidth);
    rest.removeFromRight(barMargin);
    if (trackName.isNotEmpty()) {
        // The padding is the sum of what `paintTrackChip` leaves around the two texts: 10 + 8 for
        // the dot + 8 + 8 + 12 = 46. A name too long for the widest chip ends in an ellipsis.
        const int width = textWidthCeil(trackName, type::bodySmall) + textWidthCeil("TRACK", type::caps) + chipPadding;
        trackChip = rest.removeFromRight(std::min(width, widestChip)).withY(undoButton.getY()).withHeight(controlSize);
        rest.removeFromRight(barMargin);
    }
    tabsArea = rest.withTrimmedLeft(30).removeFromLeft(widestTabs);
}

void TitleBar::paint(juce::Graphics& g)
{
    g.setColour(themeColour(ThemeColour::outline));
    g.fillRect(getLocalBounds().removeFromBottom(1));
    paintText(g, latency, type::heading, ThemeColour::textMuted, latencyArea, juce::Justification::centredRight);
    if (!trackChip.isEmpty())
        paintTrackChip(g);
}

void TitleBar::paintTrackChip(juce::Graphics& g) const
{
    constexpr int dotSize = 8, gap = 8;
    const auto chip = trackChip.toFloat();
    fillAndStroke(g, chip, chip.getHeight() / 2.0f, themeColour(ThemeColour::raised, 0x99), themeColour(ThemeColour::divider));

    auto area = trackChip.withTrimmedLeft(10).withTrimmedRight(12);
    g.setColour(themeColour(ThemeColour::info));
    g.fillRoundedRectangle(area.removeFromLeft(dotSize).withSizeKeepingCentre(dotSize, dotSize).toFloat(), 2.0f);
    area.removeFromLeft(gap);
    paintText(g, "TRACK", type::caps, ThemeColour::textMuted, area.removeFromLeft(textWidthCeil("TRACK", type::caps)));
    paintText(g, trackName, type::bodySmall, ThemeColour::text, area.withTrimmedLeft(gap), juce::Justification::centredLeft,
              Overflow::Ellipsis);
}

} // namespace bt6::ui::shell
