/*
 * Shows one effect section enlarged on a centred card and asks its owner to close it on the
 * button, a click beside the card or Escape. `resized` works out `card` and `header`; painting and
 * the click test read them afterwards, so the three agree on where the card lies.
 */
#include "ui/mix/SectionZoom.h"

#include "ui/mix/scopes/PlotPaint.h"

namespace bt6::ui::mix {

SectionZoom::SectionZoom(StripHost& host, int laneIndex, SectionKind kind, std::function<void()> close)
    : TitledComponent(host.laneName(laneIndex) + " " + sectionName(kind) + " editor", juce::AccessibilityRole::dialogWindow),
      lane(laneIndex), laneName(host.laneName(lane)), stageName(stageTitle(isPreTrigger(kind))), onClose(std::move(close)),
      section(host, lane, kind, EffectSection::Size::Zoom)
{
    setWantsKeyboardFocus(true);
    closeButton.setTooltip("Shrink back to the console");
    closeButton.onClick = onClose;
    addAndMakeVisible(section);
    addAndMakeVisible(closeButton);
}

void SectionZoom::resized()
{
    constexpr int margins = 48, widestCard = 1040;

    // The card leaves 24 pixels on either side until it reaches its widest: a width of 800 gives
    // 752, one of 1200 gives 1040. The bound of 1 keeps the size positive while the component is
    // smaller than the margins.
    card = getLocalBounds().withSizeKeepingCentre(std::clamp(getWidth() - margins, 1, widestCard),
                                                  std::max(getHeight() - margins, 1));
    closeButton.setBounds(card.getRight() - 44, card.getY() + 10, 34, 34);

    auto area = card.reduced(14);
    // Ends the header 60 pixels short of the card's right edge, so the names stay clear of the
    // button, which begins at 44.
    header = area.removeFromTop(24).withTrimmedRight(46);
    area.removeFromTop(8);
    section.setBounds(area);
}

void SectionZoom::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    paintCardShadow(g, card);
    fillAndStroke(g, card.toFloat(), Theme::cardRadius, themeColour(ThemeColour::backgroundAlt), accentColour(lane));
    paintHeader(g);
}

void SectionZoom::paintHeader(juce::Graphics& g) const
{
    auto area = header;
    g.setColour(accentColour(lane));
    g.fillEllipse(area.removeFromLeft(9).withSizeKeepingCentre(9, 9).toFloat());
    area.removeFromLeft(8);
    paintText(g, laneName, type::heading, ThemeColour::textStrong, area.removeFromLeft(textWidthCeil(laneName, type::heading) + 2));
    paintText(g, stageName, type::caps, ThemeColour::textMuted, area.withTrimmedLeft(12));
}

void SectionZoom::mouseDown(const juce::MouseEvent& event)
{
    if (!card.contains(event.getPosition()))
        onClose();
}

bool SectionZoom::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    onClose();
    return true;
}

} // namespace bt6::ui::mix
