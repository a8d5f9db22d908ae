/*
 * Hands out process-wide object ids from one atomic counter, starting at 1.
 */
#include "ara/model/ObjectId.h"

#include <atomic>

namespace bt6::ara {

ObjectId newObjectId() noexcept
{
    static std::atomic<ObjectId> last{noObject};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace bt6::ara
