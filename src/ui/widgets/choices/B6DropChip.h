#pragma once

#include "ui/widgets/theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::widgets {

/// The drop-down choice. Its menu and font come from `B6LookAndFeel`.
class B6DropChip : public juce::ComboBox, public Theme::Listener {
public:
    explicit B6DropChip(const juce::String& name);
    ~B6DropChip() override;

    void themeChanged() override;
    void paint(juce::Graphics&) override;

    /// Arrows step through the items. Return is left to the shell; the menu opens by mouse only.
    bool keyPressed(const juce::KeyPress&) override;
};

} // namespace bt6::ui::widgets
