#pragma once

#include "core/ErrorCode.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace bt6::fmt {

/// A failure: the code says which rule failed, the message where and with which values.
struct Error {
    ErrorCode code = ErrorCode::ReadIo;
    std::string message;

    bool operator==(const Error&) const = default;
};

/// The value of an operation that only succeeds or fails.
struct Unit {};

/// A value or an `Error`. Both convert to it, so a function returns either as it is.
template <typename T>
class [[nodiscard]] Result {
public:
    template <typename U = T>
    requires(std::is_convertible_v<U, T> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : stored(std::in_place, std::forward<U>(value))
    {}
    Result(Error error) noexcept : failure(std::move(error)) {}

    static Result ok(T value) { return Result(std::move(value)); }

    bool hasValue() const noexcept { return stored.has_value(); }
    explicit operator bool() const noexcept { return hasValue(); }

    /// Only on success.
    T& value() & { return stored.value(); }
    const T& value() const& { return stored.value(); }
    T&& value() && { return std::move(stored).value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    /// Meaningful only on failure; a success holds the default error.
    const Error& error() const& noexcept { return failure; }
    Error&& error() && noexcept { return std::move(failure); }

private:
    std::optional<T> stored;
    Error failure;
};

/// A failure that converts to the result of any value type.
[[nodiscard]] inline Error failWith(ErrorCode code, std::string message)
{
    return {code, std::move(message)};
}

/// The message of a failure that has no wording of its own, such as "E8133".
inline std::string errorWithCode(int code)
{
    return 'E' + std::to_string(code);
}

} // namespace bt6::fmt

/// Evaluates a `Result` and returns its error from the calling function when it failed.
#define BT6_TRY(...)                                                                                                   \
    do {                                                                                                               \
        if (auto bt6Tried = (__VA_ARGS__); !bt6Tried)                                                                  \
            return std::move(bt6Tried).error();                                                                        \
    } while (false)

/// Like `BT6_TRY`, and declares `name` as the value on success.
#define BT6_TRY_VALUE(name, ...)                                                                                       \
    auto name##Tried = (__VA_ARGS__);                                                                                  \
    if (!name##Tried)                                                                                                  \
        return std::move(name##Tried).error();                                                                         \
    auto& name = *name##Tried
