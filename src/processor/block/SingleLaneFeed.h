#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Audio thread. Files the unsplit input in the audition cache; without `record`, the cache forgets that stretch.
inline void cacheMainInput(ProcessorContext& context, engine::ConstStereoSpan input,
                           const engine::TransportSnapshot& transport, bool record, bool knownSilent = false) noexcept
{
    constexpr std::size_t source = engine::mainInputSource;
    OriginalAuditionCache::ChannelPointers left{}, right{};
    left[source] = input.left.data();
    right[source] = input.right.data();
    context.auditionCache.processBlock(OriginalAuditionCache::Feed::MainInput, left, right, 1u << source, transport,
                                       input.frames(), record, knownSilent ? 1u << source : 0u);
}

/// What the lanes are fed while they hear no stems.
inline params::InputMode singleLaneMode(const ProcessorContext& context) noexcept
{
    return context.inputMode() == params::InputMode::Live ? params::InputMode::Live : params::InputMode::Drum;
}

} // namespace bt6
