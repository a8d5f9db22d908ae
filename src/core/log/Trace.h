#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace bt6::diag {

/// One number of a trace event. Flags and enumerators are integers.
struct TraceValue {
    constexpr TraceValue() = default;
    constexpr TraceValue(std::floating_point auto value) noexcept : isReal(true), real(value) {}

    template <typename T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) constexpr TraceValue(T value) noexcept
        : integer(static_cast<std::int64_t>(value))
    {}

    bool isReal = false;
    std::int64_t integer = 0;
    double real = 0.0;
};

/// The numbers of a trace event, written in braces: `{lane, hitCount, levelDb}`. It never allocates.
class TraceArgs {
public:
    static constexpr std::size_t capacity = 48;

    constexpr TraceArgs() = default;
    constexpr TraceArgs(std::initializer_list<TraceValue> values) noexcept
    {
        for (const auto value : values)
            add(value);
    }

    /// Drops what goes beyond the capacity.
    constexpr void add(TraceValue value) noexcept
    {
        if (count < capacity)
            slots[count++] = value;
    }

    constexpr std::span<const TraceValue> values() const noexcept { return {slots.data(), count}; }

private:
    std::array<TraceValue, capacity> slots{};
    std::size_t count = 0;
};

} // namespace bt6::diag

namespace bt6::core {

/// The text of a trace event, such as "D 0x0501 3 -1 0.5 | lane".
std::string formatTraceLine(std::uint16_t code, const diag::TraceArgs& args, std::string_view note = {});

/// The pieces of `formatTraceLine`, for events that grow beyond one `TraceArgs`.
std::string& appendTraceCode(std::string& text, std::uint16_t code);
std::string& appendStateValue(std::string& text, diag::TraceValue value);

} // namespace bt6::core
