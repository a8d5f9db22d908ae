/*
 * Shows one slider per room channel and turns a finished drag into one undoable level change.
 * `channelLevelRows` reads the model into plain rows, `setRows` puts them on the sliders, and the
 * `commit` callback hands index, identifier and new level to the owner; the panel itself holds no
 * model. Levels are linear with 1 as the full recorded level, while the sliders run from 0 to 100
 * percent. `dragged`, the row being dragged or -1, decides which slider a refresh leaves alone and
 * which changes reach the live hooks.
 */
#include "ui/qubedit/panels/ChannelLevelPanel.h"

#include "core/Utf8.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {
namespace {

constexpr int firstRowY = 44;
constexpr int rowStep = 34;
constexpr int rowHeight = 30;
constexpr int sliderWidth = 180;
constexpr int shortestLabel = 64;
constexpr int widestLabel = 160;
constexpr float nameFont = 14.0f;
constexpr float valueFont = 13.5f;

// 0.5 gives 50. A level above 1 is divided by itself, so 1.6 shows as 100 and not as 160; zero,
// negative and non-finite levels show as 0.
double sliderValueOf(double level)
{
    if (!std::isfinite(level) || level <= 0.0)
        return 0.0;
    return level / std::max(level, 1.0) * 100.0;
}

juce::String tooltipOf(double level)
{
    if (std::isfinite(level) && level > 1.0)
        return "Stored above the full recorded level (+" + juce::String(20.0 * std::log10(level), 1) +
               " dB). Moving the slider replaces it.";
    return "The level this channel starts at when the qub is loaded";
}

double percentOf(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0;
}

} // namespace

// `stripOrder` only filters here; the rows come in the order of `roomLayerOrder`. A channel on
// slot 4 or higher still gets a row but no live slot, so its drag calls no live hook.
std::vector<ChannelLevelRow> channelLevelRows(const logic::QubEditModel& model,
                                              std::span<const std::int32_t> stripOrder, bool liveLevels)
{
    std::vector<ChannelLevelRow> rows;
    if (!model.loaded)
        return rows;
    const std::vector<std::int32_t> slots = model.channelSlots();
    for (const std::int32_t layer : model.roomLayerOrder()) {
        if (std::find(stripOrder.begin(), stripOrder.end(), layer) == stripOrder.end())
            continue;
        const auto index = static_cast<std::size_t>(layer);
        const std::int32_t slot = slots[index];
        rows.push_back({.channel = static_cast<std::uint32_t>(layer),
                        .channelId = model.layers[index].id,
                        .name = slot == 0 ? std::string("Direct") : model.layers[index].name,
                        .level = model.layerDefaultLevel(index),
                        .liveSlot = liveLevels && slot < 4 ? slot : -1});
    }
    return rows;
}

bool commitChannelLevel(logic::QubEditModel& model, std::uint32_t channel, std::uint64_t channelId, double level)
{
    // The channel list may have changed since the row was made, and the same index could then mean
    // another channel; the identifier shows that.
    if (channel >= model.layers.size() || model.layers[channel].id != channelId)
        return false;
    if (!std::isfinite(level) || level < 0.0 || level > 1.0)
        return false;
    // Compared with the stored level, not the shown one: 1.0 over a stored 1.6 is a change and
    // gets its undo step.
    const double current = model.layerDefaultLevel(channel);
    if (level == current)
        return false;
    auto command = std::make_unique<logic::SetChannelLevelCmd>();
    command->layerIndex = channel;
    command->oldLevel = current;
    command->newLevel = level;
    return model.execute(std::move(command));
}

ChannelLevelPanel::ChannelLevelPanel()
{
    setNameAndTitle(*this, panelTitle);
}

// A live preview begun by a drag gets its `end` even when the panel is destroyed in mid-drag.
ChannelLevelPanel::~ChannelLevelPanel()
{
    endDrag();
}

void ChannelLevelPanel::setRows(std::vector<ChannelLevelRow> rows, int lane)
{
    laneIndex = lane;
    // Must be compared before `shown` is replaced. Level and live slot do not count, so a mere
    // change of level keeps the sliders.
    const bool same = rows.size() == shown.size() &&
                      std::equal(rows.begin(), rows.end(), shown.begin(),
                                 [](const ChannelLevelRow& a, const ChannelLevelRow& b) { return a.sameChannel(b); });
    shown = std::move(rows);
    if (!same)
        rebuild();
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        widgets::B6HSlider& slider = *sliders[i];
        slider.setAccentLane(laneIndex);
        slider.setEnabled(true);
        // The dragged slider keeps the user's value. The others are set without notification, so a
        // refresh does not look like a user's change.
        if (static_cast<int>(i) != dragged)
            slider.setValue(sliderValueOf(shown[i].level), juce::dontSendNotification);
        slider.setTooltip(tooltipOf(shown[i].level));
        slider.repaint();
    }
    repaint();
}

void ChannelLevelPanel::rebuild()
{
    endDrag();
    sliders.clear();
    const juce::Font font = makeFont({nameFont, 400, 0.0f});
    int widest = 0;
    for (const ChannelLevelRow& row : shown)
        widest = std::max(widest, static_cast<int>(std::ceil(textWidth(core::utf8(row.name), font))));
    // The name column follows the longest name within limits: 40 pixels give 64, 100 give 104, and
    // 200 give 160, where the name is shortened when painted.
    labelWidth = widest < 60 ? shortestLabel : std::min(widest + 4, widestLabel);
    valueWidth = static_cast<int>(std::ceil(textWidth("100 %", makeFont({valueFont, 400, 0.0f})))) + 4;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto slider = std::make_unique<widgets::B6HSlider>(core::utf8(shown[i].name + " default level"),
                                                           widgets::B6HSlider::FillStyle::plain);
        slider->setRange(0.0, 100.0, 1.0);
        slider->setTextValueSuffix(" %");
        slider->setValueFormatter([](double value) { return juce::String(logic::percentText(value)); });
        // The callbacks hold the row's index, which stays right because a change of channels
        // builds all the sliders anew.
        slider->onDragStart = [this, i] { dragStarted(i); };
        slider->onValueChange = [this, i] {
            // The percentage text is painted by the panel, not by the slider, so the panel has to
            // follow each change.
            repaint();
            if (dragged == static_cast<int>(i) && shown[i].liveSlot != -1 && update)
                update(shown[i].liveSlot, sliders[i]->getValue());
        };
        slider->onDragEnd = [this, i] { dragEnded(i); };
        addAndMakeVisible(*slider);
        sliders.push_back(std::move(slider));
    }
    const int n = static_cast<int>(shown.size());
    const int titleWidth = static_cast<int>(std::ceil(textWidth(panelTitle, makeFont(type::body))));
    // The slider ends at `labelWidth` + 204 and the value column starts at `labelWidth` + 214,
    // which leaves 14 pixels at the right. Three rows give a height of 58 + 90 + 8 = 156: the last
    // row ends at 142, with 14 below it.
    setSize(std::max(titleWidth + 28, labelWidth + valueWidth + 228), 58 + 30 * n + 4 * std::max(n - 1, 0));
    // `setSize` calls this only when the size changes; new sliders in a panel of the same size
    // would otherwise have no bounds.
    resized();
}

void ChannelLevelPanel::dragStarted(std::size_t row)
{
    dragged = static_cast<int>(row);
    startValue = sliders[row]->getValue();
    if (shown[row].liveSlot != -1 && begin)
        begin(shown[row].liveSlot);
}

void ChannelLevelPanel::dragEnded(std::size_t row)
{
    // After `endDrag` the slider may still report the end of its drag; `dragged` is -1 by then and
    // the report is ignored.
    if (dragged != static_cast<int>(row))
        return;
    // Cleared before the callbacks run, so a `setRows` that follows from the commit updates this
    // slider as well.
    dragged = -1;
    const double value = sliders[row]->getValue();
    const ChannelLevelRow& ended = shown[row];
    if (ended.liveSlot != -1 && end)
        end(ended.liveSlot, value != startValue);
    // A press without a change commits nothing, so a level stored as 1.6 and shown as 100 survives
    // it.
    if (value == startValue)
        return;
    if (commit)
        commit(ended.channel, ended.channelId, percentOf(value) / 100.0);
}

void ChannelLevelPanel::endDrag()
{
    if (dragged < 0)
        return;
    // Read before `dragged` is cleared, which is the index to it. No commit follows, so the model
    // keeps its level.
    const int slot = shown[static_cast<std::size_t>(dragged)].liveSlot;
    dragged = -1;
    if (slot != -1 && end)
        end(slot, false);
}

void ChannelLevelPanel::cancelEntries()
{
    for (const auto& slider : sliders)
        slider->cancelInteraction();
}

// Rows start at y = 44, 78, 112 and so on. `paint` uses the same constants, which keeps names and
// values level with their sliders.
void ChannelLevelPanel::resized()
{
    for (std::size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setBounds(labelWidth + 24, firstRowY + rowStep * static_cast<int>(i), sliderWidth, rowHeight);
}

void ChannelLevelPanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float radius = std::min(bounds.getHeight() / 2.0f, Theme::cornerRadius);
    fillAndStrokeThemed(g, bounds, radius, ThemeColour::popup, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(type::body));
    g.drawText(panelTitle, juce::Rectangle<int>(14, 14, getWidth() - 28, 22), juce::Justification::centredLeft, true);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int y = firstRowY + rowStep * static_cast<int>(i);
        g.setColour(themeColour(ThemeColour::textStrong, 217));
        g.setFont(makeFont({nameFont, 400, 0.0f}));
        g.drawText(core::utf8(shown[i].name), juce::Rectangle<int>(14, y, labelWidth, rowHeight),
                   juce::Justification::centredLeft, true);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont({valueFont, 400, 0.0f}));
        // Taken from the slider because the row's level stays at the old value while a drag lasts.
        const double value = i < sliders.size() ? sliders[i]->getValue() : 0.0;
        g.drawText(juce::String(logic::percentText(value)),
                   juce::Rectangle<int>(getWidth() - 14 - valueWidth, y, valueWidth, rowHeight),
                   juce::Justification::centredRight, false);
    }
}

} // namespace bt6::ui::qubedit
