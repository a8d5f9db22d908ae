/*
 * Draws JUCE's stock widgets, such as scroll bars, text fields, combo boxes, menus and tooltips,
 * in the colours and fonts of the theme. Colours take two routes: some drawing methods ask the
 * theme while painting, and others ask the component through findColour, so that a colour set on
 * one component wins. For the second route themeChanged() copies theme colours into JUCE's colour
 * ids, once at construction and again whenever the theme reports a change. Sizes and drawing are
 * separate calls from JUCE, so pairs such as the tooltip's bounds and its painting must agree on
 * padding, font and line limit.
 */
#include "ui/widgets/theme/B6LookAndFeel.h"

#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/sliders/B6HSlider.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/StockLookAndFeel.h"

namespace bt6::ui::widgets {
namespace {

// getTooltipBounds adds this padding and drawTooltip takes it away again, so both must use the
// same values.
constexpr int tooltipPadX = 7;
constexpr int tooltipPadY = 4;
constexpr int maxTooltipLines = 8;

juce::Rectangle<float> boxOf(int width, int height)
{
    return juce::Rectangle(width, height).toFloat();
}

void paintPopupBox(juce::Graphics& g, int width, int height)
{
    fillAndStrokeThemed(g, boxOf(width, height), Theme::cornerRadius, ThemeColour::popup, ThemeColour::outline);
}

} // namespace

B6LookAndFeel::B6LookAndFeel()
{
    setDefaultSansSerifTypefaceName(typefaceName);
    // The colours are filled before listening starts, so the object is complete when the first
    // notification can arrive.
    B6LookAndFeel::themeChanged();
    Theme::instance().addListener(this);
}

B6LookAndFeel::~B6LookAndFeel()
{
    // The theme holds a plain pointer to this object, which must be gone from its list before the
    // object is.
    Theme::instance().removeListener(this);
}

// setColour stores a fixed colour, not a link to the theme, so the whole table has to be copied
// again after each change. Colours set on a single component, as styleTextField does, are not
// touched by this.
void B6LookAndFeel::themeChanged()
{
    constexpr std::pair<int, ThemeColour> colours[] = {
        {juce::TooltipWindow::backgroundColourId, ThemeColour::popup},
        {juce::TooltipWindow::textColourId, ThemeColour::text},
        {juce::TooltipWindow::outlineColourId, ThemeColour::outline},
        {juce::PopupMenu::backgroundColourId, ThemeColour::popup},
        {juce::PopupMenu::textColourId, ThemeColour::text},
        {juce::PopupMenu::highlightedBackgroundColourId, ThemeColour::raised},
        {juce::PopupMenu::highlightedTextColourId, ThemeColour::textStrong},
        {juce::AlertWindow::backgroundColourId, ThemeColour::popup},
        {juce::AlertWindow::textColourId, ThemeColour::text},
        {juce::AlertWindow::outlineColourId, ThemeColour::outline},
        {juce::TextButton::buttonColourId, ThemeColour::raised},
        {juce::TextButton::textColourOffId, ThemeColour::text},
        {juce::ComboBox::backgroundColourId, ThemeColour::well},
        {juce::ComboBox::outlineColourId, ThemeColour::outline},
        {juce::TextEditor::backgroundColourId, ThemeColour::well},
        {juce::TextEditor::outlineColourId, ThemeColour::outline},
        {juce::TextEditor::focusedOutlineColourId, ThemeColour::accent},
    };
    for (const auto& [id, colour] : colours)
        setColour(id, themeColour(colour));
}

void B6LookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    const auto track = juce::Rectangle(x, y, width, height).toFloat();
    // The thumb is at most 6 pixels thick and centred across the track: a bar 14 wide leaves 4 on
    // each side. A thinner bar is filled across its full thickness.
    const float thickness = std::min(vertical ? track.getWidth() : track.getHeight(), 6.0f);
    const auto start = static_cast<float>(thumbStart), size = static_cast<float>(thumbSize);
    const auto thumb = vertical ? juce::Rectangle(track.getCentreX() - thickness / 2.0f, start, thickness, size)
                                : juce::Rectangle(start, track.getCentreY() - thickness / 2.0f, size, thickness);
    g.setColour(themeColour(ThemeColour::outlineHover, 0x99));
    g.fillRoundedRectangle(thumb, thickness / 2.0f);
}

void B6LookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Group 0 is JUCE's value for a button outside any radio group. Such a button keeps the stock
    // drawing, and only radio buttons get the ring below.
    if (button.getRadioGroupId() == 0)
        return LookAndFeel_V4::drawToggleButton(g, button, highlighted, down);

    const auto height = static_cast<float>(button.getHeight());
    // Everything scales from the font size: a button 20 high gets 15 for the text and a ring 16.5
    // across. Taller buttons keep those sizes, with the ring centred vertically.
    const float fontSize = std::min(0.75f * height, 15.0f), diameter = 1.1f * fontSize;
    const juce::Rectangle ring(4.0f, (height - diameter) / 2.0f, diameter, diameter);
    g.setColour(themeColour(ThemeColour::accent));
    g.drawEllipse(ring, 1.5f);
    // Reducing by a quarter of the diameter on each side leaves a dot half as wide as the ring.
    if (button.getToggleState())
        g.fillEllipse(ring.reduced(diameter / 4.0f));

    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(type::body).withHeight(fontSize));
    // Must come after setColour, which would replace the opacity. The ring is already drawn by
    // now, so only the text fades.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // The ring starts at 4 and the text at the diameter plus 10, which leaves a gap of about 6
    // pixels.
    g.drawFittedText(button.getButtonText(),
                     button.getLocalBounds().withTrimmedLeft(juce::roundToInt(diameter) + 10).withTrimmedRight(2),
                     juce::Justification::centredLeft, 10);
}

// Paints only the fill. JUCE asks for the outline in a separate call, and both use the same corner
// radius so that the edges meet.
void B6LookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto box = boxOf(width, height);
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(box, cornerRadiusFor(box));
}

void B6LookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;

    const auto box = boxOf(width, height);
    // A read-only field can hold the focus, for instance to copy from it, but keeps the thin
    // outline because nothing can be typed there.
    const bool typing = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(
        editor.findColour(typing ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    strokeInside(g, box, cornerRadiusFor(box), typing ? 2.0f : 1.0f);
}

void B6LookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // The outline colour acts as the switch: a label without a visible one is drawn the stock way,
    // and only the others get a rounded box.
    const auto outline = label.findColour(juce::Label::outlineColourId);
    if (outline.isTransparent())
        return LookAndFeel_V2::drawLabel(g, label);

    const ScopedDisabledLayer layer(g, label);
    const auto box = label.getLocalBounds().toFloat();
    fillAndStroke(g, box, cornerRadiusFor(box), label.findColour(juce::Label::backgroundColourId), outline);
    // During editing the label's own text editor shows the text, and painting it here as well
    // would double it.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont(label);
    const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // An area 40 high with a font 16 high allows two lines. The minimum of one still gives text to
    // a label lower than its font.
    const int maxLines = std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight()));
    g.setColour(label.findColour(juce::Label::textColourId));
    g.setFont(font);
    g.drawFittedText(label.getText(), area, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
}

int B6LookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    // A B6HSlider brings its own radius, so JUCE's layout of the track allows for the thumb that
    // this slider uses.
    return dynamic_cast<B6HSlider*>(&slider) != nullptr ? B6HSlider::thumbRadius
                                                        : LookAndFeel_V4::getSliderThumbRadius(slider);
}

void B6LookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                                       const juce::PopupMenu::Options&)
{
    // A menu's window is opaque, so what lies outside its rounded corners must be painted too.
    g.fillAll(themeColour(ThemeColour::background));
    paintPopupBox(g, width, height);
}

juce::Font B6LookAndFeel::getPopupMenuFont()
{
    return makeFont(type::menu);
}

void B6LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                 juce::ComboBox& comboBox)
{
    const auto box = boxOf(width, height);
    fillAndStroke(g, box, cornerRadiusFor(box), comboBox.findColour(juce::ComboBox::backgroundColourId),
                  comboBox.findColour(juce::ComboBox::outlineColourId));

    // The arrow's centre sits half the box's height in from the right edge: in a box of 100 by 24
    // that is x 88 and y 12.
    const float x = box.getRight() - box.getHeight() / 2.0f, y = box.getCentreY();
    juce::Path arrow;
    arrow.addTriangle(x - 3.0f, y - 1.5f, x + 3.0f, y - 1.5f, x, y + 2.0f);
    g.setColour(comboBox.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font B6LookAndFeel::getComboBoxFont(juce::ComboBox& comboBox)
{
    // The test for a chip comes first because its font does not depend on the height. Other boxes
    // use 85% of their height, up to 16: a box 18 high gets 15.3.
    if (dynamic_cast<B6DropChip*>(&comboBox) != nullptr)
        return makeFont(type::chip);
    return makeFont(type::body).withHeight(std::min(16.0f, 0.85f * static_cast<float>(comboBox.getHeight())));
}

void B6LookAndFeel::positionComboBoxText(juce::ComboBox& comboBox, juce::Label& label)
{
    // Clear of the rounded corner at the left and of the arrow at the right.
    const int height = comboBox.getHeight();
    label.setBounds(comboBox.getLocalBounds().withTrimmedLeft(height / 5).withTrimmedRight(height / 2));
    // The label keeps its own font, so it is set again with each layout and follows a change of
    // the box's height.
    label.setFont(getComboBoxFont(comboBox));
}

juce::PopupMenu::Options B6LookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& comboBox, juce::Label& label)
{
    constexpr int itemsPerColumn = 18;
    // The whole-number division adds a column for each full 18 items, so 40 items ask for at least
    // three.
    const auto options = LookAndFeel_V4::getOptionsForComboBoxPopupMenu(comboBox, label)
                             .withMinimumNumColumns(comboBox.getNumItems() / itemsPerColumn + 1);

    // Hosts do not all stack a plug-in's own windows above its editor, so the menu opens inside the editor.
    auto& root = edit::findEditorRoot(comboBox);
    // When the search ends at the box itself there is no editor around it, and a menu cannot
    // sensibly open inside its own box.
    return &root == &comboBox ? options : options.withParentComponent(&root);
}

juce::Rectangle<int> B6LookAndFeel::getTooltipBounds(const juce::String& tip, juce::Point<int> pointer,
                                                     juce::Rectangle<int> parentArea)
{
    const auto lines = juce::StringArray::fromLines(tip);
    int width = 0;
    // The widest line sets the width, so each line of the tip fits without wrapping.
    for (const auto& line : lines)
        width = std::max(width, textWidthCeil(line, type::note) + 2 * tooltipPadX);
    const int lineHeight = static_cast<int>(std::ceil(type::note.size));
    // An empty tip still gets the height of one line, and lines past the eighth add none.
    const int height = std::clamp(lines.size(), 1, maxTooltipLines) * lineHeight + 2 * tooltipPadY;

    // The tip opens towards the middle of the area. In an area 800 wide that starts at 0, a tip
    // 100 wide goes to x 588 for a pointer at 700 and to x 124 for a pointer at 100.
    const int x = pointer.x > parentArea.getCentreX() ? pointer.x - width - 12 : pointer.x + 24;
    const int y = pointer.y > parentArea.getCentreY() ? pointer.y - height - 6 : pointer.y + 6;
    // A large tip can still stick out after the choice of side, so it is moved back in, and shrunk
    // if it is larger than the area.
    return juce::Rectangle(x, y, width, height).constrainedWithin(parentArea);
}

void B6LookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& tip, int width, int height)
{
    paintPopupBox(g, width, height);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(type::note));
    g.drawFittedText(tip, juce::Rectangle(width, height).reduced(tooltipPadX, tooltipPadY),
                     juce::Justification::centredLeft, maxTooltipLines);
}

juce::Font B6LookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return makeFont(type::body);
}

juce::Font B6LookAndFeel::getAlertWindowTitleFont()
{
    return makeFont(type::title);
}

juce::Font B6LookAndFeel::getAlertWindowMessageFont()
{
    return makeFont(type::menu);
}

juce::Font B6LookAndFeel::getAlertWindowFont()
{
    return makeFont(type::body);
}

void B6LookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                 juce::TextLayout& textLayout)
{
    drawAlertBoxWithIconInside(*this, g, alert, textLayout);
}

// Sets the colours on the field itself, where they take precedence over those of the look and
// feel. A caller that wants a different one must set it after this call.
void styleTextField(juce::TextEditor& field)
{
    constexpr std::pair<int, ThemeColour> colours[] = {
        {juce::TextEditor::backgroundColourId, ThemeColour::well},
        {juce::TextEditor::textColourId, ThemeColour::textStrong},
        {juce::TextEditor::outlineColourId, ThemeColour::outline},
        {juce::TextEditor::focusedOutlineColourId, ThemeColour::accent},
        {juce::TextEditor::highlightColourId, ThemeColour::accentWash},
        {juce::TextEditor::highlightedTextColourId, ThemeColour::textStrong},
        {juce::CaretComponent::caretColourId, ThemeColour::accent},
    };
    for (const auto& [id, colour] : colours)
        field.setColour(id, themeColour(colour));
    // Also restyles text that the field already holds, which setting the font for new text alone
    // would not do.
    field.applyFontToAllText(makeFont(type::body));
    // Typing straight after the field takes the focus then replaces the old text.
    field.setSelectAllWhenFocused(true);
}

} // namespace bt6::ui::widgets
