/*
 * Builds the toolbar's pop-up menus from fixed tables and the model's current state. The sort and
 * filter builders number their items from 1 as they add them and record what each number stands
 * for, so a caller shows the menu and looks the result up in the returned map. Nothing here
 * changes the model.
 */
#include "ui/community/PaneMenus.h"

#include <array>
#include <vector>

namespace bt6::ui::community {
namespace {

using namespace logic::sortKey;

// The key is read for Item rows alone; the 0 in headers and separators is filler.
struct SortEntry {
    enum Kind : std::uint8_t { Item = 0, Header = 1, Separator = 2 };
    Kind kind;
    std::uint8_t key;
    const char* text;
};

constexpr std::array<SortEntry, 17> sortTable{{
    {SortEntry::Item, bestMatch, "Best match"},
    {SortEntry::Item, trending, "Trending"},
    {SortEntry::Item, newest, "Newest"},
    {SortEntry::Separator, 0, ""},
    {SortEntry::Header, 0, "POPULAR"},
    {SortEntry::Item, topRated, "Top rated"},
    {SortEntry::Item, mostLiked, "Most liked"},
    {SortEntry::Item, mostGets, "Most gets"},
    {SortEntry::Separator, 0, ""},
    {SortEntry::Header, 0, "WHAT\xe2\x80\x99S INSIDE"},
    {SortEntry::Item, mostDynamic, "Most dynamic groups"},
    {SortEntry::Item, mostRoundRobins, "Most round robins"},
    {SortEntry::Item, mostArticulations, "Most articulations"},
    {SortEntry::Item, mostSamples, "Most samples"},
    {SortEntry::Item, smallest, "Smallest size"},
    {SortEntry::Separator, 0, ""},
    {SortEntry::Item, name, "Name A to Z"},
}};

struct FilterSpec {
    const char* title;
    std::vector<std::uint32_t> values;
};

// The vectors allocate, so this table cannot be constexpr like the sort table; it is built on the
// first call and shared after that.
const std::array<FilterSpec, 3>& filterTable()
{
    static const std::array<FilterSpec, 3> table{{
        {"DYNAMIC GROUPS", {2, 4, 8, 16, 24}},
        {"ROUND ROBINS", {2, 3, 4, 6}},
        {"ARTICULATIONS", {2, 3, 4, 6}},
    }};
    return table;
}

} // namespace

SortMenu makeSortMenu(const logic::CommunityModel& model)
{
    SortMenu out;
    int id = 0;
    for (const auto& entry : sortTable) {
        const auto text = juce::String::fromUTF8(entry.text);
        if (entry.kind == SortEntry::Separator) {
            out.menu.addSeparator();
        } else if (entry.kind == SortEntry::Header) {
            out.menu.addSectionHeader(text);
        } else {
            // Headers and separators take no number, so Newest is 3 and Top rated, two table rows
            // further on, is 4. Zero stays free because JUCE reports it for a dismissed menu.
            ++id;
            const bool enabled = entry.key != bestMatch || model.recordedDrum.has_value();
            out.menu.addItem(id, text, enabled, entry.key == model.filters().sort());
            out.keys[id] = entry.key;
        }
    }
    return out;
}

FilterMenu makeFilterMenu(const logic::CommunityModel& model)
{
    FilterMenu out;
    int id = 0;
    for (const auto filter : logic::minimumFilters) {
        // The enum's value is the index, so the table's order has to follow the enum.
        const auto& spec = filterTable()[static_cast<std::size_t>(filter)];
        const auto current = model.minimum(filter);
        if (filter != logic::MinimumFilter::DynamicGroups)
            out.menu.addSeparator();
        out.menu.addSectionHeader(spec.title);
        // Ids run on across the filters: a first group with five values uses 1 to 6, and the next
        // "Any" is 7. A current minimum that is not in the table leaves its group without a tick.
        out.menu.addItem(++id, "Any", true, current == 0);
        out.choices[id] = {filter, 0};
        for (const auto value : spec.values) {
            out.menu.addItem(++id, juce::String(value) + "+", true, current == value);
            out.choices[id] = {filter, value};
        }
    }
    return out;
}

juce::PopupMenu makeShareMenu()
{
    juce::PopupMenu menu;
    // These ids are fixed constants, so the caller compares the result with them and needs no map.
    menu.addItem(shareOneItem, "A QUB");
    menu.addItem(shareFolderItem, "A folder of samples");
    return menu;
}

} // namespace bt6::ui::community
