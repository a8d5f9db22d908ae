/*
 * Lists the EQ bands that are on, as chips or rows, with a button at the end that adds another. A
 * click changes the stage, and the stage's band listener brings the result back through `refresh`,
 * which shows or hides the rows and lays them out again. There is one row for each possible band
 * from the start, so its index stays the band's index. The nested buttons hold no band values of
 * their own and read the stage whenever they paint.
 */
#include "ui/mix/eq/EqBandList.h"

#include "ui/mix/scopes/PlotPaint.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::mix {
namespace {

using juce::Justification;

constexpr int rowHeight = 28;
constexpr int chipHeight = 18;
constexpr int rowPadding = 8;

void drawPlusGlyph(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const float side = std::min(area.getWidth(), area.getHeight());
    // The lower bound keeps the strokes visible in a small chip: below a side of about 13 pixels,
    // 9 percent would be thinner than 1.2.
    const float thickness = std::max(0.09f * side, 1.2f), length = 0.48f * side;
    juce::Path plus;
    plus.addRectangle(area.withSizeKeepingCentre(thickness, length));
    plus.addRectangle(area.withSizeKeepingCentre(length, thickness));
    g.setColour(colour);
    g.fillPath(plus);
}

/// Takes the round badge that begins a row, and the gap after it, from the row's content.
juce::Rectangle<int> takeBadge(juce::Rectangle<int>& content)
{
    // A row 28 high gives a badge of 20, and with the gap 28 pixels are taken from the left.
    // `content` is changed in place, so what is drawn next starts after the badge.
    const int diameter = content.getHeight() - rowPadding;
    const auto badge = content.removeFromLeft(diameter).withSizeKeepingCentre(diameter, diameter);
    content.removeFromLeft(rowPadding);
    return badge;
}

/// A row's face, tinted by `wash`.
void paintRowFace(juce::Graphics& g, juce::Rectangle<int> row, juce::Colour outline, juce::Colour wash)
{
    const auto face = row.reduced(1).toFloat();
    fillAndStroke(g, face, cornerRadiusFor(face), themeColour(ThemeColour::raised), outline);
    g.setColour(wash);
    g.fillRoundedRectangle(face, cornerRadiusFor(face));
}

ThemeColour outlineFor(bool highlighted)
{
    return highlighted ? ThemeColour::outlineHover : ThemeColour::divider;
}

} // namespace

// The cross at the right end of a band's chip or row. It is a child of that row and takes its own
// clicks, so removing a band does not select it first.
class EqBandList::RemoveButton final : public juce::Button {
public:
    RemoveButton(EqBandList& owner, int bandIndex) : Button({}), list(owner), band(bandIndex)
    {
        setNameAndTitle(*this, "Remove EQ band " + juce::String(band + 1));
        setTooltip("Remove this band");
        // The row of a removed band is hidden and not destroyed, so this button outlives its own
        // click.
        onClick = [this] { list.stage.removeBand(band); };
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool) override
    {
        const auto centre = getLocalBounds().toFloat().getCentre();
        const auto side = static_cast<float>(std::min(getWidth(), getHeight()));
        if (highlighted) {
            g.setColour(themeColour(ThemeColour::danger, 51));
            g.fillEllipse(squareAround(centre, side));
        }

        const auto box = squareAround(centre, 0.4f * side);
        auto cross = polyline({box.getTopLeft(), box.getBottomRight()});
        cross.addPath(polyline({box.getTopRight(), box.getBottomLeft()}));
        // A selected chip is filled with the accent, where the muted cross would be hard to see,
        // so it takes the colour of the chip's number. A selected row is only washed with the tint
        // and keeps the muted cross.
        const bool onAccent = list.compact && list.stage.selectedBand() == band;
        g.setColour(themeColour(highlighted ? ThemeColour::danger : onAccent ? ThemeColour::plot : ThemeColour::textMuted));
        g.strokePath(cross, roundStroke(std::max(0.08f * side, 1.1f)));
    }

private:
    EqBandList& list;
    const int band;
};

// One band's button, drawn as a chip or a row to suit the list. Bands count from 0 in the code and
// from 1 in what the user sees.
class EqBandList::BandRow final : public juce::Button {
public:
    BandRow(EqBandList& owner, int bandIndex) : Button({}), list(owner), band(bandIndex), remove(owner, bandIndex)
    {
        setNameAndTitle(*this, "EQ band " + number());
        setTooltip("Click to edit this band");
        addAndMakeVisible(remove);
        onClick = [this] { list.stage.selectBand(band); };
    }

    // A square at the right end, as wide as the row is high, less its inset: 22 pixels in a row of
    // 28, 16 in a chip of 18.
    void resized() override { remove.setBounds(getLocalBounds().removeFromRight(getHeight()).reduced(list.compact ? 1 : 3)); }

    void paintButton(juce::Graphics& g, bool highlighted, bool) override
    {
        const bool selected = list.stage.selectedBand() == band;
        list.compact ? paintChip(g, selected, highlighted) : paintRow(g, selected, highlighted);
    }

private:
    juce::String number() const { return juce::String(band + 1); }

    void paintChip(juce::Graphics& g, bool selected, bool highlighted) const
    {
        const auto chip = getLocalBounds().toFloat();
        const float radius = cornerRadiusFor(chip, Theme::smallRadius);
        if (selected) {
            g.setColour(accentColour(list.stage.lane));
            g.fillRoundedRectangle(chip, radius);
        } else {
            fillAndStrokeThemed(g, chip, radius, ThemeColour::well, outlineFor(highlighted));
        }
        paintText(g, number(), type::caps, selected ? ThemeColour::plot : ThemeColour::text,
                  getLocalBounds().withTrimmedLeft(5));
    }

    void paintRow(juce::Graphics& g, bool selected, bool highlighted) const
    {
        const int lane = list.stage.lane;
        paintRowFace(g, getLocalBounds(), selected ? accentColour(lane) : themeColour(outlineFor(highlighted)),
                     laneTint(lane, selected ? 56 : 0));

        // Leaves out the remove button's square as well as the padding, so that long values do not
        // run beneath the cross.
        auto content = getLocalBounds().reduced(rowPadding, 0).withTrimmedRight(getHeight());
        const auto badge = takeBadge(content);
        g.setColour(laneTint(lane, selected ? 255 : 140));
        g.fillEllipse(badge.toFloat());
        paintText(g, number(), type::caps, ThemeColour::plot, badge, Justification::centred);

        const auto& values = list.stage.band(band);
        // Filter types without a gain show their frequency alone, though the band still stores a
        // gain value.
        const auto gain = hasGain(values.type) ? "   " + formatEqGain(values.gainDb) : "";
        const auto colour = selected || highlighted ? ThemeColour::textStrong : ThemeColour::text;
        paintText(g, namesOf(values.type).row, type::caps, colour, content.removeFromLeft(72));
        g.setFont(makeFont(type::body));
        g.drawFittedText(formatEqFreq(values.freqHz) + " Hz" + gain, content, Justification::centredLeft, 1);
    }

    EqBandList& list;
    const int band;
    RemoveButton remove;
};

// The last item of the list, which opens the menu of band types. It keeps its place after the
// visible bands, so it moves as they come and go.
class EqBandList::AddRow final : public juce::Button {
public:
    explicit AddRow(EqBandList& owner) : Button("EQ add band"), list(owner)
    {
        setTitle("Add EQ band");
        onClick = [this] { list.showAddMenu(); };
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool) override
    {
        // With no free band the button is disabled, and pointing at it must not light it up.
        const bool lit = highlighted && isEnabled();
        list.compact ? paintChip(g, lit) : paintRow(g, lit);
    }

private:
    void paintChip(juce::Graphics& g, bool lit) const
    {
        const int lane = list.stage.lane;
        const auto chip = getLocalBounds().toFloat();
        fillAndStroke(g, chip, cornerRadiusFor(chip, Theme::smallRadius), laneTint(lane, lit ? 76 : 41), laneTint(lane, 230));
        drawPlusGlyph(g, chip, accentColour(lane));
    }

    void paintRow(juce::Graphics& g, bool lit) const
    {
        const int lane = list.stage.lane;
        paintRowFace(g, getLocalBounds(), themeColour(outlineFor(lit)), laneTint(lane, lit ? 26 : 0));

        auto content = getLocalBounds().reduced(rowPadding, 0);
        const auto badge = takeBadge(content).toFloat();
        fillAndStroke(g, badge, badge.getHeight() / 2.0f, laneTint(lane, lit ? 71 : 41), accentColour(lane));
        drawPlusGlyph(g, badge, accentColour(lane));
        paintText(g, "ADD BAND", type::caps, lit ? ThemeColour::textStrong : ThemeColour::text, content);
    }

    EqBandList& list;
};

EqBandList::EqBandList(EqStage& eqStage, bool compactForm)
    : TitledComponent(eqStage.pre ? "Pre-trigger EQ bands" : "EQ bands"), stage(eqStage), compact(compactForm),
      addRow(std::make_unique<AddRow>(*this))
{
    // Rows are made once, in band order, and start hidden; `refresh` relies on that order to match
    // them with the stage.
    for (int band = 0; band < eqBandCount; ++band)
        addChildComponent(*rows.emplace_back(std::make_unique<BandRow>(*this, band)));
    addAndMakeVisible(*addRow);
    // Nothing takes this listener off again, which is why the list has to last as long as its
    // stage.
    stage.addBandListener([this] { refresh(); });
    refresh();
}

// Defined here because `unique_ptr` needs the complete row classes to destroy them, and the header
// only declares them.
EqBandList::~EqBandList() = default;

void EqBandList::refresh()
{
    for (int band = 0; const auto& row : rows)
        row->setVisible(stage.band(band++).on);

    const bool hasRoom = stage.firstFreeBand().has_value();
    addRow->setEnabled(hasRoom);
    addRow->setAlpha(hasRoom ? 1.0f : 0.4f);
    addRow->setTooltip(hasRoom ? "Add a band: pick its type" : "All 8 bands are in use");
    // Showing or hiding a child does not change the list's own size, so the layout has to be asked
    // for by hand.
    resized();
    repaint();
}

void EqBandList::resized()
{
    std::vector<Component*> shown;
    for (const auto& row : rows)
        if (row->isVisible())
            shown.push_back(row.get());
    if (compact)
        return layOutChips(shown);

    auto area = getLocalBounds();
    for (auto* row : shown)
        row->setBounds(area.removeFromTop(rowHeight));
    addRow->setBounds(area.removeFromTop(rowHeight));
}

void EqBandList::layOutChips(const std::vector<Component*>& shown)
{
    constexpr int fullWidth = 42, leastWidth = 28, wideGap = 10, narrowGap = 5;

    auto line = getLocalBounds().withSizeKeepingCentre(getWidth(), std::min(getHeight(), chipHeight));
    // At least 1, since the widths below are divided by it even when no band is on.
    const int count = std::max(static_cast<int>(shown.size()), 1);
    // The width left for each chip once a gap after every chip and the square add button are taken
    // off.
    const auto widthWith = [&](int gap) { return (getWidth() - count * gap - line.getHeight()) / count; };
    const int gap = widthWith(wideGap) >= fullWidth ? wideGap : narrowGap;
    const int width = std::clamp(widthWith(gap), leastWidth, fullWidth);

    for (auto* chip : shown) {
        chip->setBounds(line.removeFromLeft(width));
        line.removeFromLeft(gap);
    }
    addRow->setBounds(line.removeFromLeft(line.getHeight()));
}

void EqBandList::showAddMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("ADD BAND");
    // No current type is passed, because the new band does not have one yet.
    addEqTypeItems(menu, *this, std::nullopt, [this](auto type) { stage.addBand(type); });
    menu.showMenuAsync(edit::menuOptionsFor(*addRow));
}

} // namespace bt6::ui::mix
