#pragma once

#include <array>

// Applying a change `from` -> `to` to a record that may have moved on since: what the change left alone stays.

namespace bt6::ui::editor {

template <typename Field>
void takeIfChanged(Field& current, const Field& from, const Field& to)
{
    if (from != to)
        current = to;
}

template <typename Field, std::size_t count>
void takeIfChanged(std::array<Field, count>& current, const std::array<Field, count>& from,
                   const std::array<Field, count>& to)
{
    for (std::size_t i = 0; i < count; ++i)
        takeIfChanged(current[i], from[i], to[i]);
}

template <typename Record>
void takeChangedFields(Record& current, const Record& from, const Record& to, auto... fields)
{
    (takeIfChanged(current.*fields, from.*fields, to.*fields), ...);
}

} // namespace bt6::ui::editor
