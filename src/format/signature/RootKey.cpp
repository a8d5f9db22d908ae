/*
 * Holds the one root key of the process, which begins as the build setting and can be replaced at
 * run time. Reading and replacing it take the same mutex.
 */
#include "format/signature/RootKey.h"

#include <charconv>
#include <mutex>

namespace bt6::fmt {
namespace {

PublicKey configuredKey()
{
    constexpr std::string_view hex = BT6_PUBLISHER_ROOT_KEY;
    static_assert(hex.empty() || hex.size() == 2 * sizeof(PublicKey), "the root key takes 64 hexadecimal digits");

    PublicKey key{};
    // Each pair of digits fills one byte: digits 6 and 7 go to key[3].
    for (std::size_t digit = 0; digit != hex.size(); digit += 2)
        std::from_chars(&hex[digit], &hex[digit] + 2, key[digit / 2], 16);
    return key;
}

struct Setting {
    std::mutex mutex;
    PublicKey key = configuredKey();
};

Setting& setting()
{
    static Setting instance;
    return instance;
}

} // namespace

PublicKey publisherRootKey()
{
    const std::scoped_lock lock{setting().mutex};
    // The copy is made while the lock is still held.
    return setting().key;
}

void setPublisherRootKey(const PublicKey& key)
{
    const std::scoped_lock lock{setting().mutex};
    setting().key = key;
}

} // namespace bt6::fmt
