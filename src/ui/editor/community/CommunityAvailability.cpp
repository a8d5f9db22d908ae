#include "ui/editor/community/CommunityAvailability.h"

namespace bt6::ui::editor {

CommunityAvailability& communityAvailability() noexcept
{
    static CommunityAvailability value = CommunityAvailability::unknown;
    return value;
}

} // namespace bt6::ui::editor
