#pragma once

#include "ui/shell/frame/LinkText.h"
#include "ui/widgets/choices/B6ViewTabs.h"

namespace bt6::ui::shell {

/// The band under the title bar: the view tabs and, at the right, the update notice.
class ViewBar : public TitledComponent {
public:
    ViewBar();

    void paint(juce::Graphics&) override;
    void resized() override;

    widgets::B6ViewTabs tabs{{"TRIGGER", "MIX", "MIDI", "LIBRARY"}};
    LinkText caption{"View caption", type::heading};
};

} // namespace bt6::ui::shell
