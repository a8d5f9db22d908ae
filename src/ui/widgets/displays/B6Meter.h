#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::widgets {

/// A vertical bar that fills from the bottom. Its owner writes the fields and repaints; clicks pass through it.
class B6Meter : public TitledComponent {
public:
    explicit B6Meter(const juce::String& name);

    void paint(juce::Graphics&) override;

    int accentLane = noAccentLane;
    float level = 0.0f; ///< The filled share of the height, 0 to 1.
};

} // namespace bt6::ui::widgets
