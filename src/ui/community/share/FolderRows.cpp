/*
 * Draws two lists straight from one shared folder model, with no child component per row: a row's
 * place is its number times a fixed row height. In the file list, painting and clicks both take
 * their columns from columnsFor and their conditions from playable and hasDrumPill, so what is
 * drawn is also what can be hit. A drum choice is written back to the model and announced through
 * onChange. The progress list changes nothing and follows the model's order rather than the order
 * of its members.
 */
#include "ui/community/share/FolderRows.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cstdio>

namespace bt6::ui::community {
namespace {

using logic::MemberState;
using logic::SkipReason;

constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec stateType = type::noteStrong;

// The drum menu reads entries 0 to 5 by index, so this table has to keep at least six.
constexpr const auto& drumChoices = shareDrumRows;

// A file that is skipped for a reason other than being unreadable can still be listened to,
// although it gets no drum pill.
bool playable(const logic::FolderMember& m) noexcept
{
    return m.listed && m.skip != SkipReason::unreadable;
}

// A drum matters only for a file that is going to be shared, so a skip of whatever kind takes the
// pill away.
bool hasDrumPill(const logic::FolderMember& m) noexcept
{
    return m.listed && m.skip == SkipReason::none;
}

} // namespace

// States without a case of their own, such as waiting and stopped, fall to the muted colour.
ThemeColour memberStateColour(MemberState state) noexcept
{
    switch (state) {
    case MemberState::converting:
    case MemberState::sending: return ThemeColour::accent;
    case MemberState::live:
    case MemberState::sent: return ThemeColour::positive;
    case MemberState::notShared: return ThemeColour::warning;
    default: return ThemeColour::textMuted;
    }
}

// The view keeps the reference and the pointer, so the model and the hooks have to outlive it. The
// hooks may be null, in which case the play button does nothing.
FolderRowsView::FolderRowsView(logic::FolderShareModel& shared, const FolderShareHooks* given)
    : model(shared), hooks(given)
{}

FolderRowsView::~FolderRowsView() = default;

// Hands out the width inside margins of 16 in order of need: play, status, length, drum, and what
// is left goes to the file name. At width 700 there are 668 to share: 44, 250, 70 and 120 leave
// 184 for the name. At width 300 the status takes the last 224, and name, drum and length get zero
// width instead of a negative one.
FolderRowsView::Columns FolderRowsView::columnsFor(int width, int top)
{
    const int inner = std::max(0, width - 32);
    const int play = std::min(inner, 44);
    int rest = inner - play;
    const int willBe = std::min(rest, 250);
    rest -= willBe;
    const int length = std::min(rest, 70);
    rest -= length;
    const int drum = std::min(rest, 120);
    rest -= drum;
    const int x = 16 + play;
    Columns c;
    c.play = {16, top, play, folderRowHeight};
    c.file = {x, top, rest, folderRowHeight};
    c.drum = {x + rest, top, drum, folderRowHeight};
    c.length = {c.drum.getRight(), top, length, folderRowHeight};
    c.willBe = {c.length.getRight(), top, willBe, folderRowHeight};
    return c;
}

void FolderRowsView::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const int w = getWidth();
    const auto count = static_cast<int>(model.members.size());
    // For a clip from y 100 to 200 this gives first 2 and last 5, so rows 2, 3 and 4 are painted.
    // The + 1 takes in the row that the clip's lower edge cuts.
    const int first = std::max(0, clip.getY() / folderRowHeight);
    const int last = std::min(count, clip.getBottom() / folderRowHeight + 1);
    for (int i = first; i < last; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const auto& m = model.members[index];
        const int top = i * folderRowHeight;
        const auto c = columnsFor(w, top);
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(0, top + 43, w, 1);
        const float alpha = m.skip != SkipReason::none ? 0.6f : 1.0f;
        if (playable(m))
            drawPlayButton(g,
                           juce::Rectangle<float>(16.0f + static_cast<float>((c.play.getWidth() - 28) / 2),
                                                  static_cast<float>(top + 8), 28.0f, 28.0f),
                           false, false);
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOpacity(alpha);
            paintText(g, core::utf8(m.name), type::body, ThemeColour::textStrong,
                      {c.file.getX(), top + 4, c.file.getWidth(), 18}, juce::Justification::bottomLeft,
                      Overflow::Ellipsis);
            paintText(g, core::utf8(m.rel), type::bodySmall, ThemeColour::textMuted,
                      {c.file.getX(), top + 23, c.file.getWidth(), 21}, juce::Justification::topLeft,
                      Overflow::Ellipsis);
            char length[32] = "\xE2\x80\x94";
            // The placeholder stays until the file has been read, and for good when it can't be
            // played, since its seconds would mean nothing.
            if (m.read && playable(m))
                std::snprintf(length, sizeof length, "%.1f s", m.seconds);
            paintText(g, core::utf8(length), type::bodySmall, ThemeColour::textMuted, c.length);
        }
        if (hasDrumPill(m)) {
            const juce::Rectangle<float> pill(static_cast<float>(c.drum.getX() + (c.drum.getWidth() - 108) / 2),
                                              static_cast<float>(top + 9), 108.0f, 26.0f);
            drawPill(g, pill, {}, capsType, themeColour(ThemeColour::text), themeColour(ThemeColour::outline),
                     themeColour(ThemeColour::raised));
            const auto key = model.effectiveDrum(index);
            fillDot(g, {pill.getX() + 12.0f, pill.getY() + 13.0f}, drumKindColour(key));
            paintText(g, core::utf8(logic::drumLabel(key)), capsType, ThemeColour::text,
                      juce::Rectangle<float>(pill.getX() + 22, pill.getY(), 68, 26).toNearestInt());
            g.setColour(themeColour(ThemeColour::textMuted));
            g.strokePath(polyline({{pill.getX() + 92.5f, pill.getY() + 11.5f},
                                   {pill.getX() + 96.0f, pill.getY() + 15.0f},
                                   {pill.getX() + 99.5f, pill.getY() + 11.5f}}),
                         juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        // A skip outweighs the rest. Of the other files, those already read show as ready and
        // those still to be read stay muted.
        const auto willColour = m.skip != SkipReason::none ? ThemeColour::warning
                                : m.read                   ? ThemeColour::positive
                                                           : ThemeColour::textMuted;
        paintText(g, core::utf8(model.rowStatus(index)), type::bodySmall, willColour, c.willBe,
                  juce::Justification::centredRight, Overflow::Ellipsis);
    }
}

void FolderRowsView::mouseDown(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    // Integer division rounds towards zero, so without this test a y of -10 would count as row 0.
    if (at.y < 0)
        return;
    const auto row = static_cast<std::size_t>(at.y / folderRowHeight);
    if (row >= model.members.size())
        return;
    const auto& m = model.members[row];
    const auto c = columnsFor(getWidth(), static_cast<int>(row) * folderRowHeight);
    // The row already follows from y, so x alone decides here. The whole width of the column
    // answers, not just the round button.
    if (at.x >= 16 && at.x < 16 + c.play.getWidth() && playable(m)) {
        if (hooks != nullptr && hooks->previewFile)
            hooks->previewFile(m.path);
        return;
    }
    if (c.drum.contains(at) && hasDrumPill(m))
        showDrumMenu(row, localAreaToGlobal(c.drum));
}

// Results 1 to 6 set the drum of this row and 11 to 16 that of every listed file: 3 and 13 both
// mean entry 2. A dismissed menu answers 0. The menu is asynchronous, so the view may be gone by
// the time the answer comes, which is why the callback holds a SafePointer and not this.
void FolderRowsView::showDrumMenu(std::size_t row, juce::Rectangle<int> screenArea)
{
    juce::PopupMenu menu, every;
    const auto current = model.effectiveDrum(row);
    for (int i = 0; i < 6; ++i) {
        menu.addItem(i + 1, drumChoices[i].text, true, current == drumChoices[i].key);
        every.addItem(i + 11, drumChoices[i].text, true, false);
    }
    menu.addSeparator();
    menu.addSubMenu("Every file", every);
    juce::Component::SafePointer<FolderRowsView> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(screenArea),
                       [safe, row](int result) {
                           if (safe == nullptr || result == 0)
                               return;
                           auto& model = safe->model;
                           const int pick = result >= 11 ? result - 11 : result - 1;
                           // Results 7 to 10 belong to no item and would give 6 to 9, past the
                           // entries on offer.
                           if (pick < 0 || pick > 5)
                               return;
                           const std::string key = drumChoices[pick].key;
                           if (logic::drumKindFromKey(key) == 0)
                               return;
                           if (result >= 11) {
                               // Skipped files get the choice too, as long as they are listed.
                               for (auto& m : model.members)
                                   if (m.listed)
                                       m.drum = key;
                           } else if (row < model.members.size()) {
                               // The folder may have been listed again while the menu was open, so
                               // the row is checked against the present size.
                               model.members[row].drum = key;
                           }
                           if (safe->onChange)
                               safe->onChange();
                       });
}

FolderProgressView::FolderProgressView(logic::FolderShareModel& shared) : model(shared) {}

FolderProgressView::~FolderProgressView() = default;

void FolderProgressView::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const int w = getWidth();
    const auto count = static_cast<int>(model.order.size());
    const int first = std::max(0, clip.getY() / memberRowHeight);
    const int last = std::min(count, clip.getBottom() / memberRowHeight + 1);
    for (int i = first; i < last; ++i) {
        const auto index = model.order[static_cast<std::size_t>(i)];
        // An entry that points past the members leaves its row blank, and the rows below keep
        // their places.
        if (index >= model.members.size())
            continue;
        const auto& m = model.members[index];
        const int top = i * memberRowHeight;
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(0, top + 45, w, 1);
        const auto colour = memberStateColour(m.state);
        g.setColour(themeColour(m.state == MemberState::waiting ? ThemeColour::outline : colour));
        g.fillEllipse(24.0f, static_cast<float>(top + 19), 8.0f, 8.0f);
        const int u = std::max(0, w - 48);
        const int nameX = 24 + std::min(u, 22);
        // The state text gets up to 360 and the name the remainder. At width 700 the name starts
        // at 46 and the state at 316, which leaves 270 for the name.
        const int stateWidth = std::max(0, std::min(u - 22, 360));
        int nameWidth = std::max(0, w - 24 - stateWidth - nameX);
        // While a member is being sent, the bar takes up to 176 off the end of the name. In the
        // example above the name shrinks to 94, and the bar runs from 148 to 308.
        if (m.state == MemberState::sending) {
            const int region = std::min(nameWidth, 176);
            nameWidth -= region;
            const float bx = static_cast<float>(nameX + nameWidth + (region - 160) / 2);
            const float radius = std::min(3.0f, Theme::pillRadius);
            g.setColour(themeColour(ThemeColour::divider));
            g.fillRoundedRectangle(bx, static_cast<float>(top + 20), 160.0f, 6.0f, radius);
            g.setColour(themeColour(ThemeColour::accent));
            // 50 percent fills 80 of the 160. The minimum of 6 equals the bar's height, so a share
            // that has just begun still shows a mark.
            g.fillRoundedRectangle(bx, static_cast<float>(top + 20),
                                   std::max(6.0f, static_cast<float>(m.percent * 160 / 100)), 6.0f, radius);
        }
        paintText(g, core::utf8(m.name), type::body, ThemeColour::textStrong, {nameX, top, nameWidth, memberRowHeight},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        paintText(g, core::utf8(model.memberStatus(index)), stateType, colour,
                  {w - 24 - stateWidth, top, stateWidth, memberRowHeight}, juce::Justification::centredRight,
                  Overflow::Ellipsis);
    }
}

} // namespace bt6::ui::community
