#pragma once

#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::library {

/// A small card with the model's selected sample set, its summary line, LOAD and Favorite. It holds nothing of its
/// own: every paint reads the selection. Message thread.
class DetailCard : public juce::Component {
public:
    explicit DetailCard(LibraryViewModel&);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    LibraryViewModel& model;
    widgets::B6Button loadButton{"LOAD", widgets::B6Button::Variant::Primary};
    widgets::B6Button favouriteButton{"Favorite", widgets::B6Button::Variant::Raised};
};

} // namespace bt6::ui::library
