#include "ui/library/page/LibraryModes.h"

#include <algorithm>

namespace bt6::ui::library {
namespace {

constexpr int kick = 0, snare = 1, toms = 3, ride = 4;

} // namespace

CommunityGate communityGate(std::string_view mode, bool communityAvailable, bool termsAgreed)
{
    if (mode != "community" || !communityAvailable)
        return CommunityGate::Off;
    return termsAgreed ? CommunityGate::Open : CommunityGate::Terms;
}

ModeVisibility modeVisibility(std::string_view mode, bool communityAvailable, bool termsAgreed)
{
    const auto gate = communityGate(mode, communityAvailable, termsAgreed);
    const bool browser = mode == "browser";
    return {.matchPanes = !browser && gate == CommunityGate::Off,
            .browserPanes = browser,
            .communityPane = gate == CommunityGate::Open,
            .termsCard = gate == CommunityGate::Terms};
}

int modeRadioIndex(std::string_view mode, int itemCount)
{
    const int index = mode == "browser" ? 1 : mode == "community" ? 2 : 0;
    return index < itemCount ? index : 0;
}

int categoryOfLane(int lane)
{
    switch (lane) {
    case kick: return 0;
    case snare: return 1;
    case toms: return 2;
    default: return 3;
    }
}

int chipGroupOfLane(int lane)
{
    return std::clamp(lane, kick, ride);
}

std::string chipGroupName(int group)
{
    static constexpr std::array<const char*, 6> names{"kick", "snare", "hh", "tom", "cymbal", "unknown"};
    return names[static_cast<std::size_t>(std::clamp(group, 0, 5))];
}

} // namespace bt6::ui::library
