#pragma once

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {

/// The product's word mark.
class BrandLabel : public TitledComponent {
public:
    BrandLabel();

    void setCompact(bool);

    /// Of the compact mark.
    static int preferredWidth();

    void paint(juce::Graphics&) override;

private:
    bool compact = false;
};

} // namespace bt6::ui::shell
