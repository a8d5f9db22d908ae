/*
 * Shows the one selected sample with its play button, chips, statistics and pills, or just a count
 * when several are selected. syncFromModel copies what is needed out of the model, so painting and
 * clicks work on that copy until the next sync. Painting a sample also computes the layout and
 * keeps it, and the mouse handlers test against this stored layout, which is the one last drawn. A
 * uid of 0 means that no single sample is shown, and then clicks do nothing.
 */
#include "ui/qubedit/detail/DetailStrip.h"

#include "core/Utf8.h"
#include "ui/qubedit/detail/DetailText.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {

namespace {

constexpr int insetX = 10;
constexpr int insetY = 6;
constexpr int playSize = 34;
constexpr int playGap = 10;
constexpr int pillGap = 8;
constexpr int pillPadding = 28;
constexpr int chipHeight = 20;
constexpr int chipPadding = 24;
constexpr int chipGap = 6;
constexpr int firstColumnMin = 150;
constexpr float phasePillAlpha = 0.35f;
constexpr TypeSpec nameType = type::heading;
constexpr TypeSpec pillType = type::buttonSmall;
constexpr TypeSpec chipType = type::chip;
constexpr TypeSpec formatType = type::caps;
constexpr TypeSpec statisticsType = type::bodySmall;
const char* const phaseText = "\xC3\x98";

int ceilWidth(const juce::String& text, const TypeSpec& spec)
{
    return static_cast<int>(std::ceil(textWidth(text, spec)));
}

/// Takes up to `wanted` pixels off the right of `remaining`; returns the slot.
juce::Rectangle<int> takeFromRight(int& right, int& remaining, int wanted, int y, int height)
{
    const int slot = std::min(remaining, wanted);
    right -= slot;
    remaining -= slot;
    return {right, y, slot, height};
}

// Near the end of the space the gap shrinks with it, so `remaining` never falls below 0.
void gapFromRight(int& right, int& remaining, int gap)
{
    const int taken = std::min(gap, remaining);
    right -= taken;
    remaining -= taken;
}

// The pill keeps its full width even when its slot is narrower, and is centred on the slot. A pill
// of 60 px on a slot of 20 starts 20 px to the left of the slot.
juce::Rectangle<int> pillOn(const juce::Rectangle<int>& slot, int pillWidth)
{
    return {slot.getX() + (slot.getWidth() - pillWidth) / 2, slot.getY(), pillWidth, playSize};
}

void paintPill(juce::Graphics& g, juce::Rectangle<int> pill, const juce::String& text, bool on, float alpha = 1.0f)
{
    const auto shape = pill.toFloat();
    fillAndStroke(g, shape, std::min(17.0f, Theme::cornerRadius),
                  themeColour(on ? ThemeColour::accentWash : ThemeColour::raised).withMultipliedAlpha(alpha),
                  themeColour(on ? ThemeColour::accent : ThemeColour::outline).withMultipliedAlpha(alpha));
    g.setColour(themeColour(on ? ThemeColour::accent : ThemeColour::text).withMultipliedAlpha(alpha));
    g.setFont(makeFont(pillType));
    g.drawText(text, pill, juce::Justification::centred, false);
}

} // namespace

// Space is handed out in a fixed order: the play button first, then the pills from the right edge
// inwards, and then the name column and the statistics share the rest. In a narrow strip the later
// parts therefore shrink to nothing first. The chip texts are passed in because their widths
// decide where the format line starts.
DetailLayout layoutDetail(int width, int height, const juce::String& layerText, const juce::String& articulationText)
{
    const int w = std::max(width - 2 * insetX, 0), h = std::max(height - 2 * insetY, 0);
    DetailLayout layout;
    // The play button never shrinks. With only 20 px inside the margins it is centred over them,
    // at 10 + (20 - 34) / 2 = 3.
    const int playX = w < playSize ? insetX + (w - playSize) / 2 : insetX;
    const int rowY = insetY + (h - playSize) / 2;
    layout.play = {playX, rowY, playSize, playSize};

    int remaining = std::max(w - playSize, 0);
    const int reservedGap = std::min(playGap, remaining);
    remaining -= reservedGap;
    int right = insetX + w;
    // Each call moves the right edge inwards by the pill and a gap, so the order of the calls is
    // the order from right to left: SOLO, MUTE, then the phase pill.
    const auto pillSlot = [&](const juce::String& text) {
        const int pillWidth = ceilWidth(text, pillType) + pillPadding;
        const auto slot = takeFromRight(right, remaining, pillWidth, rowY, playSize);
        gapFromRight(right, remaining, pillGap);
        return pillOn(slot, pillWidth);
    };
    layout.soloPill = pillSlot("SOLO");
    layout.mutePill = pillSlot("MUTE");
    layout.phasePill = pillSlot(core::utf8(phaseText));

    const int x0 = insetX + playSize + reservedGap;
    // The name column takes a third of the rest but at least 150 px, or everything when there is
    // less. 600 px give 200, 300 give 150 and 120 give 120, which leaves nothing for the
    // statistics.
    const int firstWidth = std::min(remaining, std::max(firstColumnMin, remaining / 3));
    const int upper = h / 2;
    layout.name = {x0, insetY, firstWidth, upper};

    int chipX = x0, chipSpace = firstWidth;
    // Centres the chips in the lower half. For a strip 60 px high, h is 48 and the upper half 24,
    // so the chips start at 6 + 24 + (24 - 20) / 2 = 32.
    const int chipY = insetY + upper + (h - upper - chipHeight) / 2;
    // Each chip takes its width and a gap out of the name column's width, so a long layer name
    // leaves less for the articulation chip, and the format line gets only what both leave over.
    const auto chip = [&](const juce::String& text) {
        const int chipWidth = std::min(chipSpace, ceilWidth(text, chipType) + chipPadding);
        const juce::Rectangle<int> bounds{chipX, chipY, chipWidth, chipHeight};
        chipX += chipWidth;
        chipSpace -= chipWidth;
        const int gap = std::min(chipGap, chipSpace);
        chipX += gap;
        chipSpace -= gap;
        return bounds;
    };
    layout.layerChip = chip(layerText);
    layout.articulationChip = chip(articulationText);
    layout.formatLine = juce::Rectangle<int>(chipX, insetY + upper, chipSpace, h - upper).reduced(4, 0);
    layout.statistics = juce::Rectangle<int>(x0 + firstWidth, insetY, remaining - firstWidth, h).reduced(4, 0);
    return layout;
}

DetailStrip::DetailStrip()
{
    setNameAndTitle(*this, "Sample detail");
}

DetailStrip::~DetailStrip() = default;

std::unique_ptr<juce::AccessibilityHandler> DetailStrip::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

void DetailStrip::syncFromModel(const logic::QubEditModel& model)
{
    // Everything that decides what is shown is reset first. If the selected sample cannot be
    // found, uid stays 0 and the strip paints only its frame.
    uid = 0;
    onRoomChannel = false;
    selectionLine.clear();
    const auto count = model.selectedCount();
    if (count >= 2) {
        selectionLine = std::to_string(count) + " selected";
    } else if (count == 1) {
        // The count can be 1 while the selection set is empty; the anchor then names the sample.
        const std::uint64_t shown = model.selection.empty() ? model.selectionAnchor : *model.selection.begin();
        if (const auto* sample = model.findSample(shown)) {
            uid = sample->uid;
            name = model.sampleLabel(*sample, model.orderIndexOf(*sample));
            // An index outside the list, such as -1, gives an empty name instead of a read out of
            // bounds.
            const auto nameOf = [](const std::vector<logic::Definition>& list, std::int32_t index) {
                return index >= 0 && static_cast<std::size_t>(index) < list.size()
                           ? list[static_cast<std::size_t>(index)].name
                           : std::string{};
            };
            layerName = nameOf(model.layers, sample->layer);
            articulationName = nameOf(model.articulations, sample->articulation);
            format = formatLine(sample->sampleRate, sample->bits, sample->channels);
            levelDb = levelDbOf(sample->rms);
            gainDb = sample->gainDb;
            tune = sample->tuneSemitones;
            muted = sample->muted;
            soloed = sample->soloed;
            const auto slots = model.channelSlots();
            const auto layer = static_cast<std::size_t>(sample->layer);
            // The sign is tested before the converted index is used, since a negative layer turns
            // into a huge unsigned value. The flag only decides whether mouseUp may open the pair
            // menu.
            onRoomChannel = sample->layer >= 0 && layer < slots.size() && slots[layer] >= 1 && slots[layer] <= 3;
        }
    }
    repaint();
}

juce::String DetailStrip::layerChipText() const
{
    return core::utf8(layerName + " \xE2\x96\xBE");
}

juce::String DetailStrip::articulationChipText() const
{
    return core::utf8(articulationName + " \xE2\x96\xBE");
}

void DetailStrip::paint(juce::Graphics& g)
{
    fillAndStroke(g, getLocalBounds().toFloat(), Theme::cardRadius, themeColour(ThemeColour::backgroundAlt),
                  themeColour(ThemeColour::outline));
    // The count replaces the whole sample view, so this path leaves the stored layout untouched.
    if (!selectionLine.empty()) {
        const juce::Rectangle<int> inner{insetX, insetY, std::max(getWidth() - 2 * insetX, 0),
                                         std::max(getHeight() - 2 * insetY, 0)};
        g.setColour(themeColour(ThemeColour::textStrong));
        g.setFont(makeFont(nameType));
        g.drawText(core::utf8(selectionLine), inner, juce::Justification::centredLeft, true);
        return;
    }
    if (uid != 0)
        paintSample(g);
}

void DetailStrip::paintSample(juce::Graphics& g)
{
    // The chip texts, including their arrows, are made once and used for both measuring and
    // drawing, so each chip's width fits the text drawn in it.
    const auto layerText = layerChipText(), articulationText = articulationChipText();
    hot = layoutDetail(getWidth(), getHeight(), layerText, articulationText);

    const auto play = hot.play.toFloat();
    fillAndStroke(g, play, std::min(17.0f, Theme::cornerRadius), themeColour(ThemeColour::raised),
                  themeColour(ThemeColour::outline));
    // The triangle is as wide as it is high, 34 * 0.42 = 14.28 px, and its box is centred in the
    // button.
    const float side = playSize * 0.42f, left = play.getX() + (playSize - side) / 2.0f,
                top = play.getY() + (playSize - side) / 2.0f;
    juce::Path triangle;
    triangle.addTriangle(left, top, left, top + side, left + side, play.getCentreY());
    g.setColour(themeColour(ThemeColour::text));
    g.fillPath(triangle);

    paintPill(g, hot.soloPill, "SOLO", soloed);
    paintPill(g, hot.mutePill, "MUTE", muted);
    // Drawn faded and never lit, in keeping with mouseUp, where a click on it does nothing.
    paintPill(g, hot.phasePill, core::utf8(phaseText), false, phasePillAlpha);

    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(nameType));
    g.drawText(core::utf8(name), hot.name, juce::Justification::centredLeft, true);

    for (const auto& [chip, text] :
         {std::pair{hot.layerChip, layerText}, std::pair{hot.articulationChip, articulationText}}) {
        fillAndStroke(g, chip.toFloat(), std::min(10.0f, Theme::cornerRadius), themeColour(ThemeColour::well),
                      themeColour(ThemeColour::outline));
        g.setColour(themeColour(ThemeColour::text));
        g.setFont(makeFont(chipType));
        g.drawText(text, chip, juce::Justification::centred, true);
    }
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(formatType));
    g.drawText(core::utf8(format), hot.formatLine, juce::Justification::centredLeft, true);

    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(statisticsType));
    g.drawText(core::utf8(statisticsLine(levelDb, gainDb, tune)), hot.statistics, juce::Justification::centredLeft,
               true);
}

void DetailStrip::mouseMove(const juce::MouseEvent& event)
{
    // The tooltip is set again at each movement, so it disappears as soon as the pointer leaves
    // the play button.
    setTooltip(uid != 0 && hot.play.contains(event.getPosition()) ? core::utf8("Audition — loudness-matched")
                                                                  : juce::String());
}

void DetailStrip::mouseUp(const juce::MouseEvent& event)
{
    if (uid == 0)
        return;
    const auto at = event.getPosition();
    // The pair menu opens from anywhere on the strip, so it is tested before the single controls.
    // On other channels, or without a handler, a right click goes on to the tests below like a
    // left one.
    if (event.mods.isPopupMenu() && onRoomChannel && onPairMenu) {
        onPairMenu(uid, event.getScreenPosition());
        return;
    }
    // The first match wins, which matters in a narrow strip where the controls can overlap. The
    // letter tells onReassign which chip was clicked: 'l' for the layer, 'a' for the articulation.
    if (hot.play.contains(at) && onAudition)
        onAudition(uid);
    else if (hot.layerChip.contains(at) && onReassign)
        onReassign(uid, 'l');
    else if (hot.articulationChip.contains(at) && onReassign)
        onReassign(uid, 'a');
    else if (hot.phasePill.contains(at))
        return;
    else if (hot.mutePill.contains(at) && onSetMute)
        onSetMute(uid, !muted);
    else if (hot.soloPill.contains(at) && onSetSolo)
        onSetSolo(uid, !soloed);
}

} // namespace bt6::ui::qubedit
