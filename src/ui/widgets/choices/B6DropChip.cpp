/*
 * Paints a combo box as a themed chip with its own chevron and keeps its colours in step with the
 * theme. It listens to the theme from construction to destruction, and themeChanged() writes the
 * colours into the component's colour table, where the combo box and its look-and-feel can find
 * them.
 */
#include "ui/widgets/choices/B6DropChip.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

B6DropChip::B6DropChip(const juce::String& name) : ComboBox(name)
{
    setTitle(name);
    // The first colours must be set by hand, since no theme change has happened yet. The qualified
    // name makes it plain that a constructor does not dispatch to an override in a derived class.
    B6DropChip::themeChanged();
    Theme::instance().addListener(this);
}

B6DropChip::~B6DropChip()
{
    // Without this the theme would keep a pointer to a destroyed listener.
    Theme::instance().removeListener(this);
}

void B6DropChip::themeChanged()
{
    setColour(textColourId, themeColour(ThemeColour::textStrong));
    setColour(backgroundColourId, themeColour(ThemeColour::well));
    setColour(outlineColourId, themeColour(ThemeColour::outline));
    setColour(arrowColourId, themeColour(ThemeColour::textMuted));
    repaint();
}

void B6DropChip::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    // Passing true counts the child label too, so the outline stays lit while the pointer is over
    // the text.
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::well,
                        isMouseOver(true) && isEnabled() ? ThemeColour::outlineHover : ThemeColour::outline);

    const float right = box.getRight() - std::max(0.3f * box.getHeight(), 6.0f);
    // At a height of 20 the chevron is 7 wide, 3.85 deep and ends 6 before the right edge.
    const float width = std::min(0.38f * box.getHeight(), 7.0f);
    const float top = box.getCentreY() - 0.275f * width, bottom = box.getCentreY() + 0.275f * width;
    g.setColour(themeColour(ThemeColour::textMuted));
    g.strokePath(polyline({{right - width, top}, {right - width / 2.0f, bottom}, {right, top}}), roundStroke(1.4f));

    // Its label shows the chosen item; with none, the chip names what is to be chosen.
    if (getSelectedId() == 0 && getTextWhenNothingSelected().isNotEmpty()) {
        g.setFont(getLookAndFeel().getComboBoxFont(*this));
        g.drawFittedText(getTextWhenNothingSelected(), getLocalBounds().withTrimmedRight(getHeight()).reduced(8, 0),
                         juce::Justification::centredLeft, 1);
    }
}

bool B6DropChip::keyPressed(const juce::KeyPress& key)
{
    // The test comes first, so the combo box does not see Return and the key goes on to the parent
    // components.
    return key != juce::KeyPress::returnKey && ComboBox::keyPressed(key);
}

} // namespace bt6::ui::widgets
