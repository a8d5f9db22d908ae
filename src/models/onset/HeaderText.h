#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace bt6::kitsense {

/// Reads the header of an onset network. It looks like JSON, but a key is simply the first `"key":` in the text.
/// Numbers are read the same way in every locale.
class HeaderText {
public:
    explicit HeaderText(std::string_view headerText) noexcept : text(headerText) {}

    /// A value that is no number reads as 0.
    int integer(std::string_view key, int fallback) const;
    double number(std::string_view key, double fallback) const;
    bool boolean(std::string_view key) const;
    /// Empty when absent or malformed, like `quoted`.
    std::vector<double> numbers(std::string_view key) const;
    std::string_view quoted(std::string_view key) const;

    /// The text after `marker`, up to `endMarker` if that follows; empty without the marker.
    HeaderText block(std::string_view marker, std::string_view endMarker) const noexcept;

    struct TensorEntry {
        std::string_view name;
        std::vector<int> shape;
    };

    /// Throws a model error for a malformed entry.
    std::vector<TensorEntry> tensorEntries() const;

private:
    std::optional<std::string_view> valueOf(std::string_view key) const;

    std::string_view text;
};

/// Truncated toward zero; 0 for what no `int` holds.
std::vector<int> wholeNumbers(const std::vector<double>& numbers);

} // namespace bt6::kitsense
