#include "params/Catalogue.h"

#include "params/CatalogueRows.h"

#include <algorithm>
#include <numeric>

namespace bt6::params {
namespace {

constexpr std::string_view inputModes[] = {"Live", "Drum", "Kit"};
constexpr std::string_view midiChannels[] = {"ANY", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                             "9",   "10", "11", "12", "13", "14", "15", "16"};
constexpr std::string_view sendModes[] = {"OFF", "SEND", "RECEIVE"};
constexpr std::string_view duckGroups[] = {"A", "B", "C", "D"};
constexpr std::string_view waves[] = {"Exponential", "Trapezoid", "Triangle", "Saw", "Sine", "Square", "Cluster"};
constexpr std::string_view filterModes[] = {"LP", "BP", "HP"};
constexpr std::string_view oscillatorRatios[] = {"Sub", "Unison", "Fifth", "Snare", "Octave"};
constexpr std::string_view gauges[] = {"PEAK", "RMS"};
constexpr std::string_view alignments[] = {"PHASE", "TRANSIENT"};
constexpr std::string_view bandTypes[] = {"Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch"};

struct ChoiceList {
    std::string_view id; ///< with a leading dot, the end of an id
    ChoiceItems items;
};

constexpr ChoiceList choiceLists[] = {
    {"input.mode", inputModes},
    {"input.midiChannel", midiChannels},
    {"duck.mode", sendModes},
    {"bleed.mode", sendModes},
    {"duck.group", duckGroups},
    {".synth.wave", waves},
    {".synth.noisemode", filterModes},
    {".synth.fmode", filterModes},
    {".synth.osc2ratio", oscillatorRatios},
    {".det.gauge", gauges},
    {".align.mode", alignments},
    {".type", bandTypes},
};

constexpr ChoiceItems findChoiceItems(std::string_view id)
{
    for (const auto& list : choiceLists)
        if (list.id.starts_with('.') ? id.ends_with(list.id) : id == list.id)
            return list.items;
    return {};
}

/// A short text that is put together at compile time.
class Text {
public:
    /// Writes `number`, which is below 100, in place of each '#'.
    constexpr void append(std::string_view pattern, int number = 0)
    {
        for (const char c : pattern) {
            if (c == '#' && number >= 10)
                chars[length++] = static_cast<char>('0' + number / 10);
            chars[length++] = c == '#' ? static_cast<char>('0' + number % 10) : c;
        }
    }

    constexpr std::string_view view() const { return {chars, length}; }

private:
    char chars[40]{};
    std::size_t length = 0;
};

/// What stands before the ids and names of a group of rows.
struct Prefix {
    constexpr Prefix then(std::string_view idWord, std::string_view nameWord) const
    {
        auto longer = *this;
        longer.id.append(idWord);
        longer.id.append(".");
        longer.name.append(nameWord);
        longer.name.append(" ");
        return longer;
    }

    int lane = kGlobal;
    Text id{}, name{};
};

constexpr Prefix lanePrefix(int lane)
{
    return Prefix{lane}.then(core::laneWords[lane], core::laneNames[lane]);
}

/// The post-trigger EQ leaves four of its controls to the older three-band parameters.
constexpr bool isCarriedByThreeBandEq(int band, std::string_view id)
{
    return (band <= 3 && id.ends_with(".gain")) || (band == 2 && id.ends_with(".freq"));
}

/// The patterns written out. It owns the texts that the catalogue's rows point to.
class Expansion {
public:
    constexpr Expansion()
    {
        for (int lane = 0; lane < core::laneCount; ++lane)
            addLaneBlock(lanePrefix(lane));
        addAll({}, rows::masterRows);
        addAll(lanePrefix(core::Lane::Hat), rows::hatRows);
        addAll(lanePrefix(core::Lane::Toms), rows::tomRows);
        add({}, rows::hatControllerRow);
        for (int channel = 1; channel <= kPluginMixChannelCount; ++channel)
            add({}, rows::pluginMixRow, channel);
        addAll({}, rows::engineRows);
    }

    constexpr std::array<ParamSpec, kParamSpecCount> specs() const
    {
        std::array<ParamSpec, kParamSpecCount> all;
        for (int row = 0; row < kParamSpecCount; ++row) {
            auto& spec = all[row] = entries[row].spec;
            spec.id = entries[row].id.view();
            spec.name = entries[row].name.view();
            if (spec.kind == ParamKind::Choice)
                spec.maxValue = static_cast<float>(findChoiceItems(spec.id).size() - 1);
        }
        return all;
    }

    constexpr int rowCount() const { return count; }

private:
    struct Entry {
        ParamSpec spec;
        Text id, name;
    };

    constexpr void add(const Prefix& prefix, const ParamSpec& pattern, int number = 0)
    {
        auto& entry = entries[count++] = {pattern, prefix.id, prefix.name};
        entry.spec.lane = prefix.lane;
        entry.id.append(pattern.id, number);
        entry.name.append(pattern.name, number);
    }

    constexpr void addAll(const Prefix& prefix, std::span<const ParamSpec> patterns, int number = 0)
    {
        for (const auto& pattern : patterns)
            add(prefix, pattern, number);
    }

    constexpr void addLaneBlock(const Prefix& lane)
    {
        addAll(lane, rows::channelRows);
        for (int stack = 1; stack <= kStackParamCount; ++stack)
            addAll(lane, rows::stackRows, stack);
        for (int layer = 1; layer <= core::layerCount; ++layer)
            addAll(lane, rows::layerRows, layer);
        addAll(lane, rows::triggerRows);

        const auto pre = lane.then("eq.pre", "Pre EQ"), post = lane.then("eq.post", "Post EQ");
        for (int band = 1; band <= kEqBandCount; ++band)
            addAll(pre, rows::eqBandRows(band), band);
        for (int band = 1; band <= kEqBandCount; ++band)
            for (const auto& pattern : rows::eqBandRows(band))
                if (!isCarriedByThreeBandEq(band, pattern.id))
                    add(post, pattern, band);

        addAll(lane, rows::synthRows);
    }

    Entry entries[kParamSpecCount]{};
    int count = 0;
};

constexpr Expansion expansion;
static_assert(expansion.rowCount() == kParamSpecCount);

std::string_view idOfRow(int row) { return kParamSpecs[row].id; }

} // namespace

constexpr std::array<ParamSpec, kParamSpecCount> kParamSpecs = expansion.specs();
static_assert(kParamSpecs[kLaneBlockRowCount].id == "snare.blend");

std::span<const int> rowsById() noexcept
{
    static const auto sorted = [] {
        std::array<int, kParamSpecCount> rowNumbers;
        std::iota(rowNumbers.begin(), rowNumbers.end(), 0);
        std::ranges::sort(rowNumbers, {}, idOfRow);
        return rowNumbers;
    }();
    return sorted;
}

int indexOfParam(std::string_view id) noexcept
{
    const auto sorted = rowsById();
    const auto found = std::ranges::lower_bound(sorted, id, {}, idOfRow);
    return found != sorted.end() && idOfRow(*found) == id ? *found : kNoRow;
}

const ParamSpec* findParamSpec(std::string_view id) noexcept
{
    const int row = indexOfParam(id);
    return row == kNoRow ? nullptr : &kParamSpecs[row];
}

float defaultValueOf(std::string_view id) noexcept
{
    const auto* spec = findParamSpec(id);
    return spec ? spec->defaultValue : 0.0f;
}

std::string laneParamId(int lane, std::string_view suffix)
{
    return core::isLane(lane) ? std::string(core::laneWords[lane]).append(".").append(suffix) : std::string(suffix);
}

int indexOfLaneParam(int lane, std::string_view suffix) { return indexOfParam(laneParamId(lane, suffix)); }

ChoiceItems choiceItemsFor(std::string_view id) noexcept { return findChoiceItems(id); }

} // namespace bt6::params
