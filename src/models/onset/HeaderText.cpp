#include "models/onset/HeaderText.h"

#include "models/ModelError.h"
#include "models/ModelFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace bt6::kitsense {

namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view whiteSpace = " \t\r\n";
constexpr std::string_view blanks = " \t";

std::string_view skip(std::string_view text, std::string_view characters) noexcept
{
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

template <class Number>
std::optional<Number> takeNumber(std::string_view& text) noexcept
{
    text = skip(text, whiteSpace);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{})
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

template <class Number>
std::vector<Number> readList(std::string_view items)
{
    std::vector<Number> list;
    for (; const auto value = takeNumber<Number>(items); items = skip(items, ", "))
        list.push_back(*value);
    return list;
}

/// Takes the text up to `marker`, and the marker with it.
std::string_view takeUpTo(std::string_view& text, std::string_view marker)
{
    const auto at = text.find(marker);
    require(at != npos, ModelError::OnsetEntryMalformed);
    const auto before = text.substr(0, at);
    text.remove_prefix(at + marker.size());
    return before;
}

/// What stands between `open`, at the start of the text, and the next `close`.
std::string_view enclosed(std::string_view text, char open, char close) noexcept
{
    const auto end = text.find(close, 1);
    return text.starts_with(open) && end != npos ? text.substr(1, end - 1) : std::string_view{};
}

} // namespace

std::optional<std::string_view> HeaderText::valueOf(std::string_view key) const
{
    const std::string pattern = '"' + std::string(key) + "\":";
    const auto at = text.find(pattern);
    if (at == npos)
        return std::nullopt;
    return text.substr(at + pattern.size());
}

int HeaderText::integer(std::string_view key, int fallback) const
{
    auto value = valueOf(key);
    return value ? takeNumber<int>(*value).value_or(0) : fallback;
}

double HeaderText::number(std::string_view key, double fallback) const
{
    auto value = valueOf(key);
    return value ? takeNumber<double>(*value).value_or(0.0) : fallback;
}

bool HeaderText::boolean(std::string_view key) const
{
    return skip(valueOf(key).value_or(""), blanks).starts_with("true");
}

std::vector<double> HeaderText::numbers(std::string_view key) const
{
    return readList<double>(enclosed(skip(valueOf(key).value_or(""), whiteSpace), '[', ']'));
}

std::string_view HeaderText::quoted(std::string_view key) const
{
    return enclosed(skip(valueOf(key).value_or(""), blanks), '"', '"');
}

HeaderText HeaderText::block(std::string_view marker, std::string_view endMarker) const noexcept
{
    const auto rest = text.substr(std::min(text.find(marker), text.size()));
    return HeaderText(rest.substr(0, rest.find(endMarker)));
}

std::vector<HeaderText::TensorEntry> HeaderText::tensorEntries() const
{
    std::vector<TensorEntry> entries;
    auto rest = text.substr(std::min(text.find(format::onset::tensorsMarker), text.size()));
    while (rest.find(format::onset::entryMarker) != npos) {
        takeUpTo(rest, format::onset::entryMarker);
        takeUpTo(rest, "\"");
        const auto name = takeUpTo(rest, "\"");
        takeUpTo(rest, format::onset::shapeMarker);
        takeUpTo(rest, "[");
        entries.push_back({name, readList<int>(takeUpTo(rest, "]"))});
    }
    return entries;
}

std::vector<int> wholeNumbers(const std::vector<double>& numbers)
{
    std::vector<int> whole;
    for (const double number : numbers)
        whole.push_back(std::abs(number) <= std::numeric_limits<int>::max() ? static_cast<int>(number) : 0);
    return whole;
}

} // namespace bt6::kitsense
