/*
 * Draws the ladder along a bar whose width stands for an openness of 0 to 1, and turns mouse
 * gestures into callbacks; the ladder itself changes only through setLadder(). A press starts
 * either a cut drag or a section drag, and neither has an effect until the pointer moves. Painting
 * and hit testing share cutX() and sectionBounds(), where the percentage being dragged stands in
 * for the stored cut. cancelCutDrag() drops either drag but reports only that of a cut.
 */
#include "ui/edit/card/PedalPositionRibbon.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

using juce::NullCheckedInvocation;

// How many pixels to either side of a cut the pointer still takes hold of it.
constexpr float cutReach = 8.0f;
constexpr float barRadius = 11.0f;
constexpr int captionHeight = 14;
// A press on a section must travel this many pixels sideways to become a reorder, so a slightly
// shaky click moves nothing.
constexpr int leastReorderTravel = 4;

juce::Colour hatColour(float alpha)
{
    return accentColour(core::Lane::Hat).withAlpha(alpha);
}

/// The whole name, or its first letter where that is all that fits.
juce::String fittedName(const juce::String& name, float width)
{
    // A text needs its own width plus 4 px, and 12 px at the least, so a very narrow section stays
    // without a name.
    for (const auto& text : {name, name.substring(0, 1) + core::utf8("…")})
        if (width >= std::max(textWidth(text, type::caps) + 4.0f, 12.0f))
            return text;
    return {};
}

void fillTick(juce::Graphics& g, juce::Point<float> centre, float height, juce::Colour colour)
{
    g.setColour(colour);
    g.fillRoundedRectangle(juce::Rectangle(3.0f, height).withCentre(centre), 1.5f);
}

} // namespace

PedalPositionRibbon::PedalPositionRibbon() : TitledComponent("Pedal position ladder")
{
    setTooltip(
        core::utf8("The hi-hat pedal position: each hit plays the rung its measured openness lands in. Drag a cut to "
                   "move it · drag a section to rearrange the ladder · double-click a cut for equal steps · "
                   "right-click to choose which articulations form the ladder"));
}

void PedalPositionRibbon::setLadder(PedalLadder newLadder)
{
    // Rungs are compared by articulation number alone, so a new name does not end a drag. The last
    // test ends one whose cut index the new ladder lacks, which would otherwise be read out of
    // range.
    constexpr auto number = &PedalLadder::Rung::articulation;
    if (!std::ranges::equal(ladder.rungs, newLadder.rungs, {}, number, number) ||
        (cutDrag && cutDrag->cut >= std::ssize(newLadder.cuts)))
        cancelCutDrag();
    ladder = std::move(newLadder);

    juce::StringArray names;
    for (const auto& rung : ladder.rungs)
        names.add(rung.name.toUpperCase());
    setDescription(names.isEmpty() ? "No ladder" : "Ladder order: " + names.joinIntoString(core::utf8(" · ")));
    repaint();
}

void PedalPositionRibbon::setHit(float openness, float flash)
{
    // Nothing is stored on this return, so small steps add up against the last stored values until
    // they pass the threshold.
    if (std::abs(openness - hitOpenness) <= 0.0001f && std::abs(flash - hitFlash) <= 0.001f)
        return;
    hitOpenness = openness;
    hitFlash = std::clamp(flash, 0.0f, 1.0f);
    repaint();
}

void PedalPositionRibbon::cancelCutDrag()
{
    sectionDrag.reset();
    repaint();
    // `cutDrag` is emptied before the callback, so a listener that leads back here causes no
    // second cancel.
    if (std::exchange(cutDrag, std::nullopt))
        NullCheckedInvocation::invoke(onCutDragCancel);
}

juce::Rectangle<float> PedalPositionRibbon::bar() const
{
    return juce::Rectangle(0, 19, getWidth(), 22).toFloat();
}

float PedalPositionRibbon::cutX(int cut) const
{
    // Before the first move `percent` is empty and the cut stays at its stored openness. Dragged
    // to 55 on a 200 px bar, it lies at 110.
    const bool dragged = cutDrag && cutDrag->cut == cut && cutDrag->percent;
    const float openness = dragged ? static_cast<float>(*cutDrag->percent) / 100.0f : ladder.cuts[cut].openness;
    return bar().getWidth() * std::clamp(openness, 0.0f, 1.0f);
}

juce::Rectangle<float> PedalPositionRibbon::sectionBounds(int section) const
{
    const auto whole = bar();
    // The first and last sections reach to the ends of the bar. With cuts at 0.3 and 0.6 on 200
    // px, the sections run 0 to 60, 60 to 120 and 120 to 200.
    return whole.withLeft(section > 0 && section <= cutCount() ? cutX(section - 1) : 0.0f)
        .withRight(section < cutCount() ? cutX(section) : whole.getRight());
}

std::optional<int> PedalPositionRibbon::cutAt(float x) const
{
    std::optional<int> nearest;
    // Starting from the reach makes it the limit. Of two cuts equally near, the later one wins.
    float nearestDistance = cutReach;
    for (int cut = 0; cut < cutCount(); ++cut)
        if (const float distance = std::abs(cutX(cut) - x); distance <= nearestDistance) {
            nearest = cut;
            nearestDistance = distance;
        }
    return nearest;
}

int PedalPositionRibbon::sectionAt(float x) const
{
    int section = 0;
    // Relies on the cuts rising. A point exactly on a cut belongs to the section to its right.
    while (section < cutCount() && cutX(section) <= x)
        ++section;
    return section;
}

void PedalPositionRibbon::setHoverCut(std::optional<int> cut)
{
    setMouseCursor(cut ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (std::exchange(hoverCut, cut) != cut)
        repaint();
}

void PedalPositionRibbon::mouseMove(const juce::MouseEvent& event)
{
    setHoverCut(cutAt(event.position.x));
}

void PedalPositionRibbon::mouseExit(const juce::MouseEvent&)
{
    setHoverCut(std::nullopt);
}

void PedalPositionRibbon::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A drag still pending from an earlier press is reported as cancelled before a new one begins,
    // which keeps the begin and end callbacks paired.
    cancelCutDrag();
    if (event.mods.isPopupMenu())
        return showRungMenu();

    const float x = event.position.x;
    if (const auto cut = cutAt(x)) {
        // The offset keeps the cut from jumping to the pointer: with the cut at 100 and the press
        // at 103, a move to 123 puts it at 120.
        cutDrag = CutDrag{*cut, x - cutX(*cut), std::nullopt};
        NullCheckedInvocation::invoke(onCutDragBegin, *cut);
    } else if (rungCount() > 1 && event.y >= 12) {
        // Reached only when no cut is near, so cuts win over the sections they divide. A single
        // rung has nowhere to go.
        sectionDrag = SectionDrag{sectionAt(x), std::nullopt, x};
    }
}

void PedalPositionRibbon::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;

    const float x = event.position.x;
    const int travel = std::abs(event.getDistanceFromDragStartX());
    // The travel counts only for the first move; after that the drag follows the pointer even back
    // to where it began.
    if (cutDrag && (cutDrag->percent || travel > 0)) {
        dragCutTo(x - cutDrag->grabOffset);
    } else if (sectionDrag && (isReordering() || travel >= leastReorderTravel)) {
        const int section = sectionAt(x);
        // Gap n lies before section n, and the gap after the last section equals the rung count.
        // The right half of section 1 thus gives gap 2, the left half gap 1.
        sectionDrag->dropIndex = x >= sectionBounds(section).getCentreX() ? section + 1 : section;
        sectionDrag->x = x;
        repaint();
    }
}

void PedalPositionRibbon::dragCutTo(float x)
{
    const int cut = cutDrag->cut;
    // Staying within 1 to 99 keeps a cut off the ends of the bar, and the least width of 1 avoids
    // a division by zero. On 200 px, an x of 90 gives 45; `clampCut` then has the last word.
    const int wanted = std::clamp(juce::roundToInt(100.0f * x / std::max(bar().getWidth(), 1.0f)), 1, 99);
    const int percent = clampCut ? clampCut(cut, wanted) : wanted;
    // Moves within the same percentage are not reported. The first one is, as an empty `percent`
    // differs from any number.
    if (std::exchange(cutDrag->percent, percent) != percent) {
        repaint();
        // Stays last: the listener may call cancelCutDrag(), which empties `cutDrag`.
        NullCheckedInvocation::invoke(onCutDrag, cut, percent);
    }
}

void PedalPositionRibbon::mouseUp(const juce::MouseEvent&)
{
    repaint();
    if (const auto drag = std::exchange(sectionDrag, std::nullopt); drag && drag->wouldMove()) {
        const int gap = *drag->dropIndex;
        // The gap was counted with the section still in place, so gaps to its right shift down by
        // one when it is taken out. Section 0 dropped in gap 2 goes to index 1; section 2 dropped
        // in gap 0 goes to index 0.
        NullCheckedInvocation::invoke(onMoveRung, drag->section, drag->section < gap ? gap - 1 : gap);
    }
    if (std::exchange(cutDrag, std::nullopt))
        NullCheckedInvocation::invoke(onCutDragEnd);
}

void PedalPositionRibbon::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!isEnabled() || event.mods.isPopupMenu())
        return;
    // Looked up before the cancel, whose listener may move the cuts. The cancel is needed because
    // the second press has already begun a drag in mouseDown().
    const auto cut = cutAt(event.position.x);
    cancelCutDrag();
    if (cut)
        NullCheckedInvocation::invoke(onCutReset, *cut);
}

void PedalPositionRibbon::showRungMenu()
{
    // A dismissed menu returns 0, and the offset keeps the items well clear of it: articulation 3
    // has id 103.
    constexpr int idOffset = 100;
    if (ladder.choices.empty() || !onToggleRung)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader("LADDER RUNGS");
    for (const auto& choice : ladder.choices)
        menu.addItem(idOffset + choice.articulation, choice.name, true,
                     std::ranges::count(ladder.rungs, choice.articulation, &PedalLadder::Rung::articulation) > 0);
    // The answer comes later, when the ribbon may have been deleted; the pointer is null by then.
    menu.showMenuAsync(menuOptionsFor(*this), [ribbon = SafePointer(this)](int id) {
        if (ribbon != nullptr && id > idOffset)
            NullCheckedInvocation::invoke(ribbon->onToggleRung, id - idOffset);
    });
}

void PedalPositionRibbon::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    paintCaptions(g);
    paintBar(g);
    paintRungNames(g);
    if (!isReordering())
        paintCuts(g);
    g.setColour(themeColour(ThemeColour::outline));
    strokeInside(g, bar(), barRadius);
    // Painted last so that the lifted name lies over the outline.
    if (isReordering())
        paintReorder(g);
}

void PedalPositionRibbon::paintCaptions(juce::Graphics& g) const
{
    const auto row = getLocalBounds().withHeight(captionHeight);
    paintText(g, "PEDAL POSITION", type::caps, ThemeColour::textMuted, row);
    if (cutDrag && cutDrag->percent)
        paintText(g, juce::String(*cutDrag->percent) + " %", type::bodyStrong, ThemeColour::textStrong, row,
                  juce::Justification::centredRight);
    else if (ladder.rungs.empty())
        paintText(g, "NO LADDER", type::caps, ThemeColour::textMuted, row, juce::Justification::centredRight);
}

void PedalPositionRibbon::paintBar(juce::Graphics& g) const
{
    const auto whole = bar();
    juce::Path shape;
    shape.addRoundedRectangle(whole, barRadius);
    const auto tinted = [](float alphaByte) {
        return themeColour(ThemeColour::well).overlaidWith(hatColour(alphaByte / 255.0f));
    };
    g.setGradientFill(juce::ColourGradient::horizontal(tinted(31.0f), tinted(140.0f), whole));
    g.fillPath(shape);

    // The clip keeps the square-cornered hit fill inside the rounded bar, and ends with this
    // scope.
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(shape);
    const auto highlight = [&](int section, float alpha) {
        g.setColour(hatColour(alpha));
        g.fillRoundedRectangle(sectionBounds(section).reduced(1.0f), Theme::smallRadius);
    };
    if (hitOpenness >= 0.0f) {
        const float x = whole.getWidth() * std::min(hitOpenness, 1.0f);
        g.setColour(hatColour(0.2f + 0.25f * hitFlash));
        g.fillRect(whole.withWidth(x));
        g.setColour(hatColour(0.55f + 0.45f * hitFlash));
        // The marker is 2 px wide, centred on the hit and held off both ends: on 200 px its left
        // edge stays within 1.5 and 196.5.
        g.fillRect(whole.withX(std::max(1.5f, std::min(x - 1.0f, whole.getWidth() - 3.5f))).withWidth(2.0f));
        if (hitFlash > 0.01f && rungCount() > 0)
            highlight(sectionAt(x), 0.28f * hitFlash);
    }
    if (isReordering())
        highlight(sectionDrag->section, 0.3f);
}

void PedalPositionRibbon::paintRungNames(juce::Graphics& g) const
{
    g.setFont(makeFont(type::caps));
    for (int rung = 0; rung < rungCount(); ++rung) {
        const auto section = sectionBounds(rung);
        const bool lifted = isReordering() && sectionDrag->section == rung;
        g.setColour(themeColour(ThemeColour::textStrong).withAlpha(lifted ? 0.35f : 0.92f));
        g.drawText(fittedName(ladder.rungs[rung].name.toUpperCase(), section.getWidth()), section.reduced(2.0f, 0.0f),
                   juce::Justification::centred, true);
    }
}

void PedalPositionRibbon::paintCuts(juce::Graphics& g) const
{
    // The held cut stays lit even when the pointer has run past the limit of its travel.
    const auto litCut = cutDrag ? cutDrag->cut : hoverCut;
    for (int cut = 0; cut < cutCount(); ++cut)
        fillTick(g, {cutX(cut), bar().getCentreY()}, 26.0f,
                 cut == litCut ? themeColour(ThemeColour::accent)
                               : themeColour(ThemeColour::thumb, ladder.cuts[cut].isSet ? 255 : 166));
}

void PedalPositionRibbon::paintReorder(juce::Graphics& g) const
{
    const auto whole = bar();
    const int gap = *sectionDrag->dropIndex;
    // With two cuts, gaps 1 and 2 lie on cuts 0 and 1, while gaps 0 and 3 lie 2 px inside the
    // ends. A drop that would change nothing gets a fainter tick.
    const float gapX = gap == 0 ? 2.0f : gap > cutCount() ? whole.getRight() - 2.0f : cutX(gap - 1);
    fillTick(g, {gapX, whole.getCentreY()}, 28.0f,
             themeColour(ThemeColour::accent, sectionDrag->wouldMove() ? 255 : 89));

    const auto name = ladder.rungs[sectionDrag->section].name.toUpperCase();
    const auto pill = whole.withWidth(textWidth(name, type::caps) + 24.0f)
                          .withCentre({sectionDrag->x, whole.getCentreY()})
                          .constrainedWithin(whole);
    fillAndStroke(g, pill, barRadius, themeColour(ThemeColour::backgroundAlt, 235), themeColour(ThemeColour::accent));
    paintText(g, name, type::caps, ThemeColour::textStrong, pill.toNearestInt(), juce::Justification::centred);
}

} // namespace bt6::ui::edit
