#include "ui/editor/community/CommunityAvailability.h"

namespace bt6::ui::editor {

CommunityAvailability& communityAvailability() noexcept
{
    static CommunityAvailability state = CommunityAvailability::unknown;
    return state;
}

int& agreedTermsVersion() noexcept
{
    static int version = 0;
    return version;
}

} // namespace bt6::ui::editor
