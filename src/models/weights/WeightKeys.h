#pragma once

#include "core/bytes/Crypto.h"

namespace bt6::kitsense {

/// The two keys of a weights container.
struct WeightKeys {
    using Key = fmt::RatchetCipher::Key;

    Key contentKey{}; ///< Encrypts and authenticates the body.
    Key rowKey{};     ///< Decides which rows of the large matrices are stored out of place.

    /// The settings BT6_WEIGHTS_CONTENT_KEY and BT6_WEIGHTS_ROW_KEY in the environment, 64 hexadecimal digits each.
    /// One that is absent or malformed has its default, which opens the shipped weights.
    static WeightKeys fromSettings();

    ~WeightKeys()
    {
        fmt::wipe(contentKey.data(), contentKey.size());
        fmt::wipe(rowKey.data(), rowKey.size());
    }
};

} // namespace bt6::kitsense
