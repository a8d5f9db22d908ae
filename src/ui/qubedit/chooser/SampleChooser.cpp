/*
 * Shows the live samples of a set in columns, one for each band, and reports the one clicked. The
 * constructor opens the set and builds the columns once; resized then derives the panel, the list
 * and the column width, and layoutRows turns these and the scroll offset into row rectangles.
 * Painting and hit testing both read those rectangles, so they have to be laid out again whenever
 * the offset or the geometry changes. Choices and closing go out through the callbacks given at
 * construction, and sample numbers count from 1 so that 0 can mean none.
 */
#include "ui/qubedit/chooser/SampleChooser.h"

#include "core/Utf8.h"
#include "sources/preview/PreviewService.h"
#include "ui/qubedit/bands/BandPalette.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {
namespace {

constexpr int columnGap = 10;
constexpr int headerHeight = 48;
constexpr int listTop = 52;
constexpr int panelChrome = 92;
constexpr int smallestPanel = 220;
constexpr int tileHeight = 34;
constexpr int rowsTop = 40;
constexpr float hoverLighten = 0.847458f;
constexpr float outlineLighten = 0.740741f;

// Moves each channel towards white and leaves alpha alone: `keep` is the share of the distance to
// 255 that remains, so 1 changes nothing and 0 gives white. A channel of 100 with the hover value
// becomes 255 - 155 * 0.847458, rounded to 124. `keep` has to stay within 0 to 1 for the result to
// fit a byte.
juce::Colour lightened(juce::Colour colour, float keep)
{
    const auto channel = [keep](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(255.0f - (255.0f - c) * keep));
    };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

// The weights add up to 1000, so the weighted brightness is again 0 to 255. Pure green gives 587 *
// 255 / 1000 = 149, which is below 151 and counts as dark, so paintColumn writes white text on it.
bool isDark(juce::Colour colour)
{
    return (299 * colour.getRed() + 587 * colour.getGreen() + 114 * colour.getBlue()) / 1000 < 151;
}

// Returns the label so that the caller can chain setText. The label lets mouse events through to
// the chooser, which handles all presses on the panel itself.
juce::Label& styled(juce::Label& label, const TypeSpec& spec, ThemeColour colour)
{
    label.setFont(makeFont(spec));
    label.setColour(juce::Label::textColourId, themeColour(colour));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setInterceptsMouseClicks(false, false);
    return label;
}

} // namespace

SampleChooser::SampleChooser(SampleChooserDeps deps) : given(std::move(deps))
{
    setNameAndTitle(*this, "Sample chooser");
    setWantsKeyboardFocus(true);
    // The set is opened before anything else is filled in, because the columns and the set's name
    // are both read from the view's model.
    const QubEditDeps& lane = given.deps;
    if (lane.qubPath.empty())
        view.startNew();
    else if (lane.legacyModel)
        view.openLegacy(lane.legacyModel, lane.qubPath);
    else
        view.openFile(lane.qubPath, logic::standardReadLimits());
    buildColumns();

    styled(title, {17.0f, 700, 0.0f}, ThemeColour::textStrong).setText("CHOOSE SAMPLE", juce::dontSendNotification);
    styled(setName, {16.0f, 700, 1.0f}, ThemeColour::textStrong)
        .setText(core::utf8(view.model.name), juce::dontSendNotification);
    styled(hint, {10.5f, 800, 1.5f}, ThemeColour::textMuted)
        .setText(core::utf8("click a sample to use it for this hit  \xC2\xB7  \xE2\x96\xB6 previews it"),
                 juce::dontSendNotification);
    // Lit while the hit has no pinned sample, which is the state that a click on this button asks
    // for by reporting 0.
    automatic.setLit(!given.hasChoice);
    automatic.setTooltip("Let the lane's dynamics + round-robin choose the sample for this hit");
    automatic.onClick = [this] {
        if (given.onChoose)
            given.onChoose(0);
        if (given.onClose)
            given.onClose();
    };
    closeButton.setTooltip("Close (Esc)");
    closeButton.onClick = [this] {
        if (given.onClose)
            given.onClose();
    };
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&title, &setName, &hint, &automatic, &closeButton}) {
        // The children refuse the focus, so a click on a button does not take it from the chooser,
        // whose keyPressed handles Esc.
        child->setWantsKeyboardFocus(false);
        addAndMakeVisible(*child);
    }
}

void SampleChooser::buildColumns()
{
    const logic::QubEditModel& model = view.model;
    for (std::size_t b = 0; b < model.bands.size(); ++b) {
        const logic::Band& band = model.bands[b];
        Column column;
        column.name = band.name;
        // A band without a stored boundary falls back to the end of the velocity range: 1 on the
        // low side, 127 on the high side. The size checks keep a short boundary list from being
        // read past its end.
        column.lowVelocity = b == 0 ? 1 : model.boundaries.size() >= b ? model.boundaries[b - 1] : 1;
        column.highVelocity = b + 1 == model.bands.size() || b >= model.boundaries.size() ? 127 : model.boundaries[b];
        // The pointers lead into the model's own sample list, which must not change while they are
        // in use. Samples that are no longer live are left out, and a band without samples still
        // gets its column, with no rows.
        std::vector<const logic::Sample*> members;
        for (const logic::Sample& sample : model.samples)
            if (sample.bandId == band.id && model.isLive(sample.uid))
                members.push_back(&sample);
        std::sort(members.begin(), members.end(),
                  [](const logic::Sample* a, const logic::Sample* c) { return a->orderKey < c->orderKey; });
        // The label depends on the position within the sorted band, whereas number and entry come
        // from the stored index, so sorting never changes which sample a row stands for.
        for (std::size_t i = 0; i < members.size(); ++i)
            column.rows.push_back({.number = members[i]->sourceIndex + 1,
                                   .label = model.sampleLabel(*members[i], i),
                                   .entry = members[i]->sourceIndex});
        columnList.push_back(std::move(column));
    }
}

void SampleChooser::resized()
{
    const int width = getWidth(), height = getHeight();
    const int count = std::max<int>(1, static_cast<int>(columnList.size()));
    // Each column would like an equal share of the width, held between 136 and 208 px. For 900 px
    // and 4 bands the share is 840 / 4 = 210, so the candidate is 208. `count` is at least 1,
    // which keeps the division valid for a set without bands.
    const int candidate = std::clamp((width - 60) / count, 136, 208);
    std::size_t mostRows = 1;
    for (const Column& column : columnList)
        mostRows = std::max(mostRows, column.rows.size());
    // The two extra row heights, 52 px, cover the 40 px above the first row and leave some room
    // below the last. Ten rows give 12 * 26 = 312 px.
    contentHeight = (static_cast<int>(mostRows) + 2) * rowHeight;
    const int panelWidth = std::min(count * (candidate + columnGap) + 30, width - 24);
    // Short lists still get the smallest panel: one row needs 78 + 92 = 170 px and is given 220.
    // Longer ones grow with their content until 12 px are left above and below, after which the
    // list scrolls.
    const int panelHeight = contentHeight + panelChrome < smallestPanel
                                ? smallestPanel
                                : std::min(height - 24, contentHeight + panelChrome);
    panelBounds = {width / 2 - panelWidth / 2, height / 2 - panelHeight / 2, panelWidth, panelHeight};

    auto header = juce::Rectangle<int>(panelBounds.getX() + 14, panelBounds.getY() + 8, panelWidth - 28,
                                       std::min(headerHeight, panelHeight) - 8);
    // The header is cut up from the right: close button, gap, AUTOMATIC. The title then takes its
    // own width from the left and the set's name gets what is left, so the name is the first to
    // shrink.
    closeButton.setBounds(header.removeFromRight(34).withSizeKeepingCentre(34, 34));
    header.removeFromRight(8);
    automatic.setBounds(header.removeFromRight(automatic.bestWidth()).reduced(0, 5));
    const int titleWidth = static_cast<int>(std::ceil(textWidth(title.getText(), title.getFont()))) + 12;
    title.setBounds(header.removeFromLeft(std::min(titleWidth, header.getWidth())));
    setName.setBounds(header);
    hint.setBounds(panelBounds.getX() + 14, panelBounds.getBottom() - 30, panelWidth - 28, 20);
    listBounds = {panelBounds.getX() + 14, panelBounds.getY() + listTop, panelWidth - 28,
                  std::max(0, panelHeight - 84)};
    // The columns shrink below the candidate when the panel was limited by the window. In the
    // example of 900 px and 4 bands the panel is 876 and the list 848 px wide, so each column gets
    // (848 - 40 + 10) / 4 = 204 px.
    columnWidth = std::min(candidate, (listBounds.getWidth() - columnGap * count + columnGap) / count);
    // After a resize the old offset may lie past the new end of the content, so it is limited
    // again before the rows are placed.
    scrollOffset = std::clamp(scrollOffset, 0, std::max(0, contentHeight - listBounds.getHeight()));
    layoutRows();
}

// Places the rows in the chooser's own coordinates with the scroll offset already applied. A box
// is 22 px high on a pitch of 26, so the 4 px between two boxes belong to no row.
void SampleChooser::layoutRows()
{
    for (std::size_t i = 0; i < columnList.size(); ++i)
        for (std::size_t j = 0; j < columnList[i].rows.size(); ++j)
            columnList[i].rows[j].bounds = {listBounds.getX() + (columnWidth + columnGap) * static_cast<int>(i),
                                            listBounds.getY() - scrollOffset + rowsTop +
                                                rowHeight * static_cast<int>(j),
                                            columnWidth, rowBoxHeight};
}

const SampleChooser::Row* SampleChooser::rowAt(juce::Point<int> point) const
{
    // Rows scrolled out of view keep their rectangles, which can lie under the header or the hint.
    // Without this test a click there would reach a hidden row.
    if (!listBounds.contains(point))
        return nullptr;
    for (const Column& column : columnList)
        for (const Row& row : column.rows)
            if (row.bounds.contains(point))
                return &row;
    return nullptr;
}

void SampleChooser::preview(const Row& row)
{
    const QubEditDeps& lane = given.deps;
    if (lane.qubPath.empty())
        return;
    // The set's own preview is preferred when both hooks are given. Either one receives the same
    // number, counted from 1. A set without a path has nothing to play.
    if (lane.setPreview != nullptr)
        lane.setPreview->playSample(lane.qubPath, row.number);
    else if (lane.preview != nullptr)
        lane.preview->previewQubSample(lane.qubPath, row.entry + 1);
}

void SampleChooser::mouseMove(const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const Row* row = rowAt(point);
    // 0 stands for no row, which works because the numbers start at 1. The list is repainted only
    // when the hovered row or its preview zone changes, not at every movement.
    const int nextRow = row != nullptr ? row->number : 0;
    const int nextPreview = row != nullptr && point.x >= row->bounds.getRight() - previewZone ? row->number : 0;
    if (nextRow != hoveredRow || nextPreview != hoveredPreview) {
        hoveredRow = nextRow;
        hoveredPreview = nextPreview;
        repaint(listBounds);
    }
    setMouseCursor(row != nullptr ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SampleChooser::mouseExit(const juce::MouseEvent&)
{
    hoveredRow = hoveredPreview = 0;
    repaint(listBounds);
}

void SampleChooser::mouseDown(const juce::MouseEvent& event)
{
    // Taking the focus on every press keeps Esc working after the user has clicked elsewhere.
    grabKeyboardFocus();
    const auto point = event.getPosition();
    // A press on the dimmed area around the panel closes the chooser. One on the panel but on no
    // row does nothing.
    if (!panelBounds.contains(point)) {
        if (given.onClose)
            given.onClose();
        return;
    }
    const Row* row = rowAt(point);
    if (row == nullptr)
        return;
    // The right 20 px of a row play the sample and leave the chooser open, so several can be heard
    // before one is chosen.
    if (point.x >= row->bounds.getRight() - previewZone) {
        preview(*row);
        return;
    }
    const int number = row->number;
    if (given.onChoose)
        given.onChoose(number);
    if (given.onClose)
        given.onClose();
}

void SampleChooser::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel step with a deltaY of 0.25 scrolls 30 px, and a positive one moves towards the top.
    // At either end the offset stays as it is and nothing is laid out or repainted.
    const int delta = static_cast<int>(std::lround(wheel.deltaY * 120.0f));
    const int next = std::clamp(scrollOffset - delta, 0, std::max(0, contentHeight - listBounds.getHeight()));
    if (next == scrollOffset)
        return;
    scrollOffset = next;
    layoutRows();
    repaint();
}

bool SampleChooser::keyPressed(const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they can travel on to the parents.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (given.onClose)
        given.onClose();
    return true;
}

void SampleChooser::visibilityChanged()
{
    // Being visible is not enough to take the focus: the chooser must also be on screen with its
    // parents. The same check therefore runs when the parent hierarchy changes. Focus held by a
    // child counts as held.
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

void SampleChooser::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    const auto panelArea = panelBounds.toFloat();
    paintSoftShadow(g, panelArea, Theme::cardRadius);
    fillAndStrokeThemed(g, panelArea, Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(panelBounds.getX() + 14, panelBounds.getY() + headerHeight, panelBounds.getWidth() - 28, 1);
    {
        // The clip to the list lasts for this block only; the scroll thumb below is drawn without
        // it.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(listBounds);
        for (std::size_t i = 0; i < columnList.size(); ++i)
            paintColumn(g, columnList[i], static_cast<int>(i),
                        listBounds.getX() + (columnWidth + columnGap) * static_cast<int>(i));
    }
    // The thumb covers the same share of the list as the list does of the content. With a list of
    // 320 px, content of 640 and an offset of 160, it starts 80 px down and is 160 px high.
    if (contentHeight > listBounds.getHeight() && contentHeight > 0) {
        const float listHeight = static_cast<float>(listBounds.getHeight());
        g.setColour(themeColour(ThemeColour::outlineHover).withMultipliedAlpha(0.6f));
        g.fillRoundedRectangle(static_cast<float>(listBounds.getRight() - 7),
                               listBounds.getY() + static_cast<float>(scrollOffset) / contentHeight * listHeight, 6.0f,
                               listHeight * listHeight / static_cast<float>(contentHeight), 3.0f);
    }
}

void SampleChooser::paintColumn(juce::Graphics& g, const Column& column, int index, int x)
{
    const juce::Colour accent = bandPalette(index);
    const float top = static_cast<float>(listBounds.getY() - scrollOffset);
    const float width = static_cast<float>(columnWidth);
    const juce::Rectangle<float> tile(static_cast<float>(x), top, width, tileHeight);
    const float tileCorner = std::min(17.0f, Theme::cornerRadius);
    // The cast selects the byte overload of withAlpha, where 46 is out of 255; a plain int would
    // be ambiguous between that and the float overload.
    g.setColour(accent.withAlpha(static_cast<std::uint8_t>(46)));
    g.fillRoundedRectangle(tile, tileCorner);
    {
        // The 4 px strip is clipped to the tile's rounded shape, so that its left corners follow
        // the tile's.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path shape;
        shape.addRoundedRectangle(tile, tileCorner);
        g.reduceClipRegion(shape);
        g.setColour(accent);
        g.fillRect(tile.withWidth(4.0f));
    }
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont({12.0f, 700, 0.0f}).withExtraKerningFactor(0.158333f));
    g.drawText(core::utf8(column.name).toUpperCase(),
               juce::Rectangle<float>(x + 10.0f, top + 2.0f, width - 12.0f, 16.0f), juce::Justification::centredLeft,
               true);
    const std::size_t count = column.rows.size();
    const std::string subtitle = "vel " + std::to_string(column.lowVelocity) + "\xE2\x80\x93" +
                                 std::to_string(column.highVelocity) + "  \xC2\xB7  " + std::to_string(count) +
                                 (count == 1 ? " sample" : " samples");
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont({10.5f, 700, 0.0f}).withExtraKerningFactor(0.142857f));
    g.drawText(core::utf8(subtitle), juce::Rectangle<float>(x + 10.0f, top + 18.0f, width - 12.0f, 14.0f),
               juce::Justification::centredLeft, true);

    const juce::Colour text =
        (isDark(accent) ? juce::Colours::white : juce::Colour(0xFF141414u)).withAlpha(static_cast<std::uint8_t>(235));
    for (const Row& row : column.rows) {
        // Rows wholly outside the list are skipped; those partly inside are cut by the clip set in
        // paint.
        if (row.bounds.getBottom() < listBounds.getY() || row.bounds.getY() > listBounds.getBottom())
            continue;
        const auto box = row.bounds.toFloat();
        const float corner = std::min(box.getHeight() / 2.0f, Theme::cornerRadius);
        g.setColour(hoveredRow == row.number ? lightened(accent, hoverLighten) : accent);
        g.fillRoundedRectangle(box, corner);
        g.setColour(lightened(accent, outlineLighten));
        g.drawRoundedRectangle(box.reduced(0.5f), corner, 1.0f);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(static_cast<std::uint8_t>(36)),
                                                         box.getY(), juce::Colours::transparentWhite, box.getBottom()));
        g.fillRoundedRectangle(box, corner);
        g.setColour(text);
        g.setFont(makeFont({14.0f, 400, 0.0f}));
        // The text starts 8 px in and ends 28 px before the right edge, which leaves the 20 px
        // preview zone and a gap of 8.
        g.drawText(core::utf8(row.label),
                   juce::Rectangle<float>(box.getX() + 8.0f, box.getY(), std::max(0.0f, box.getWidth() - 36.0f),
                                          box.getHeight()),
                   juce::Justification::centredLeft, true);
        const float zone = std::min(box.getWidth(), static_cast<float>(previewZone));
        g.setColour(text.withAlpha(static_cast<std::uint8_t>(hoveredPreview == row.number ? 255 : 178)));
        g.fillPath(glyphPath(GlyphKind::play, box.withLeft(box.getRight() - zone), 12.0f));
        // Drawn last, so the white frame of the current sample lies over the fill and the thin
        // outline. An unknown current sample is 0 and matches no row.
        if (row.number == static_cast<int>(given.currentSample)) {
            g.setColour(juce::Colours::white);
            g.drawRoundedRectangle(box.reduced(0.75f), corner, 2.0f);
        }
    }
}

} // namespace bt6::ui::qubedit
