#pragma once

#include "ui/widgets/services/Accessibility.h"

#include <optional>

namespace bt6::ui::shell {

/// What the processor says about Kit mode.
struct KitStatus {
    bool kitPreparing = false;
    bool kitOverloaded = false;
    bool eventDiffers = false; ///< The host's event plays differently from its audio file.
    bool fileBusy = false;     ///< The progress box is saying enough.
};

/// A small card that says why Kit mode is silent. Clicks pass through it.
class KitPrepareNotice6 : public TitledComponent {
public:
    enum class Kind { Preparing = 1, Overloaded = 2, EventDiffers = 3 };

    /// The most urgent notice that applies.
    static std::optional<Kind> kindFor(const KitStatus&);

    KitPrepareNotice6();

    Kind getKind() const noexcept { return kind; }
    void setKind(Kind);

    /// Sizes the card and centres it on `target`, or near the top of `host` when that is empty.
    void place(juce::Rectangle<int> host, juce::Rectangle<int> target);

    void paint(juce::Graphics&) override;

private:
    Kind kind = Kind::Preparing;
};

} // namespace bt6::ui::shell
