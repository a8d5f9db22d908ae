#include "ui/widgets/theme/SoftwareTarget.h"

namespace bt6::ui::paint {
namespace {

using SoftwareContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;

/// The renderer keeps its states on a stack that it does not show; a member pointer formed through a derived class
/// reaches it.
struct StateOf : SoftwareContext {
    static SoftwareState& in(juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr auto stack = &StateOf::stack;
        return *(renderer.*stack).operator->();
    }
};

} // namespace

SoftwareState* softwareStateOf(juce::Graphics& g) noexcept
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
    return renderer == nullptr ? nullptr : &StateOf::in(*renderer);
}

} // namespace bt6::ui::paint
