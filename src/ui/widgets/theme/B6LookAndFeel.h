/*
 * Declares the hooks through which JUCE asks how stock widgets are drawn, measured and given
 * fonts. JUCE makes these calls on the message thread while it paints or lays out a component, and
 * a hook that is not overridden here falls back to `LookAndFeel_V4`. Components hold no ownership
 * of their look-and-feel, so the object must outlive those that use it.
 */
#pragma once

#include "ui/widgets/theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::widgets {

/// Makes JUCE's stock controls, menus, tooltips and alerts follow the theme. Set on the editor's top component.
class B6LookAndFeel : public juce::LookAndFeel_V4, public Theme::Listener {
public:
    B6LookAndFeel();
    ~B6LookAndFeel() override;

    void themeChanged() override;

    // `thumbStart` and `thumbSize` run along the bar's long axis: they are a y and a height when
    // `vertical` is true, an x and a width otherwise.
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    // JUCE paints this below the text and calls `drawTextEditorOutline` after it, above the
    // children.
    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    int getSliderThumbRadius(juce::Slider&) override;

    void drawPopupMenuBackgroundWithOptions(juce::Graphics&, int width, int height,
                                            const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonWidth,
                      int buttonHeight, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    // The text is a child label, which paints over what `drawComboBox` has drawn.
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tip, juce::Point<int> pointer,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& tip, int width, int height) override;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    // The alert window measures its text with these fonts before it is painted, so they affect its
    // size too.
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    /// JUCE's alert box, drawn by `drawAlertBoxWithIconInside`.
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
};

/// Gives a text field the look of the kit's fields.
void styleTextField(juce::TextEditor&);

} // namespace bt6::ui::widgets
