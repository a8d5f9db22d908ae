/*
 * Draws the page onto one Graphics from the model, the geometry and the facts it is handed. The
 * constructor looks up the row and the detail, and either may be null. Without a row, paint()
 * stops at the left card with a status line; with a row but no detail, it draws what the summary
 * knows and puts the status where the articulations would stand. The section methods rely on the
 * row being there and test the detail themselves where they need it.
 */
#include "ui/community/detail/DetailPainter.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>
#include <set>

namespace bt6::ui::community {
namespace {

using logic::GetAction;

constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec labelType = type::label;
constexpr TypeSpec nameType = type::heading;
constexpr TypeSpec handleType = type::noteStrong;
constexpr TypeSpec valueType = type::bodyStrong;
constexpr TypeSpec headingType = type::section;
constexpr TypeSpec playType = type::buttonSmall;
constexpr TypeSpec smallType = type::bodySmall;
constexpr TypeSpec bodyType = type::body;
constexpr TypeSpec getType = type::button;
constexpr TypeSpec termsTitleType = type::noteStrong;
// Font heights set over nameType's own, for the set's name and for the rating average.
constexpr float nameHeight = 32.0f, averageHeight = 28.0f;
constexpr int segmentsMost = 64;
constexpr juce::uint32 initialsColour = 0xFF050C19;
// Alphas out of 255: 0x73 is 115, about 45 percent, 26 about 10 percent and 140 about 55 percent.
constexpr std::uint8_t communityOutlineAlpha = 0x73, rowWashAlpha = 26, rowEdgeAlpha = 140;
// A middle dot as UTF-8 bytes, so a line built with it has to go through core::utf8 before it is
// drawn.
const char* const separator = "  \xc2\xb7  ";

juce::Colour colourOf(ThemeColour colour)
{
    return themeColour(colour);
}

void drawIn(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font,
            juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft,
            bool ellipsis = false)
{
    g.setColour(colour);
    g.setFont(font);
    g.drawText(s, box, justification, ellipsis);
}

void drawIn(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> box, const TypeSpec& spec,
            ThemeColour colour, juce::Justification justification = juce::Justification::centredLeft,
            bool ellipsis = false)
{
    drawIn(g, s, box.toFloat(), makeFont(spec), colourOf(colour), justification, ellipsis);
}

void drawFitted(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> box, const TypeSpec& spec,
                ThemeColour colour, juce::Justification justification, int lines)
{
    g.setColour(colourOf(colour));
    g.setFont(makeFont(spec));
    // The minimum horizontal scale of 1.0 forbids squeezing the letters; text that is too long is
    // shortened instead.
    g.drawFittedText(s, box, justification, lines, 1.0f);
}

juce::Rectangle<float> box(float x, float y, float w, float h)
{
    // Widths here are often a column width minus a margin, which falls below 0 on a narrow page.
    // Clamping gives an empty box instead.
    return {x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
}

std::string plural(std::uint64_t count, const char* one)
{
    // Gives the word without the number: "get" for 1, "gets" for 0 or 2. It just appends an s, so
    // it suits regular plurals alone.
    return std::string(one) + (count == 1 ? "" : "s");
}

juce::String laneCaps(int lane)
{
    // The clamp keeps the index within the first six names whatever lane the facts carry.
    return core::utf8(logic::upperAscii(core::laneNames[static_cast<std::size_t>(std::clamp(lane, 0, 5))]));
}

} // namespace

DetailPainter::DetailPainter(juce::Graphics& graphics, const logic::CommunityModel& m, const DetailGeometry& geo,
                             const DetailPaintFacts& f)
    : g(graphics), model(m), geometry(geo), facts(f)
{
    // Both pointers lead into the model, so a painter must not be kept beyond the paint call that
    // made it.
    row = model.findQub(model.detailFocus.id());
    detail = model.currentDetail();
}

bool DetailPainter::isPlaying(const std::string& key) const
{
    // The empty test matters: a layer without a preview and a page where nothing plays both have
    // an empty key, and would otherwise match.
    return !key.empty() && facts.playingKey == key;
}

void DetailPainter::paint()
{
    const auto card = geometry.leftCard().toFloat();
    if (row != nullptr)
        paintTopBar();
    // The shadow goes first, so that the card's fill covers its inner part.
    paintSoftShadow(g, card, Theme::cardRadius);
    fillAndStrokeThemed(g, card, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);
    // The methods below dereference the row without a check, so this return has to come before
    // them.
    if (row == nullptr) {
        paintStatus(geometry.leftCard());
        return;
    }
    paintHeader();
    paintPreview();
    paintAudition();
    paintArticulations();
    paintSidebar();
    // The area reaches from the articulation heading to the card's bottom edge: on a page 800 high
    // it is 412 + 382 = 794, the same as 44 + 750 for the card.
    if (detail == nullptr)
        paintStatus({6, DetailGeometry::headingY, geometry.lc, std::max(0, geometry.height - 418)});
}

void DetailPainter::paintTopBar()
{
    auto line = logic::drumLabel(row->drum);
    // A negative percentage means no match is known. The recorded drum is tested as well, because
    // its kind is read on the next line.
    if (model.matchPercentOf(row->id) >= 0 && model.recordedDrum)
        line += separator + logic::matchesRecordedLabel(model.recordedDrum->kind);
    drawIn(g, core::utf8(line), {facts.backPillRight + 12, 0, geometry.width / 2, 32}, labelType,
           ThemeColour::textMuted, juce::Justification::centredLeft, true);
}

void DetailPainter::paintStatus(juce::Rectangle<int> area)
{
    using logic::LoadState;
    const auto state = model.detailFocus.state();
    // The default for whatever state is not one of the three below, so a load that has not
    // finished reads as loading.
    const char* message = "Loading\xe2\x80\xa6";
    if (state == LoadState::Offline)
        message = "You\xe2\x80\x99re offline. QUBs you already got still work.";
    else if (state == LoadState::Unavailable)
        message = "The Community isn\xe2\x80\x99t available right now.";
    else if (state == LoadState::Failed)
        message = "This QUB could not be loaded.";
    // Centres a 24 px line in the area: with a height of 382 it starts 179 px down.
    drawIn(g, core::utf8(message), {area.getX(), area.getY() + (area.getHeight() - 24) / 2, area.getWidth(), 24},
           bodyType, ThemeColour::textMuted, juce::Justification::centred, true);
    // Uses the box that mouseDown() tests for a retry.
    if (logic::isFailure(state))
        drawPill(g, geometry.retryBox().toFloat(), "TRY AGAIN", capsType, colourOf(ThemeColour::text),
                 colourOf(ThemeColour::outline), std::nullopt);
}

void DetailPainter::paintHeader()
{
    const float pillY = 64.0f, pillHeight = 24.0f;
    float x = DetailGeometry::columnX;
    const float drumWidth = drumPillWidth(row->drum);
    drawDrumPill(g, {x, pillY, drumWidth, pillHeight}, row->drum, colourOf(ThemeColour::backgroundAlt));
    x += drumWidth + 10.0f;
    // A match of 0 percent still gets its pill; a negative value leaves it out, and the next pill
    // moves up to take its place.
    if (const auto percent = model.matchPercentOf(row->id); percent >= 0) {
        const auto label = juce::String(percent) + "% MATCH";
        const float w = textWidth(label, capsType) + 22.0f;
        drawPill(g, {x, pillY, w, pillHeight}, label, capsType, colourOf(ThemeColour::textOnAccent),
                 colourOf(ThemeColour::accent), colourOf(ThemeColour::accent));
        x += w + 10.0f;
    }
    const float communityWidth = textWidth("COMMUNITY", capsType) + 22.0f;
    drawPill(g, {x, pillY, communityWidth, pillHeight}, "COMMUNITY", capsType, colourOf(ThemeColour::positive),
             themeColour(ThemeColour::positive, communityOutlineAlpha), std::nullopt);

    const int iw = geometry.iw;
    // The name keeps at least 40 px, even when the column is narrower than that.
    drawIn(g, core::utf8(row->name), box(28, 98, static_cast<float>(std::max(40, iw - 20)), 40),
           makeFont(nameType).withHeight(nameHeight), colourOf(ThemeColour::textStrong),
           juce::Justification::centredLeft, true);

    const juce::Rectangle<float> avatar{28, 144, 28, 28};
    g.setColour(drumKindColour(row->drum));
    g.fillEllipse(avatar);
    drawIn(g, initialsOf(row->handle), avatar, makeFont(capsType), juce::Colour(initialsColour),
           juce::Justification::centred);

    const auto handle = core::utf8(row->handle);
    // The cast drops the fraction of the measured width; the 2 px added to the box below make up
    // for it, so the handle is not clipped.
    const int t = static_cast<int>(textWidth(handle, handleType));
    drawIn(g, handle, {66, 144, t + 2, 28}, handleType, ThemeColour::textStrong);

    std::string meta;
    // With no readable date the line begins at the version, without a stray separator.
    if (const auto date = logic::formatDate(row->created); !date.empty())
        meta = "Shared " + date + separator;
    meta += "Version " + std::to_string(row->version) + separator + logic::formatCount(row->gets) + " " +
            plural(row->gets, "get");
    // The line starts 12 px after the handle and ends at the column's right edge, iw + 28. A very
    // long handle leaves it no width at all.
    const int x0 = 66 + t + 12;
    drawIn(g, core::utf8(meta), {x0, 144, std::max(0, iw + 28 - x0), 28}, smallType, ThemeColour::textMuted,
           juce::Justification::centredLeft, true);

    paintLikeButton();
    paintMoreFromButton();
}

void DetailPainter::paintLikeButton()
{
    // The box depends on the like count as well as the handle, so it must get the same values as
    // the click test in clickOnRow().
    const auto b = geometry.like(row->handle, row->likes).toFloat();
    const bool canLike = model.canLike(row->id);
    const bool liked = row->me && row->me->liked;
    // Three looks: the faint divider colour when the user cannot like the set, accent when it is
    // liked, the normal outline otherwise.
    const auto outline = !canLike ? ThemeColour::divider : liked ? ThemeColour::accent : ThemeColour::outline;
    g.setColour(colourOf(outline));
    // The half pixel inset centres the 1 px stroke on whole pixels, which keeps it sharp and
    // inside the box.
    g.drawRoundedRectangle(b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f),
                           std::max(b.getHeight() - 1.0f, 0.0f), std::min(b.getHeight() / 2.0f, Theme::pillRadius),
                           1.0f);
    // The heart is muted just while a like is still open to the user. It is accent when the set is
    // liked, and also when it cannot be liked.
    g.setColour(colourOf(canLike && !liked ? ThemeColour::textMuted : ThemeColour::accent));
    g.fillPath(
        glyphPath(GlyphKind::heart, {b.getX() + 8.0f, b.getY(), 34.0f, b.getHeight()}, makeFont(capsType).getHeight()));
    drawIn(g, core::utf8(logic::formatCount(row->likes)),
           box(b.getX() + 34.0f, b.getY(), b.getWidth() - 34.0f, b.getHeight()), makeFont(capsType),
           colourOf(ThemeColour::text));
}

void DetailPainter::paintMoreFromButton()
{
    const auto b = geometry.moreFrom(row->handle);
    // The pill is drawn without its text, which follows on its own with a 12 px margin on both
    // sides, because the geometry caps the pill at 260 px and a long handle has to be shortened.
    drawPill(g, b.toFloat(), {}, capsType, colourOf(ThemeColour::text), colourOf(ThemeColour::outline), std::nullopt);
    drawFitted(g, core::utf8("MORE FROM " + logic::upperAscii(row->handle)), b.reduced(12, 0), capsType,
               ThemeColour::text, juce::Justification::centred, 1);
}

void DetailPainter::paintPreview()
{
    const int iw = geometry.iw;
    fillAndStrokeThemed(g, box(28, 188, static_cast<float>(iw), 150), std::min(75.0f, Theme::cornerRadius),
                        ThemeColour::plot, ThemeColour::divider);
    // The wave lies 2 px inside the frame at the sides and 6 px above and below (194 + 138 = 332
    // of 338). It comes from the row, so it shows before the detail has loaded.
    drawPreviewWave(g, box(30, 194, static_cast<float>(iw - 4), 138), row->wave, drumKindColour(row->drum), 0.28f);
    if (detail != nullptr)
        drawIn(g, core::utf8(model.detailSubtitle()), {42, 198, std::max(0, iw - 28), 16}, labelType,
               ThemeColour::textMuted, juce::Justification::centredLeft, true);
}

void DetailPainter::paintAudition()
{
    const int y = DetailGeometry::auditionY, h = DetailGeometry::auditionHeight;
    drawPlayButton(g, geometry.playButton().toFloat(), isPlaying(model.selectedLayerUrl()), true);
    const auto bar = geometry.velocityBar();
    // The caption starts at 82, which is the column's 28 plus the 54 that velocityBar() cuts off
    // for the play button.
    drawIn(g, "AUDITION AT VELOCITY", {82, y, std::max(0, bar.getX() - 82), h}, labelType, ThemeColour::text);

    // Stays 0 when no group is chosen; the number at the end is then left blank.
    int shown = 0;
    // The index is tested for a negative value before the cast, which would turn it into a huge
    // unsigned number.
    const bool named = detail != nullptr && model.detailFocus.articulation() >= 0 &&
                       static_cast<std::size_t>(model.detailFocus.articulation()) < detail->articulations.size();
    if (named) {
        const auto& articulation = detail->articulations[static_cast<std::size_t>(model.detailFocus.articulation())];
        const int n = static_cast<int>(std::min<std::uint32_t>(articulation.dynamic_groups, segmentsMost));
        const auto entries = model.detailLayers();
        const int s = model.selectedLayerIndex();
        // Without a selected layer shown is 0, so the segments below all take the divider colour.
        shown = s < 0 ? 0 : static_cast<int>(entries[static_cast<std::size_t>(s)].group);
        // The groups that have a preview of their own; they get a dot above their segment.
        std::set<int> offered;
        for (const auto& entry : entries)
            offered.insert(static_cast<int>(entry.group));
        // Up to 32 segments stand 4 px apart; beyond that the gap shrinks to 1 px to leave room
        // for the segments themselves.
        const float gap = n < 33 ? 4.0f : 1.0f;
        const auto b = bar.toFloat();
        // The gaps are taken off before the width is shared out: 16 segments on 300 px give (300 -
        // 15 * 4) / 16 = 15 px each. The test for 0 avoids a division by zero.
        const float sgw = n > 0 ? (b.getWidth() - static_cast<float>(n - 1) * gap) / static_cast<float>(n) : 0.0f;
        for (int segment = 1; segment <= n; ++segment) {
            // Heights climb evenly to the full bar: with 4 segments they are 0.4375, 0.625, 0.8125
            // and 1 of its height.
            const float sgh = (0.25f + 0.75f * static_cast<float>(segment) / static_cast<float>(n)) * b.getHeight();
            const float x = b.getX() + static_cast<float>(segment - 1) * (sgw + gap);
            // The chosen segment is accented, those below it are lit more weakly, and those above
            // it stay faint, like a level meter.
            const auto colour = segment == shown  ? ThemeColour::accent
                                : segment < shown ? ThemeColour::outlineHover
                                                  : ThemeColour::divider;
            g.setColour(colourOf(colour));
            g.fillRoundedRectangle(box(x, b.getBottom() - sgh, sgw, sgh),
                                   0.5f * std::min(sgh / 2.0f, Theme::smallRadius));
            // A 3 px dot centred 3 px above the bar tells where a click finds a preview. The
            // chosen segment goes without, as its colour already marks it.
            if (offered.count(segment) != 0 && segment != shown) {
                g.setColour(colourOf(ThemeColour::text));
                g.fillEllipse(x + sgw / 2.0f - 1.5f, b.getY() - 3.0f - 1.5f, 3.0f, 3.0f);
            }
        }
    }
    // The 8 px gap and the 48 px box fill the 56 px that velocityBar() leaves free on its right.
    drawIn(g, shown == 0 ? juce::String() : juce::String(shown), {bar.getRight() + 8, y, 48, h}, valueType,
           ThemeColour::textStrong, juce::Justification::centredRight);
}

void DetailPainter::paintArticulations()
{
    // The heading does not need the detail, so it is drawn while that still loads.
    drawIn(g, "ARTICULATIONS", {28, DetailGeometry::headingY, geometry.iw, 16}, headingType, ThemeColour::text);
    if (detail == nullptr)
        return;
    // Restores the clip at the end of the method, so the sidebar drawn next is not cut off by it.
    juce::Graphics::ScopedSaveState saved(g);
    // The card's box drawn in by 2 px on all sides, so a row that runs past the bottom is cut
    // inside the card's outline.
    g.reduceClipRegion(8, 46, std::max(0, geometry.lc - 4), std::max(0, geometry.ch - 4));
    for (std::size_t i = 0; i < detail->articulations.size(); ++i) {
        const int y = geometry.articulationRow(static_cast<int>(i)).getY();
        // Rows lie in ascending order, so once one starts below the card the rest do too.
        if (y > DetailGeometry::top + geometry.ch)
            break;
        paintArticulation(static_cast<int>(i), y);
    }
}

void DetailPainter::paintArticulation(int index, int y)
{
    const auto& articulation = detail->articulations[static_cast<std::size_t>(index)];
    const auto rowBox = geometry.articulationRow(index).toFloat();
    const float radius = std::min(23.0f, Theme::cornerRadius);
    if (index == model.detailFocus.articulation())
        fillAndStroke(g, rowBox, radius, themeColour(ThemeColour::accent, rowWashAlpha),
                      themeColour(ThemeColour::accent, rowEdgeAlpha));
    else
        fillAndStrokeThemed(g, rowBox, radius, ThemeColour::raised, ThemeColour::divider);

    // Takes the layers of this row's own articulation; detailLayers() would give those of the
    // selected one.
    const auto entries = logic::CommunityModel::layersOf(articulation);
    bool rowPlaying = false;
    // The row's PLAY pill lights up when any of its layers plays, not just the one last selected.
    for (const auto& entry : entries)
        rowPlaying = rowPlaying || isPlaying(entry.url);

    const auto pill = geometry.playPill(index);
    const float fy = static_cast<float>(y);
    fillAndStroke(g, pill.toFloat(), std::min(14.0f, Theme::cornerRadius), colourOf(ThemeColour::well),
                  colourOf(rowPlaying ? ThemeColour::accent : ThemeColour::outline));
    // An articulation without previews has its PLAY greyed, though the pill itself is still drawn.
    const auto ink = colourOf(entries.empty() ? ThemeColour::textMuted : ThemeColour::text);
    // The triangle's centre, 18.5 + 4.5 = 23 px below the row's top, is also the pill's: 9 + 28 /
    // 2.
    drawPlayTriangle(g, {49.5f, fy + 18.5f, 9.0f, 9.0f}, ink);
    drawIn(g, "PLAY", box(64, fy + 9, static_cast<float>(pill.getWidth() - 24), 28), makeFont(playType), ink);

    const int pw = pill.getWidth();
    // A nameless articulation is called by the index it carries, which need not be its position in
    // the list.
    const auto name =
        articulation.name.empty() ? "Articulation " + std::to_string(articulation.index) : articulation.name;
    // The name ends 184 px after the pill, 10 px before the first chip at 194.
    drawIn(g, core::utf8(name), {40 + pw + 14, y, 170, DetailGeometry::rowHeight}, valueType, ThemeColour::textStrong,
           juce::Justification::centredLeft, true);

    // The chips must keep this order: clickOnArticulations() turns a chip's position back into a
    // layer.
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const bool chipPlaying = isPlaying(entries[j].url);
        drawPill(g, geometry.previewChip(index, static_cast<int>(j)).toFloat(),
                 core::utf8(logic::upperAscii(entries[j].level)), capsType,
                 colourOf(chipPlaying ? ThemeColour::textStrong : ThemeColour::text),
                 colourOf(chipPlaying ? ThemeColour::accent : ThemeColour::outline), std::nullopt);
    }

    const auto counts = std::to_string(articulation.dynamic_groups) + " " +
                        plural(articulation.dynamic_groups, "dynamic group") + " \xc2\xb7 " +
                        std::to_string(articulation.round_robins) + " " +
                        plural(articulation.round_robins, "round robin");
    // The box ends at iw + 16, 12 px inside the row's right edge at iw + 28.
    drawIn(g, core::utf8(counts), {geometry.iw - 232, y, 248, DetailGeometry::rowHeight}, smallType,
           ThemeColour::textMuted, juce::Justification::centredRight, true);
}

// The parts have fixed tops with 12 px between them (44 to 208, 220 to 286, 298 to 438, 450 to
// 528, 540 to 564, then 576 on), so one that is skipped leaves its space empty and moves nothing.
void DetailPainter::paintSidebar()
{
    paintGetCard();
    paintRatingCard();
    paintFacts();
    paintTermsAndTags();
    paintCreatorCard();
    paintFoot();
}

void DetailPainter::paintGetCard()
{
    const int sx = geometry.sx, sw = geometry.sw;
    fillAndStrokeThemed(g, juce::Rectangle<int>(sx, 44, sw, 164).toFloat(), Theme::cardRadius, ThemeColour::raised,
                        ThemeColour::outline);
    const auto action = model.actionFor(row->id);
    const auto percent = model.downloadStateOf(row->id).progress;
    auto label = logic::getButtonLabel(action, percent);
    // The size is added just where a click would fetch the set: for a first get and for an update.
    if (action == static_cast<std::uint8_t>(GetAction::Get) || action == static_cast<std::uint8_t>(GetAction::Update))
        label += " \xc2\xb7 " + logic::formatSizeMB(row->stats.size_bytes);
    drawActionPill(g, geometry.getPill().toFloat(), action, core::utf8(label), getType, percent);

    if (facts.canLoadOnLane) {
        // An outdated copy counts as held too, so its pill says LOAD ON; in the other states the
        // set has to be fetched first and it says GET & LOAD ON.
        const bool held = action == static_cast<std::uint8_t>(GetAction::InLibrary) ||
                          action == static_cast<std::uint8_t>(GetAction::Update);
        drawPill(g, geometry.loadPill().toFloat(), (held ? "LOAD ON " : "GET & LOAD ON ") + laneCaps(facts.lane),
                 playType, colourOf(ThemeColour::textStrong), colourOf(ThemeColour::accent), std::nullopt);
    }

    auto saved = "Saved to Qub Files \xe2\x80\xba Community \xe2\x80\xba " + row->handle;
    // The collection is one more folder level, left out when the set belongs to none.
    if (!row->collection_name.empty())
        saved += " \xe2\x80\xba " + row->collection_name;
    drawFitted(g, core::utf8(saved), {sx + 12, 174, std::max(0, sw - 24), 22}, smallType, ThemeColour::textMuted,
               juce::Justification::centred, 1);
}

void DetailPainter::paintRatingCard()
{
    const int sx = geometry.sx, sw = geometry.sw;
    fillAndStrokeThemed(g, juce::Rectangle<int>(sx, 220, sw, 66).toFloat(), Theme::cardRadius,
                        ThemeColour::backgroundAlt, ThemeColour::divider);
    const auto average = core::utf8(logic::formatRating(row->rating));
    const auto averageFont = makeFont(nameType).withHeight(averageHeight);
    // Measured with the enlarged font, since the stars and the count are placed from this width.
    const float t = textWidth(average, averageFont);
    drawIn(g, average, box(static_cast<float>(sx + 18), 220, t + 4.0f, 66), averageFont,
           colourOf(ThemeColour::textStrong));
    const float a = static_cast<float>(sx + 18) + t + 14.0f;
    for (int i = 0; i < 5; ++i) {
        // Each star shows its own share of the average: 3.6 fills three stars, 0.6 of the fourth
        // and none of the fifth. With no ratings they stay empty whatever the average holds.
        const float fraction = row->rating.count > 0
                                   ? static_cast<float>(std::clamp(row->rating.avg - static_cast<double>(i), 0.0, 1.0))
                                   : 0.0f;
        drawRatingStar(g, {a + 8.0f + 17.0f * static_cast<float>(i), 244.0f}, 7.5f, fraction);
    }
    drawIn(g, core::utf8(logic::formatCount(row->rating.count) + " " + plural(row->rating.count, "rating")),
           box(a, 256, 120, 18), makeFont(smallType), colourOf(ThemeColour::textMuted));

    // The same test guards the star clicks in clickOnRow(), so stars that are not drawn do not
    // answer.
    if (!model.canRate(row->id))
        return;
    drawIn(g, "YOUR RATING", {sx + sw - 140, 232, 122, 16}, capsType, ThemeColour::textMuted,
           juce::Justification::centredRight);
    // A user without a record has 0 stars, which leaves the five of them empty; a rating of 3
    // fills stars 1 to 3.
    const auto stars = row->me ? row->me->stars : 0u;
    for (int k = DetailGeometry::starsFirst; k <= DetailGeometry::starsLast; ++k)
        drawRatingStar(g, geometry.starBox(k).toFloat().getCentre(), 9.0f,
                       static_cast<std::uint32_t>(k) <= stars ? 1.0f : 0.0f);
}

void DetailPainter::paintFacts()
{
    const int sx = geometry.sx, sw = geometry.sw;
    fillAndStrokeThemed(g, juce::Rectangle<int>(sx, 298, sw, 140).toFloat(), Theme::cardRadius,
                        ThemeColour::backgroundAlt, ThemeColour::divider);
    using Figure = logic::CommunityModel::Figure;
    // Gives the lowest and highest value over the articulations once the detail is here. Until
    // then the summary's single figure serves as both ends.
    const auto rangeOf = [&](Figure figure, std::uint32_t stat) {
        const auto [low, high] = detail != nullptr ? model.articulationRange(figure) : std::pair{stat, stat};
        return logic::formatRange(static_cast<std::int32_t>(low), static_cast<std::int32_t>(high));
    };
    const std::pair<const char*, std::string> cells[] = {
        {"SAMPLES", logic::formatCount(row->stats.samples)},
        {"ARTICULATIONS", std::to_string(row->stats.articulations)},
        {"DYNAMIC GROUPS", rangeOf(Figure::DynamicGroups, row->stats.dynamic_groups)},
        {"ROUND ROBINS", rangeOf(Figure::RoundRobins, row->stats.round_robins)},
        {"SIZE", logic::formatSizeMB(row->stats.size_bytes)},
        {"FORMAT", logic::formatBitsAndRate(row->stats.rate, row->stats.bits)},
    };
    // Two columns with 18 px margins and a 16 px gap: a sidebar 372 wide gives 160 each, as 18 +
    // 160 + 16 + 160 + 18 = 372.
    const int m = std::max(0, (sw - 52) / 2);
    // Fills the grid row by row: cell 3 lands in the right column of the second row, at y 350. The
    // bound has to match the number of cells above.
    for (int j = 0; j < 6; ++j) {
        const int x = sx + 18 + (j % 2) * (m + 16);
        const int y = 312 + 38 * (j / 2);
        drawIn(g, cells[j].first, {x, y, m, 14}, capsType, ThemeColour::textMuted);
        drawIn(g, core::utf8(cells[j].second), {x, y + 15, m, 18}, smallType, ThemeColour::textStrong,
               juce::Justification::centredLeft, true);
    }
}

void DetailPainter::paintTermsAndTags()
{
    const auto terms = geometry.termsCard();
    fillAndStrokeThemed(g, terms.toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::divider);
    auto inner = terms.reduced(16, 12);
    drawIn(g, "Use it anywhere in your music", inner.removeFromTop(18), termsTitleType, ThemeColour::textStrong,
           juce::Justification::centredLeft, true);
    // Of the card's 78 px the margins take 24, the title 18 and this gap 4, which leaves 32 for
    // the two lines of text.
    inner.removeFromTop(4);
    drawFitted(g, "Free, including commercial releases. Not for resale as samples.", inner, smallType,
               ThemeColour::textMuted, juce::Justification::topLeft, 2);

    const auto tags = geometry.tagRow();
    int x = tags.getX();
    for (const auto& tag : row->tags) {
        const auto label = core::utf8(logic::upperAscii(tag));
        const int w = static_cast<int>(textWidth(label, capsType) + 22.0f);
        // The first tag that does not fit ends the row, even if a shorter one follows, so the tags
        // keep their order.
        if (x + w > tags.getRight())
            break;
        drawPill(g, juce::Rectangle<int>(x, tags.getY(), w, tags.getHeight()).toFloat(), label, capsType,
                 colourOf(ThemeColour::text), colourOf(ThemeColour::outline), std::nullopt);
        x += w + 6;
    }
}

void DetailPainter::paintCreatorCard()
{
    const auto card = geometry.creatorCard();
    // The card is height - 610 high, so pages up to 650 px high go without it, as do sets without
    // a description.
    if (detail == nullptr || detail->description.empty() || card.getHeight() <= 40)
        return;
    fillAndStrokeThemed(g, card.toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::divider);
    auto inner = card.reduced(16, 12);
    // withHeight() returns a copy, so inner is still whole here; the next line takes off these 14
    // px and a 6 px gap.
    drawIn(g, "FROM THE CREATOR", inner.withHeight(14), capsType, ThemeColour::textMuted);
    inner.removeFromTop(20);
    // Allows one line per 19 px: a card 150 high leaves 150 - 24 - 20 = 106 px, so 5 lines. At
    // least one is asked for.
    drawFitted(g, core::utf8(detail->description), inner, bodyType, ThemeColour::text, juce::Justification::topLeft,
               std::max(1, inner.getHeight() / 19));
}

void DetailPainter::paintFoot()
{
    const auto foot = geometry.footLine();
    // The notice of a sent report takes the place of the link, on the same line.
    if (facts.notice.isNotEmpty()) {
        drawIn(g, facts.notice, foot, smallType, ThemeColour::textMuted, juce::Justification::centredLeft, true);
        return;
    }
    if (!model.canLike(row->id))
        return;
    // The middle of the 18 px line. The flag's 12 px square then covers the first 12 px, and the
    // text starts 6 px after it.
    const auto flagCentre =
        juce::Point<float>(static_cast<float>(foot.getX() + 6), static_cast<float>(foot.getY() + 9));
    drawReportFlag(g, squareAround(flagCentre, 12.0f), colourOf(ThemeColour::textMuted));
    drawIn(g, "REPORT THIS QUB", {foot.getX() + 18, foot.getY(), 142, 18}, capsType, ThemeColour::textMuted);
}

} // namespace bt6::ui::community
