#pragma once

#include <span>
#include <string>
#include <vector>

namespace bt6::ui::mix {

struct IrMenuEntry {
    enum class Kind { Factory, UserFile, LoadFile };

    int factoryId = -1;
    std::string label;
    bool ticked = false;
    Kind kind = Kind::Factory;

    bool operator==(const IrMenuEntry&) const = default;
};

/// What a lane's reverb uses and could use, as the backend reports it.
struct IrChoice {
    std::span<const std::string> factoryNames;
    int selected = -1;
    std::string userPath;
    int defaultIndex = -1;
};

/// The file's name without its extension.
std::string irDisplayName(std::string_view path);
std::string irLabelFor(const IrChoice&);
std::vector<IrMenuEntry> irMenuEntries(const IrChoice&);

} // namespace bt6::ui::mix
