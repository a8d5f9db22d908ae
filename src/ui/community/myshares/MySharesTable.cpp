#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/myshares/MySharesPage.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>
#include <cstdio>

// The rows of the my-shares table, its empty and failed states, its clicks and the row menu.
namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::MySharesModel;
using logic::MyTab;
using logic::RowStatus;

constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec nameType = type::bodyStrong;
constexpr TypeSpec plain13 = type::bodySmall;
constexpr TypeSpec plain14 = type::body;
constexpr TypeSpec plain10 = type::small;
constexpr TypeSpec accountPillType = type::buttonSmall;
const char* const dash = "\xe2\x80\x94";

enum MenuItem { viewItem = 1, unshareItem = 2, deleteItem = 3 };

using core::utf8;

void drawLeft(juce::Graphics& g, const juce::String& text, const TypeSpec& spec, juce::Colour colour,
              juce::Rectangle<int> box, bool ellipsis)
{
    g.setColour(colour);
    g.setFont(makeFont(spec));
    g.drawText(text, box, juce::Justification::centredLeft, ellipsis);
}

void paintNameCell(juce::Graphics& g, juce::Rectangle<int> box, const std::vector<std::uint8_t>& peaks,
                   const std::string& drum, const std::string& name, const juce::String& subtitle)
{
    const juce::Rectangle<int> tile(box.getX(), box.getY() + box.getHeight() / 2 - 16, 44, 32);
    fillAndStrokeThemed(g, tile.toFloat(), std::min(16.0f, Theme::smallRadius), ThemeColour::plot,
                        ThemeColour::divider);
    drawPreviewWave(
        g,
        juce::Rectangle<float>(static_cast<float>(box.getX() + 1), static_cast<float>(tile.getY() + 2), 42.0f, 28.0f),
        peaks, drumKindColour(drum), 0.35f);
    const int textWidth = std::max(box.getWidth() - 64, 0);
    drawLeft(g, utf8(name), nameType, themeColour(ThemeColour::textStrong),
             {box.getX() + 56, box.getY() + 8, textWidth, 20}, true);
    drawLeft(g, subtitle, plain10, themeColour(ThemeColour::textMuted),
             {box.getX() + 56, box.getY() + 29, textWidth, 16}, true);
}

void paintStatusPill(juce::Graphics& g, juce::Rectangle<int> box, RowStatus pill)
{
    struct Look {
        const char* text;
        ThemeColour colour;
        bool tinted;
    };
    const Look look = pill == RowStatus::live         ? Look{"LIVE", ThemeColour::positive, true}
                      : pill == RowStatus::processing ? Look{"PROCESSING", ThemeColour::warning, true}
                      : pill == RowStatus::notShared  ? Look{"NOT SHARED", ThemeColour::danger, true}
                      : pill == RowStatus::takenDown  ? Look{"TAKEN DOWN", ThemeColour::danger, true}
                                                      : Look{"UNSHARED", ThemeColour::textMuted, false};
    const auto colour = themeColour(look.colour);
    const juce::Rectangle<float> bounds(static_cast<float>(box.getX()),
                                        static_cast<float>(box.getY() + box.getHeight() / 2 - 12),
                                        textWidth(look.text, capsType) + 22.0f, 24.0f);
    if (look.tinted)
        drawPill(g, bounds, look.text, capsType, colour, colour.withAlpha(static_cast<std::uint8_t>(128)),
                 colour.withAlpha(static_cast<std::uint8_t>(15)));
    else
        drawPill(g, bounds, look.text, capsType, colour, themeColour(ThemeColour::outline), std::nullopt);
}

void paintGetsCell(juce::Graphics& g, juce::Rectangle<int> box, const std::vector<std::uint32_t>& gets, bool red,
                   bool data)
{
    std::uint64_t total = 0;
    for (auto day : gets)
        total += day;
    if (data) {
        const auto points = logic::sparklinePoints(gets, 90.0f, 22.0f, 1.5f);
        if (points.size() >= 2) {
            const float dx = static_cast<float>(box.getX()),
                        dy = static_cast<float>(box.getY() + box.getHeight() / 2 - 11);
            juce::Path line;
            line.startNewSubPath(points[0].first + dx, points[0].second + dy);
            for (std::size_t i = 1; i < points.size(); ++i)
                line.lineTo(points[i].first + dx, points[i].second + dy);
            g.setColour(themeColour(red ? ThemeColour::danger : ThemeColour::outlineHover));
            g.strokePath(line, roundStroke(1.6f));
        }
    }
    drawLeft(g, data ? utf8(logic::formatCount(total)) : utf8(dash), plain13,
             themeColour(data ? ThemeColour::textStrong : ThemeColour::textMuted),
             {box.getX() + 100, box.getY(), std::max(box.getWidth() - 100, 0), box.getHeight()}, false);
}

void paintRatingCell(juce::Graphics& g, juce::Rectangle<int> box, double average, std::uint64_t count, bool data)
{
    if (!data || count == 0) {
        drawLeft(g, utf8(dash), plain13, themeColour(ThemeColour::textMuted), box, false);
        return;
    }
    drawRatingStar(g, {static_cast<float>(box.getX() + 6), static_cast<float>(box.getY() + box.getHeight() / 2)}, 6.0f,
                   1.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(average * 10.0) / 10.0);
    drawLeft(g, text, plain13, themeColour(ThemeColour::text),
             {box.getX() + 16, box.getY(), std::max(box.getWidth() - 16, 0), box.getHeight()}, false);
}

void paintTextCell(juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text, ThemeColour colour)
{
    drawLeft(g, text, plain13, themeColour(colour), box, true);
}

void paintRowMenuButton(juce::Graphics& g, juce::Rectangle<int> box, bool strong)
{
    const float factor = strong ? 1.0f : 0.35f;
    const auto faded = [factor](ThemeColour c) {
        const auto colour = themeColour(c);
        return colour.withAlpha(static_cast<std::uint8_t>(std::min(255.0f, std::round(colour.getAlpha() * factor))));
    };
    const auto b = box.toFloat();
    g.setColour(faded(ThemeColour::outline));
    g.drawEllipse(b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f),
                  std::max(b.getHeight() - 1.0f, 0.0f), 1.0f);
    g.setColour(faded(ThemeColour::textMuted));
    for (int k = -1; k <= 1; ++k)
        g.fillEllipse(b.getCentreX() + 5.0f * k - 1.3f, b.getCentreY() - 1.3f, 2.6f, 2.6f);
}

juce::String drumSubtitle(const cs::QubSummary& row)
{
    return utf8(logic::drumAndArticulations(row));
}

juce::String countOf(std::uint64_t count)
{
    return utf8(logic::formatCount(count));
}

} // namespace

MySharesPage::Table::Table(MySharesPage& owner) : page(owner)
{
    setNameAndTitle(*this, "My Shares table");
}

std::unique_ptr<juce::AccessibilityHandler> MySharesPage::Table::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::table);
}

void MySharesPage::Table::paint(juce::Graphics& g)
{
    page.paintTable(g, g.getClipBounds());
}

void MySharesPage::Table::mouseDown(const juce::MouseEvent& event)
{
    page.tableClick(event.x, event.y);
}

void MySharesPage::Table::mouseMove(const juce::MouseEvent& event)
{
    int row = event.y < 0 ? -1 : event.y / rowHeight;
    if (row >= page.rowCount())
        row = -1;
    if (row != hoverRow) {
        hoverRow = row;
        repaint();
    }
}

void MySharesPage::Table::mouseExit(const juce::MouseEvent&)
{
    if (hoverRow != -1) {
        hoverRow = -1;
        repaint();
    }
}

void MySharesPage::paintTable(juce::Graphics& g, juce::Rectangle<int> clip)
{
    const int width = table.getWidth();
    if (!listShowsRows()) {
        paintTableState(g, {0, 0, width, table.getHeight()});
        return;
    }
    stateButtonBox = {};
    const int count = rowCount();
    const auto entries = shares.displayRows();
    for (int i = 0; i < count; ++i) {
        const int y = rowHeight * i;
        if (y + rowHeight <= clip.getY())
            continue;
        if (y >= clip.getBottom())
            break;
        if (i == table.hoverRow) {
            g.setColour(themeColour(ThemeColour::outlineHover, 0x1A));
            g.fillRect(0, y, width, rowHeight);
        }
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(0, y + rowHeight - 1, width, 1);
        const juce::Rectangle<int> row(0, y, width, rowHeight);
        if (shares.tab == MyTab::shared)
            paintSharedRow(g, row, entries[static_cast<std::size_t>(i)]);
        else if (const auto* account = accountRow(i))
            paintAccountRow(g, i, row, *account);
    }
    const bool answered = shares.tab == MyTab::shared ? shares.mineLoaded
                          : shares.tab == MyTab::got  ? shares.got.loaded
                                                      : shares.liked.loaded;
    const auto stale = shares.tab == MyTab::shared ? shares.mineLastResult
                       : shares.tab == MyTab::got  ? shares.got.lastResult
                                                   : shares.liked.lastResult;
    using logic::ListState;
    if (answered && (stale == ListState::offline || stale == ListState::unavailable || stale == ListState::failed)) {
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(plain13));
        g.drawText(juce::String::fromUTF8(stale == ListState::offline
                                              ? "You’re offline. This may not be the latest."
                                              : "This may not be the latest: My Shares didn’t answer."),
                   0, count * rowHeight + 4, width, 20, juce::Justification::centred, true);
    }
}

void MySharesPage::paintTableState(juce::Graphics& g, juce::Rectangle<int> box)
{
    using logic::ListState;
    const bool emptyAnswer = shares.showEmpty(shares.tab);
    juce::String message, label;
    if (emptyAnswer) {
        message = juce::String::fromUTF8(shares.tab == MyTab::shared ? "You haven’t shared a QUB yet."
                                         : shares.tab == MyTab::got  ? "QUBs you get from the Community show here."
                                                                     : "QUBs you like show here.");
    } else {
        const auto state = shares.tab == MyTab::shared ? (shares.mineLoaded ? ListState::ok : shares.mineState)
                           : shares.tab == MyTab::got  ? (shares.got.loaded ? ListState::ok : shares.got.state)
                                                       : (shares.liked.loaded ? ListState::ok : shares.liked.state);
        switch (state) {
        case ListState::notAsked: message = juce::String::fromUTF8("Loading…"); break;
        case ListState::ok: break;
        case ListState::offline:
            message = juce::String::fromUTF8("You’re offline. QUBs you already got still work.");
            label = "TRY AGAIN";
            break;
        case ListState::unavailable:
            message = juce::String::fromUTF8("The Community isn’t available right now.");
            label = "TRY AGAIN";
            break;
        case ListState::signIn:
            message = "Sign in to the Brontal store to see your shares.";
            label = "SIGN IN";
            break;
        case ListState::failed:
            message = juce::String::fromUTF8("My Shares didn’t load.");
            label = "TRY AGAIN";
            break;
        }
    }
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(plain14));
    g.drawText(message, box.getX(), box.getY() + (box.getHeight() - 24) / 2 - 16, box.getWidth(), 24,
               juce::Justification::centred, true);
    stateButtonBox = {};
    stateButtonText = label;
    if (label.isEmpty())
        return;
    stateButtonBox = {box.getX() + box.getWidth() / 2 - 60, box.getY() + box.getHeight() / 2 + 24 - 15, 120, 30};
    drawPill(g, stateButtonBox.toFloat(), label, capsType, themeColour(ThemeColour::text),
             themeColour(ThemeColour::outline), std::nullopt);
}

void MySharesPage::paintSharedRow(juce::Graphics& g, juce::Rectangle<int> row, const MySharesModel::Row& entry)
{
    const auto c = columnLayout(row);
    bool strong = false;
    if (entry.kind == 1) {
        const auto& collection = shares.mine.collections[entry.index];
        const auto pill = shares.collectionStatusKind(collection);
        const bool data = collection.live_count > 0 || pill == RowStatus::live;
        const bool expanded = shares.expandedCollections.count(collection.id) != 0;
        g.setColour(themeColour(ThemeColour::text));
        g.fillPath(
            glyphPath(expanded ? GlyphKind::triangleDown : GlyphKind::chevronRight,
                      juce::Rectangle<float>(static_cast<float>(c[0].getX() - 4),
                                             static_cast<float>(row.getY() + row.getHeight() / 2 - 9), 18.0f, 18.0f),
                      22.0f));
        paintNameCell(g, {c[0].getX() + 20, c[0].getY(), std::max(c[0].getWidth() - 20, 0), c[0].getHeight()},
                      collection.wave, collection.drum, collection.name, utf8(shares.collectionSizeText(collection)));
        paintStatusPill(g, c[1], pill);
        paintTextCell(g, c[2], utf8(dash), ThemeColour::textMuted);
        paintGetsCell(g, c[3], shares.collectionGets30d(collection), pill == RowStatus::takenDown, data);
        std::uint64_t ratings = 0;
        double sum = 0.0;
        for (std::size_t m : shares.membersOf(collection)) {
            ratings += shares.mine.rows[m].rating.count;
            sum += shares.mine.rows[m].rating.count * shares.mine.rows[m].rating.avg;
        }
        paintRatingCell(g, c[4], ratings == 0 ? 0.0 : sum / static_cast<double>(ratings), ratings, data);
        paintTextCell(g, c[5], data ? countOf(collection.stats.likes) : utf8(dash), ThemeColour::text);
        paintTextCell(g, c[6],
                      utf8(logic::formatTimeAgo(std::max(collection.created, collection.updated), shares.nowSeconds)),
                      ThemeColour::textMuted);
        const auto open = shares.rowIsOpen(collection);
        strong = open.canView || open.canUnshare || shares.collectionCanDelete(collection);
    } else if (const auto* share = rowOfEntry(entry)) {
        const auto pill = shares.rowStatusKind(*share);
        const bool data = share->version > 0;
        auto name = c[0];
        if (entry.kind == 2)
            name = {name.getX() + 26, name.getY(), std::max(name.getWidth() - 26, 0), name.getHeight()};
        paintNameCell(g, name, share->wave, share->drum, share->name, drumSubtitle(*share));
        paintStatusPill(g, c[1], pill);
        paintTextCell(g, c[2], utf8(logic::versionText(*share)), ThemeColour::text);
        paintGetsCell(g, c[3], share->gets_30d, pill == RowStatus::takenDown, data);
        paintRatingCell(g, c[4], share->rating.avg, share->rating.count, data);
        paintTextCell(g, c[5], data ? countOf(share->likes) : utf8(dash), ThemeColour::text);
        paintTextCell(g, c[6], utf8(logic::formatTimeAgo(std::max(share->created, share->updated), shares.nowSeconds)),
                      ThemeColour::textMuted);
        const auto action = actionButtonBounds(row);
        if (!action.isEmpty()) {
            const auto kind = shares.rowAction(*share);
            const auto label = utf8(logic::shareActionLabel(static_cast<std::uint8_t>(kind)));
            if (kind == logic::RowAction::fixIt)
                drawPill(g, action.toFloat(), label, capsType, themeColour(ThemeColour::textOnAccent),
                         themeColour(ThemeColour::accent), themeColour(ThemeColour::accent));
            else
                drawPill(g, action.toFloat(), label, capsType, themeColour(ThemeColour::text),
                         themeColour(ThemeColour::outline), std::nullopt);
        }
        const auto allowed = shares.rowCanUnshare(*share);
        strong = allowed.canView || allowed.canUnshare || shares.rowCanDelete(*share);
    }
    const auto& last = c.back();
    paintRowMenuButton(g, {last.getRight() - 28, row.getY() + row.getHeight() / 2 - 14, 28, 28}, strong);
}

void MySharesPage::paintAccountRow(juce::Graphics& g, int index, juce::Rectangle<int> row,
                                   const cs::AccountListRow& account)
{
    const auto c = columnLayout(row);
    paintNameCell(g, c[0], account.wave, account.drum, account.name, drumSubtitle(account));
    paintTextCell(g, c[1], utf8(account.handle), ThemeColour::text);
    paintTextCell(g, c[2], utf8(logic::versionText(account)), ThemeColour::text);
    paintRatingCell(g, c[3], account.rating.avg, account.rating.count, true);
    paintTextCell(g, c[4], countOf(account.likes), ThemeColour::text);
    paintTextCell(g, c[5], utf8(logic::formatTimeAgo(account.at, shares.nowSeconds)), ThemeColour::textMuted);
    const auto action = shares.listItemAction(account);
    drawActionPill(g, statusPillBounds(index).toFloat(), static_cast<std::uint8_t>(action),
                   utf8(shares.listItemLabel(shares.tab, account)), accountPillType,
                   shares.downloadOf(account.id).progress);
}

void MySharesPage::askSignIn()
{
    if (hooks.account != nullptr)
        hooks.account->signIn();
}

void MySharesPage::tableClick(int x, int y)
{
    const juce::Point<int> at(x, y);
    if (!stateButtonBox.isEmpty() && stateButtonBox.contains(at)) {
        if (stateButtonText == "SIGN IN") {
            askSignIn();
        } else {
            shares.retryTab();
            refreshAndNotify();
        }
        return;
    }
    if (y < 0)
        return;
    const int i = y / rowHeight;
    if (i >= rowCount())
        return;
    const juce::Rectangle<int> row(0, rowHeight * i, table.getWidth(), rowHeight);
    if (shares.tab == MyTab::shared) {
        const auto entry = shares.displayRows()[static_cast<std::size_t>(i)];
        const auto last = columnLayout(row).back();
        if (juce::Rectangle<int>(last.getRight() - 28, row.getY() + 13, 28, 28).contains(at)) {
            showRowMenu(entry, menuButtonBounds(row));
            return;
        }
        if (entry.kind == 1) {
            const auto& id = shares.mine.collections[entry.index].id;
            if (shares.expandedCollections.erase(id) == 0)
                shares.expandedCollections.insert(id);
            refreshAndNotify();
            return;
        }
        const auto* share = rowOfEntry(entry);
        if (share == nullptr || !actionButtonBounds(row).contains(at))
            return;
        const std::string id = share->id, name = share->name;
        switch (shares.rowAction(*share)) {
        case logic::RowAction::shareNewVersion:
        case logic::RowAction::shareAgain:
            if (hooks.sharing != nullptr)
                hooks.sharing->shareNewVersion(id, name);
            break;
        case logic::RowAction::fixIt: fixIt(id); break;
        case logic::RowAction::details: showDetails(id); break;
        case logic::RowAction::contactSupport: contactSupport(id); break;
        case logic::RowAction::none: break;
        }
        return;
    }
    const auto* account = accountRow(i);
    if (account == nullptr)
        return;
    const std::string id = account->id;
    if (!statusPillBounds(i).contains(at)) {
        if (onOpenQub)
            onOpenQub(id);
        return;
    }
    switch (shares.listItemAction(*account)) {
    case logic::GetAction::Get:
    case logic::GetAction::Update:
    case logic::GetAction::TryAgain:
        if (hooks.downloads != nullptr) {
            const auto answer = hooks.downloads->getQub(id);
            if (answer == logic::GetAnswer::started)
                shares.downloads[id] = {logic::DownloadView::Queued, 0};
            else if (answer == logic::GetAnswer::signIn)
                askSignIn();
        }
        break;
    case logic::GetAction::SignIn: askSignIn(); break;
    case logic::GetAction::Downloading:
    case logic::GetAction::InLibrary: break;
    }
    refreshAndNotify();
}

void MySharesPage::showRowMenu(const MySharesModel::Row& entry, juce::Rectangle<int> box)
{
    const bool isCollection = entry.kind == 1;
    std::string id;
    juce::PopupMenu menu;
    if (isCollection) {
        const auto& collection = shares.mine.collections[entry.index];
        id = collection.id;
        const auto open = shares.rowIsOpen(collection);
        menu.addItem(viewItem, "View in Community", open.canView);
        menu.addItem(unshareItem, juce::String::fromUTF8("Unshare collection…"), open.canUnshare);
        menu.addSeparator();
        menu.addItem(deleteItem, juce::String::fromUTF8("Delete collection…"), shares.collectionCanDelete(collection));
    } else if (const auto* share = rowOfEntry(entry)) {
        id = share->id;
        const auto allowed = shares.rowCanUnshare(*share);
        menu.addItem(viewItem, "View in Community", allowed.canView);
        menu.addItem(unshareItem, juce::String::fromUTF8("Unshare…"), allowed.canUnshare);
        menu.addSeparator();
        menu.addItem(deleteItem, juce::String::fromUTF8("Delete…"), shares.rowCanDelete(*share));
    } else {
        return;
    }
    const auto area = table.localAreaToGlobal(box);
    juce::Component::SafePointer<MySharesPage> self(this);
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetScreenArea(area).withParentComponent(&edit::findEditorRoot(*this)),
        [self, id, isCollection](int result) {
            if (self == nullptr || result == 0)
                return;
            if (result == viewItem) {
                const auto& open = isCollection ? self->onOpenCollection : self->onOpenQub;
                if (open)
                    open(id);
            } else if (result == unshareItem) {
                self->askUnshare(id, isCollection);
            } else if (result == deleteItem) {
                self->askDelete(id, isCollection);
            }
        });
}

} // namespace bt6::ui::community
