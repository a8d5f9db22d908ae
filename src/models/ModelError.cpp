#include "models/ModelError.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace bt6::kitsense {

void throwModelError(ModelError code)
{
    throw std::runtime_error('E' + std::to_string(static_cast<int>(code)));
}

int modelErrorNumber(std::string_view message) noexcept
{
    unsigned number = 0;
    if (message.starts_with('E'))
        std::from_chars(message.data() + 1, message.data() + message.size(), number);
    return static_cast<int>(number);
}

} // namespace bt6::kitsense
