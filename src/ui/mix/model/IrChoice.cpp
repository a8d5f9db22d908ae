/*
 * Turns the backend's report on a lane's impulse response into a label and menu entries. Both go
 * through the same test for a user file and the same choice of factory index, so the label and the
 * ticked entry agree.
 */
#include "ui/mix/model/IrChoice.h"

#include "params/lane/IrSelection.h"

#include <optional>

namespace bt6::ui::mix {
namespace {

bool isUserFile(const IrChoice& choice)
{
    return choice.selected == state::IrSelection::byPath;
}

// The selected index wins if it is within the list, else the default index if that is; with five
// names, 7 selected and 2 as default, the result is 2.
std::optional<int> factoryIndexInUse(const IrChoice& choice)
{
    if (!isUserFile(choice))
        for (const int index : {choice.selected, choice.defaultIndex})
            if (index >= 0 && index < std::ssize(choice.factoryNames))
                return index;
    return std::nullopt;
}

} // namespace

std::string irDisplayName(std::string_view path)
{
    auto name = path.substr(path.find_last_of("/\\") + 1);
    // A leading dot is no extension, so ".room" stays whole, while "hall.v2.wav" becomes
    // "hall.v2".
    if (const auto dot = name.rfind('.'); dot != 0)
        name = name.substr(0, dot);
    return name.empty() ? "IR file" : std::string(name);
}

std::string irLabelFor(const IrChoice& choice)
{
    if (isUserFile(choice))
        return irDisplayName(choice.userPath);
    const auto index = factoryIndexInUse(choice);
    return index ? choice.factoryNames[static_cast<std::size_t>(*index)] : "—";
}

std::vector<IrMenuEntry> irMenuEntries(const IrChoice& choice)
{
    using Kind = IrMenuEntry::Kind;

    const int inUse = factoryIndexInUse(choice).value_or(-1);
    std::vector<IrMenuEntry> entries;
    for (const auto& name : choice.factoryNames) {
        // Taken before the entry is added, so the id equals the name's index in factoryNames.
        const auto id = static_cast<int>(entries.size());
        entries.push_back({id, name, id == inUse, Kind::Factory});
    }
    if (isUserFile(choice))
        entries.push_back({.label = irDisplayName(choice.userPath), .ticked = true, .kind = Kind::UserFile});
    entries.push_back({.label = "Load IR file…", .kind = Kind::LoadFile});
    return entries;
}

} // namespace bt6::ui::mix
