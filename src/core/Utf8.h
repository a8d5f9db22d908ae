#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace bt6::core {

/// UTF-8 text as a `juce::String`, whose own constructor garbles literals that are not ASCII.
inline juce::String utf8(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

} // namespace bt6::core
