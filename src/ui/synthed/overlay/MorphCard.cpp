#include "ui/synthed/overlay/MorphCard.h"

#include "ui/synthed/logic/GlyphPath.h"
#include "ui/synthed/logic/MorphListing.h"
#include "ui/synthed/overlay/MorphBrowser.h"
#include "ui/synthed/overlay/PadArt.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/DropChevron.h"

#include <cmath>

namespace bt6::ui::synthed {
namespace {

constexpr juce::uint32 onFill = 0xFF54EAFF, offFill = 0xFF172124;
constexpr juce::uint32 onText = 0xFF0A0E0F, hoverText = 0xFFE1F0F3, offText = 0xFF869BA0;
constexpr juce::uint32 hoverOutline = 0x8054EAFF;
constexpr juce::uint8 dimAlpha = 0x6C;
constexpr TypeSpec nameType = type::label;
constexpr TypeSpec cellType = type::button;
const juce::Rectangle<int> nameBox{136, 32, 136, 24};

juce::Colour whiteAt(juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha(alpha);
}

} // namespace

SynthEditOverlay::SkinToggle::SkinToggle() : Button("Morph enable")
{
    setTitle("Morph enable");
    setButtonText("Morph enable");
    setClickingTogglesState(true);
}

void SynthEditOverlay::SkinToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const float b = static_cast<float>(getHeight()) / 32.0f;
    const bool on = getToggleState();
    const juce::Rectangle<float> square(4.0f * b, 4.0f * b, 19.0f * b, 19.0f * b);
    const float radius = std::min(9.5f * b, Theme::cornerRadius);
    g.setColour(juce::Colour(on ? onFill : offFill));
    g.fillRoundedRectangle(square, radius);
    g.setColour(on ? whiteAt(0x59) : highlighted ? juce::Colour(hoverOutline) : whiteAt(0x1A));
    g.drawRoundedRectangle(square.reduced(0.5f), radius, 1.0f);

    juce::Path power;
    power.addCentredArc(13.5f * b, 14.0f * b, 4.0f * b, 4.0f * b, 0.0f, 0.72f, 5.5632f, true);
    power.startNewSubPath(13.5f * b, 8.5f * b);
    power.lineTo(13.5f * b, 13.5f * b);
    g.setColour(juce::Colour(on ? onText : highlighted ? hoverText : offText));
    g.strokePath(power, roundStroke(std::max(1.6f * b, 1.2f)));
}

SynthEditOverlay::SelectButton::SelectButton() : Button("Select morph")
{
    setTitle("Select morph");
}

void SynthEditOverlay::SelectButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const float radius = cornerRadiusFor(bounds);
    g.setColour(themeColour(ThemeColour::well));
    g.fillRoundedRectangle(bounds, radius);
    g.setColour(themeColour(highlighted ? ThemeColour::outlineHover : ThemeColour::outline));
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);
    widgets::drawDropChevron(g, bounds.translated(0.0f, down ? 1.0f : 0.0f));
    const float inset = getWidth() / 12 < 3 ? 2.0f : static_cast<float>(getWidth() / 12);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(nameType));
    g.drawText("Select...", bounds.reduced(inset, 0.0f).translated(0.0f, down ? 1.0f : 0.0f),
               juce::Justification::centredLeft, false);
}

SynthEditOverlay::Pad::Pad(SynthEditOverlay& owner) : overlay(owner)
{
    setName("Morph pad");
    setTitle("Morph pad");
    setTooltip(juce::String::fromUTF8("Drag \xE2\x80\x94 HUE across, MIX down"));
}

std::unique_ptr<juce::AccessibilityHandler> SynthEditOverlay::Pad::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::slider);
}

void SynthEditOverlay::Pad::mouseDown(const juce::MouseEvent& event)
{
    overlay.beginSynthGesture();
    applyPoint(event.position);
}

void SynthEditOverlay::Pad::mouseDrag(const juce::MouseEvent& event)
{
    applyPoint(event.position);
}

void SynthEditOverlay::Pad::mouseUp(const juce::MouseEvent&)
{
    overlay.endSynthGesture();
}

void SynthEditOverlay::Pad::applyPoint(juce::Point<float> point)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    overlay.record.morphHue = w > 0.0f ? std::clamp(point.x / w, 0.0f, 1.0f) : 0.0f;
    overlay.setMorphAmount(h > 0.0f ? std::clamp(point.y / h, 0.0f, 1.0f) : 0.0f);
    overlay.writeRecord();
    repaint();
}

void SynthEditOverlay::Pad::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float radius = cornerRadiusFor(bounds);
    {
        const juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(bounds, radius);
        g.setColour(themeColour(ThemeColour::plot));
        g.fillPath(clip);
        g.reduceClipRegion(clip);

        const auto& art = PadArt::get();
        const int frame = std::clamp(overlay.padFrame, 0, PadArt::frameCount - 1);
        const auto source = PadArt::frame(frame);
        const double hue = std::clamp(static_cast<double>(overlay.record.morphHue), 0.0, 1.0);
        const std::array<float, 3> opacities{1.0f, hue <= 0.5 ? static_cast<float>(std::sqrt(1.0 - 2.0 * hue)) : 0.0f,
                                             hue > 0.5 ? static_cast<float>(std::sqrt(2.0 * hue - 1.0)) : 0.0f};
        for (std::size_t layer = 0; layer < art.layers.size(); ++layer) {
            if (!(opacities[layer] > 0.0f))
                continue;
            g.setOpacity(opacities[layer]);
            g.drawImage(art.layers[layer], 0, 0, getWidth(), getHeight(), source.getX(), source.getY(),
                        source.getWidth(), source.getHeight());
        }
        g.setOpacity(1.0f);
        const float s = bounds.getWidth() / static_cast<float>(PadArt::frameSize);
        const double amount = overlay.morphAmountPct() / 100.0;
        const int marker = std::clamp<int>(overlay.record.morphVariation, 1, PadArt::markerCount) - 1;
        g.drawImage(art.markers[static_cast<std::size_t>(marker)],
                    juce::Rectangle<float>(bounds.getWidth() * static_cast<float>(hue) - 19.0f * s,
                                           bounds.getHeight() * static_cast<float>(amount) - 20.5f * s, 38.0f * s,
                                           41.0f * s));
    }
    g.setColour(themeColour(ThemeColour::divider));
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);
}

SynthEditOverlay::Variations::Variations(SynthEditOverlay& owner) : overlay(owner)
{
    setName("Morph variations");
    setTitle("Morph variations");
}

std::unique_ptr<juce::AccessibilityHandler> SynthEditOverlay::Variations::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::radioButton);
}

juce::Rectangle<float> SynthEditOverlay::Variations::cellBounds(int cell) const
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float column = static_cast<float>(cell % 2), row = static_cast<float>(cell / 2);
    return {column * w / 2.0f + 1.0f, row * h / 4.0f + 1.0f, std::max(w / 2.0f - 2.0f, 0.0f),
            std::max(h / 4.0f - 2.0f, 0.0f)};
}

void SynthEditOverlay::Variations::hover(int cell)
{
    if (std::exchange(hovered, cell) != cell)
        repaint();
}

void SynthEditOverlay::Variations::mouseMove(const juce::MouseEvent& event)
{
    hover(logic::variationCellAt(event.position.x, event.position.y, getWidth(), getHeight()));
}

void SynthEditOverlay::Variations::mouseEnter(const juce::MouseEvent& event)
{
    mouseMove(event);
}

void SynthEditOverlay::Variations::mouseExit(const juce::MouseEvent&)
{
    hover(-1);
}

void SynthEditOverlay::Variations::mouseUp(const juce::MouseEvent& event)
{
    const int cell = logic::variationCellAt(event.position.x, event.position.y, getWidth(), getHeight());
    if (cell < 0)
        return;
    overlay.record.morphVariation = static_cast<std::uint8_t>(cell + 1);
    overlay.writeRecord();
    overlay.pad->repaint();
    overlay.cards[logic::morphCard]->repaint();
    repaint();
}

void SynthEditOverlay::Variations::paint(juce::Graphics& g)
{
    if (getWidth() <= 1 || getHeight() <= 1)
        return;
    for (int cell = 0; cell < 8; ++cell) {
        const auto r = cellBounds(cell);
        const float radius = cornerRadiusFor(r);
        const bool selected = overlay.record.morphVariation == cell + 1;
        const bool lit = !selected && hovered == cell;
        g.setColour(juce::Colour(selected ? onFill : offFill));
        g.fillRoundedRectangle(r, radius);
        g.setColour(selected ? whiteAt(0x59) : lit ? juce::Colour(hoverOutline) : whiteAt(0x1A));
        g.drawRoundedRectangle(r.reduced(0.5f), radius, 1.0f);
        g.setColour(juce::Colour(selected ? onText : lit ? hoverText : offText));
        g.setFont(makeFont(cellType));
        g.drawText(juce::String(cell + 1), r, juce::Justification::centred, false);
    }
}

void SynthEditOverlay::buildMorphCard()
{
    morphSwitch = std::make_unique<SkinToggle>();
    morphSwitch->setToggleState(record.morphOn, juce::dontSendNotification);
    morphSwitch->onClick = [this] {
        record.morphOn = morphSwitch->getToggleState();
        writeRecord();
        cards[logic::morphCard]->repaint();
    };
    selectButton = std::make_unique<SelectButton>();
    selectButton->onClick = [this] { toggleMorphBrowser(!browser->isVisible()); };
    if (deps.morphPath)
        if (const auto path = deps.morphPath(lane); !path.empty())
            browser->setSelectedPath(path);
}

double SynthEditOverlay::morphAmountPct() const
{
    return rawValue(laneParamId("synth.morph"), 0.0f);
}

void SynthEditOverlay::setMorphAmount(double fraction)
{
    if (deps.params == nullptr)
        return;
    if (auto* parameter = deps.params->getParameter(laneParamId("synth.morph")))
        shell::setAsGesture(*parameter,
                            parameter->convertTo0to1(parameter->getNormalisableRange().snapToLegalValue(
                                static_cast<float>(fraction * 100.0))));
}

void SynthEditOverlay::toggleMorphBrowser(bool show)
{
    if (show) {
        browser->rescan();
        browser->toFront(false);
    }
    browser->setVisible(show && showMorph);
    repaint();
}

void SynthEditOverlay::chooseMorphFile(const std::string& path)
{
    if (deps.loadMorph) {
        if (const auto error = deps.loadMorph(lane, path); !error.empty()) {
            browser->message = juce::String::fromUTF8(error.c_str());
            browser->repaint();
            cards[logic::morphCard]->repaint();
            repaint();
            return;
        }
    }
    browser->setSelectedPath(path);
    const juce::String text = juce::String::fromUTF8(path.c_str());
    if (juce::File::isAbsolutePath(text))
        rememberMorphFolder(juce::File(text).getParentDirectory());
    browser->setVisible(false);
    cards[logic::morphCard]->repaint();
    repaint();
}

void SynthEditOverlay::rememberMorphFolder(const juce::File& folder)
{
    if (deps.setLastMorphFolder && folder.isDirectory())
        deps.setLastMorphFolder(folder.getFullPathName().toStdString());
}

juce::String SynthEditOverlay::morphCardName() const
{
    const auto path = deps.morphPath ? deps.morphPath(lane) : std::string();
    if (path.empty())
        return {};
    auto name = juce::String::fromUTF8(logic::morphDisplayName(path).c_str());
    if (deps.morphError && !deps.morphError(lane).empty())
        name += " (missing)";
    return name;
}

void SynthEditOverlay::paintMorphCard(juce::Graphics& g)
{
    const auto box = nameBox.toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::well, ThemeColour::outline);
    if (const auto name = morphCardName(); name.isNotEmpty()) {
        const bool failed = deps.morphError && !deps.morphError(lane).empty();
        paintText(g, name, nameType, failed ? ThemeColour::warning : ThemeColour::textStrong, nameBox.reduced(8, 0),
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    }
    const int cardWidth = cards[logic::morphCard]->getWidth();
    paintText(g, "VARIATION", type::caps, ThemeColour::textMuted, {146, 64, cardWidth - 154, 14},
              juce::Justification::centredLeft);
    paintText(g, juce::String::fromUTF8("HUE \xE2\x86\x92 \xC2\xB7 MIX \xE2\x86\x93"), type::caps,
              ThemeColour::textMuted, {8, 194, 128, 14}, juce::Justification::centred);
}

void SynthEditOverlay::paintMorphCardOver(juce::Graphics& g)
{
    if (record.morphOn)
        return;
    g.setColour(juce::Colours::black.withAlpha(dimAlpha));
    for (const juce::Component* c : std::initializer_list<const juce::Component*>{pad.get(), variations.get()}) {
        const auto r = c->getBounds().toFloat();
        g.fillRoundedRectangle(r, cornerRadiusFor(r));
    }
}

} // namespace bt6::ui::synthed
