#include "models/ShuffleStream.h"

#include "platform/System.h"

#include <numeric>
#include <utility>

namespace bt6::kitsense {

ShuffleStream::ShuffleStream() noexcept : hasSeed(platform::secureRandomBytes(seed)) {}

ShuffleStream::~ShuffleStream()
{
    fmt::wipe(seed.data(), seed.size());
    fmt::wipe(block.data(), block.size());
}

std::uint32_t ShuffleStream::next() noexcept
{
    if (blockPosition == block.size()) {
        std::array<std::uint8_t, sizeof counter> message;
        fmt::writeLE<std::uint64_t>(message.data(), counter++);
        fmt::blake2bKeyed(block, message, seed);
        blockPosition = 0;
    }
    return fmt::readU32(&block[std::exchange(blockPosition, blockPosition + sizeof(std::uint32_t))]);
}

std::uint32_t ShuffleStream::below(std::uint32_t limit) noexcept
{
    const std::uint32_t unevenDraws = -limit % limit;
    std::uint32_t draw = next();
    while (draw < unevenDraws)
        draw = next();
    return draw % limit;
}

WipedVector<int> ShuffleStream::permutation(int count)
{
    WipedVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    for (int i = count - 1; hasSeed && i > 0; --i)
        std::swap(order[i], order[below(static_cast<std::uint32_t>(i) + 1)]);
    return order;
}

} // namespace bt6::kitsense
