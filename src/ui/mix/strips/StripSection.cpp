/*
 * Frames one effect of a lane: it lays out a header of buttons and heading, stacks the added
 * components below it, and dims them to match the state. Two things decide that state, the
 * effect's switch and the blocked reason; a change of either ends in applyDimming, which sets the
 * alphas and repaints. The layout is worked out afresh from the metrics, the item list and the
 * visibility of the buttons, so whatever changes one of these has to be followed by resized. That
 * pass also stores the heading's area, which paint reads later.
 */
#include "ui/mix/strips/StripSection.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::mix {
namespace {

using Variant = widgets::B6IconButton::Variant;

constexpr float blockedAlpha = 0.35f;
constexpr float switchedOffAlpha = 0.85f;

} // namespace

StripSection::StripSection(StripHost& stripHost, int laneIndex, juce::String headerTitle, juce::String name,
                           std::string_view switchSuffix)
    : TitledComponent(name + " section"), host(stripHost), lane(laneIndex), title(std::move(headerTitle)),
      toggle(host, lane, name + " on", switchSuffix, name + " on/off"),
      previewButton(widgets::Icon::Headphones, name + " PREVIEW", Variant::Frameless),
      expandButton(widgets::Icon::Expand, name + " expand", Variant::Frameless)
{
    toggle.onSwitched = [this] { applyDimming(); };
    addAndMakeVisible(toggle);
    addChildComponent(previewButton);
    addChildComponent(expandButton);
    // Items are added after the shield and would otherwise lie above it and still take clicks.
    shield.setAlwaysOnTop(true);
    addChildComponent(shield);
}

void StripSection::addItem(Component& component, int height, bool grow)
{
    // The section keeps a bare pointer to the component, so the caller owns it and must keep it
    // alive as long as the section lays out or dims its items.
    addAndMakeVisible(component);
    items.push_back({&component, height, grow});
    applyDimming();
    resized();
}

// With the default metrics the frame takes 7 + 16 + 6 = 29. Items of 40 and 20 add 46 and 26 with
// their gaps, which makes 101.
int StripSection::preferredHeight() const
{
    int height = metrics.headerTop + metrics.headerHeight + metrics.bottomPad;
    for (const auto& item : items)
        height += metrics.itemGap + item.height;
    return height;
}

void StripSection::enablePreAudition(AuditionMode mode)
{
    previewMode = mode;
    previewButton.setTooltip("Solo the input as it sounds after this effect");
    previewButton.onClick = [this] {
        // A click while this mode is already on turns the audition off. The button's own look is
        // not touched here; it follows the host in refreshPreview.
        host.setAudition(lane, host.auditionMode(lane) == previewMode ? AuditionMode::Off : previewMode);
    };
    previewButton.setVisible(true);
    refreshPreview();
    resized();
}

void StripSection::refreshPreview()
{
    // Without the first test, a section that has no preview mode would count as active whenever
    // the lane's audition is off.
    const bool active = previewMode != AuditionMode::Off && host.auditionMode(lane) == previewMode;
    if (previewButton.getToggleState() != active) {
        previewButton.setToggleState(active, juce::dontSendNotification);
        previewButton.setLit(active);
    }
}

void StripSection::setExpandable(std::function<void()> onExpand)
{
    expandButton.onClick = std::move(onExpand);
    expandButton.setTooltip("Expand this section for editing");
    expandButton.setVisible(true);
    resized();
}

void StripSection::setExpandShown(bool shown)
{
    // A section that was never made expandable has no callback, so a request to show the button is
    // ignored.
    shown = shown && expandButton.onClick != nullptr;
    if (expandButton.isVisible() == shown)
        return;
    expandButton.setVisible(shown);
    resized();
}

void StripSection::mouseDoubleClick(const juce::MouseEvent&)
{
    // The button's visibility is the one condition for both ways to expand, so hiding it disables
    // the double-click too.
    if (expandButton.isVisible())
        juce::NullCheckedInvocation::invoke(expandButton.onClick);
}

void StripSection::setBlockedReason(const juce::String& reason)
{
    if (std::exchange(blockedReason, reason) == reason)
        return;
    shield.setTooltip(reason);
    shield.setVisible(isBlocked());
    applyDimming();
}

void StripSection::applyDimming()
{
    const float headerAlpha = isBlocked() ? blockedAlpha : 1.0f;
    for (auto* button : std::initializer_list<Component*>{&toggle, &previewButton, &expandButton})
        button->setAlpha(headerAlpha);
    // While blocked, header and items share 0.35. Otherwise the header stays at 1, and the items
    // are at 1 when the effect is on and at 0.85 when it is off, so the switch itself never looks
    // disabled by being off.
    for (const auto& item : items)
        item.component->setAlpha(isBlocked() || isLive() ? headerAlpha : switchedOffAlpha);
    // The heading is painted by the section and not by a child, so its colour changes only with a
    // repaint.
    repaint();
}

juce::Rectangle<int> StripSection::headerArea() const
{
    return getLocalBounds().reduced(metrics.sidePad, 0).withY(metrics.headerTop).withHeight(metrics.headerHeight);
}

juce::Rectangle<int> StripSection::contentArea() const
{
    auto area = getLocalBounds().reduced(metrics.sidePad, 0);
    area.removeFromTop(metrics.headerTop + metrics.headerHeight);
    area.removeFromBottom(metrics.bottomPad);
    return area;
}

void StripSection::resized()
{
    layOutHeader();
    layOutItems();
    shield.setBounds(getLocalBounds());
}

void StripSection::layOutHeader()
{
    const int side = metrics.buttonSize;
    auto area = headerArea();
    toggle.setBounds(
        area.removeFromLeft(metrics.toggleWidth).withSizeKeepingCentre(metrics.toggleWidth, metrics.toggleHeight));
    area.removeFromLeft(6);
    // A hidden button takes neither its room nor its gap, and the heading gets both.
    if (previewButton.isVisible()) {
        previewButton.setBounds(area.removeFromLeft(side).withSizeKeepingCentre(side, side));
        area.removeFromLeft(6);
    }
    if (expandButton.isVisible()) {
        expandButton.setBounds(area.removeFromRight(side).withSizeKeepingCentre(side, side));
        area.removeFromRight(8);
    }
    headingArea = area;
}

void StripSection::layOutItems()
{
    const auto growing = static_cast<int>(std::ranges::count_if(items, &Item::grow));
    // Only height beyond the preferred one is shared out. At 131 with 101 preferred and two
    // growing items, each gets 15 more; a section that is too short gives a share of 0 rather than
    // a negative one.
    const int share = growing > 0 ? std::max(getHeight() - preferredHeight(), 0) / growing : 0;

    auto area = contentArea();
    for (const auto& item : items) {
        area.removeFromTop(metrics.itemGap);
        item.component->setBounds(area.removeFromTop(item.height + (item.grow ? share : 0)));
    }
}

void StripSection::paint(juce::Graphics& g)
{
    const auto panel = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, panel, cornerRadiusFor(panel), ThemeColour::raised, ThemeColour::divider);
    if (g.clipRegionIntersects(headingArea))
        paintHeading(g);
}

void StripSection::paintHeading(juce::Graphics& g) const
{
    constexpr float badgeGap = 8.0f, narrowestText = 0.72f;

    // Where both do not fit, the title and the badge are squeezed alike.
    const auto titleFont = makeFont(type::section).withHeight(metrics.titleSize),
               badgeFont = makeFont(metrics.badgeType);
    const float titleWidth = textWidth(title, titleFont), badgeWidth = textWidth(badge, badgeFont);
    const float wanted = titleWidth + (badge.isEmpty() ? 0.0f : badgeWidth + badgeGap);
    // A title of 60 and a badge of 40 want 108 with the gap. In 81 pixels the factor is 0.75, so
    // the title gets 45 and the badge 30, and 6 are left between them. The limit of 1 keeps a
    // roomy header from stretching its text.
    const float squeeze = std::min(static_cast<float>(headingArea.getWidth()) / wanted, 1.0f);

    // The alpha set on the buttons does not reach this text, so the blocked dimming is applied to
    // its colour.
    const auto muted = themeColour(ThemeColour::textMuted).withMultipliedAlpha(isBlocked() ? blockedAlpha : 1.0f);
    auto area = headingArea;
    g.setColour(isLive() ? accentColour(lane) : muted);
    g.setFont(titleFont);
    g.drawFittedText(title, area.removeFromLeft(static_cast<int>(std::ceil(squeeze * titleWidth))),
                     juce::Justification::centredLeft, 1, narrowestText);
    g.setColour(muted);
    g.setFont(badgeFont);
    g.drawFittedText(badge, area.removeFromRight(static_cast<int>(squeeze * badgeWidth)),
                     juce::Justification::centredRight, 1, narrowestText);
}

void StripSection::paintOverChildren(juce::Graphics& g)
{
    if (!isBlocked())
        return;
    // Drawn above the children, the reason keeps its full strength while the items beneath it are
    // dimmed.
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::label));
    g.drawFittedText(blockedReason, contentArea(), juce::Justification::centred, 2);
}

} // namespace bt6::ui::mix
