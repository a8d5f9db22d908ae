/*
 * Holds two process-wide values as function-local statics, returned by reference so that callers
 * read and write them directly.
 */
#include "ui/editor/community/CommunityAvailability.h"

namespace bt6::ui::editor {

CommunityAvailability& communityAvailability() noexcept
{
    static CommunityAvailability value = CommunityAvailability::unknown;
    return value;
}

int& agreedTermsVersion() noexcept
{
    static int version = 0;
    return version;
}

} // namespace bt6::ui::editor
