#pragma once

#include "core/Lane.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::edit {

/// A bit for each lane that is heard. Solos count only in Kit mode.
unsigned audibleLaneMask(const core::PerLane<bool>& muted, const core::PerLane<bool>& soloed, bool kitMode) noexcept;

/// Mute and solo for the current lane's stem.
class StemButtons : public TitledComponent {
public:
    static constexpr int width = 84;

    StemButtons(juce::AudioProcessorValueTreeState&, shell::ParamUndo&);

    /// Shows the parameters of that lane. Cheap enough for every tick.
    void refresh(int lane);

    unsigned audibleLanes() const noexcept;

    void resized() override;

private:
    struct Switch {
        widgets::B6IconButton button;
        const char* const suffix;
        const char* const verb;
        core::PerLane<const std::atomic<float>*> values{};

        core::PerLane<bool> states() const noexcept;
    };

    void toggle(const Switch&);

    shell::ParamUndo& undo;
    const std::atomic<float>* const inputMode;
    Switch mute{{'M', "Mute selected stem"}, "mute", "Mute"};
    Switch solo{{'S', "Solo selected stem"}, "solo", "Solo"};
    int shownLane = -1;
};

} // namespace bt6::ui::edit
