/*
 * Reads whitespace-separated text that says where each tensor's floats lie among the weights. An
 * entry is a name or id, a byte offset, an element count, a rank and that many dimensions; both
 * readings take it apart with Tokens, readPlacement and readShape. parseTensorManifest keeps names
 * and text order and accepts gaps between tensors, while buildTensorTable wants numeric ids and
 * tensors that cover the weights without a gap. A broken rule ends the reading with the model
 * error for that fault.
 */
#include "models/weights/TensorManifest.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>

namespace bt6::kitsense {

namespace {

constexpr std::int64_t mostDimensions = 8;
constexpr std::int64_t largestId = std::numeric_limits<std::uint32_t>::max();

// Holds a view and no copy, so the text must outlive this object and the words it hands out.
class Tokens {
public:
    explicit Tokens(std::string_view text) noexcept : rest(text) {}

    /// Empty at the end of the text.
    std::string_view word() noexcept
    {
        skipSpace();
        const auto found = rest.substr(0, rest.find_first_of(space));
        rest.remove_prefix(found.size());
        return found;
    }

    template <class Integer = std::int64_t>
    std::optional<Integer> number() noexcept
    {
        skipSpace();
        // from_chars takes a minus sign but no plus, so the plus is dropped first.
        if (rest.starts_with('+'))
            rest.remove_prefix(1);
        Integer value{};
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc{})
            return std::nullopt;
        // Reading stops at the first character that is not a digit: "12ab" gives 12 and leaves
        // "ab" as the next word.
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return value;
    }

private:
    static constexpr std::string_view space = " \t\n\v\f\r";

    // When nothing but space is left, the search returns npos, which min turns into the whole
    // remaining length.
    void skipSpace() noexcept { rest.remove_prefix(std::min(rest.find_first_not_of(space), rest.size())); }

    std::string_view rest;
};

/// Each of the two readings has its own numbers for the same faults.
struct EntryErrors {
    // The two tables below fill these by position, so the order here and there must match.
    ModelError unreadable, offset, count, rank, dimensionUnreadable, dimension, shape;
};

constexpr EntryErrors namedErrors{ModelError::EntryUnreadable,          ModelError::EntryOffsetInvalid,
                                  ModelError::EntryCountInvalid,        ModelError::EntryRankInvalid,
                                  ModelError::EntryDimensionUnreadable, ModelError::EntryDimensionInvalid,
                                  ModelError::EntryShapeMismatch};
constexpr EntryErrors tableErrors{ModelError::TableEntryUnreadable,     ModelError::TableOffsetInvalid,
                                  ModelError::TableCountInvalid,        ModelError::TableRankInvalid,
                                  ModelError::TableDimensionUnreadable, ModelError::TableDimensionInvalid,
                                  ModelError::TableShapeMismatch};

/// The shape comes back with its length only.
TensorView readPlacement(Tokens& tokens, const EntryErrors& errors)
{
    const auto offset = tokens.number();
    const auto count = tokens.number();
    const auto rank = tokens.number();
    // All three numbers are read before any is judged, so a missing one is reported as unreadable
    // and not as a bad value.
    require(offset && count && rank, errors.unreadable);
    require(*offset >= 0 && *offset % sizeof(float) == 0, errors.offset);
    require(*count > 0, errors.count);
    // Checked before the shape is allocated, which keeps it to eight dimensions at most.
    require(*rank >= 1 && *rank <= mostDimensions, errors.rank);
    // The offset turns from bytes into floats here: 4096 becomes 1024.
    return {*offset / sizeof(float), static_cast<std::size_t>(*count), std::vector<int>(*rank)};
}

void readShape(Tokens& tokens, const EntryErrors& errors, TensorView& view)
{
    std::size_t product = 1;
    for (int& dimension : view.shape) {
        const auto value = tokens.number<int>();
        require(value.has_value(), errors.dimensionUnreadable);
        require(*value > 0, errors.dimension);
        dimension = *value;
        // Dividing avoids a product that could overflow. For a count of 12, dimensions 3 and 4
        // pass, but after 5 a 3 fails, since 12 / 5 is 2.
        require(static_cast<std::size_t>(dimension) <= view.count / product, errors.shape);
        product *= static_cast<std::size_t>(dimension);
    }
    require(product == view.count, errors.shape);
}

bool fits(const TensorView& view, std::size_t floatCount) noexcept
{
    // The first test keeps the subtraction from wrapping, and the subtraction avoids a sum that
    // could.
    return view.offset <= floatCount && view.count <= floatCount - view.offset;
}

/// Start and end of each tensor, in the order in which they lie.
using Ranges = std::multimap<std::size_t, std::size_t>;

} // namespace

std::uint32_t TensorRecord::id() const
{
    constexpr std::size_t mostDigits = 10;
    // Ten digits fit in 64 bits, so the number below can be taken without a check. Signs, which
    // number() would accept, are refused here.
    require(!name.empty() && name.size() <= mostDigits && name.find_first_not_of("0123456789") == std::string::npos,
            ModelError::NameNotDecimal);
    const auto value = *Tokens(name).number();
    require(value <= largestId, ModelError::NameTooLarge);
    return static_cast<std::uint32_t>(value);
}

std::vector<TensorRecord> parseTensorManifest(std::string_view text, std::size_t floatCount)
{
    std::vector<TensorRecord> records;
    std::set<std::string_view> names;
    Ranges ranges;

    Tokens tokens(text);
    for (auto name = tokens.word(); !name.empty(); name = tokens.word()) {
        TensorView view = readPlacement(tokens, namedErrors);
        readShape(tokens, namedErrors, view);
        require(names.insert(name).second, ModelError::DuplicateName);
        // A float count of zero turns the bounds test off.
        require(floatCount == 0 || fits(view, floatCount), ModelError::EntryOutsideWeights);
        ranges.emplace(view.offset, view.offset + view.count);
        records.push_back({std::string(name), std::move(view)});
    }

    // The ranges come sorted by start, so comparing each with the previous end finds any overlap.
    // After 0 to 4, a start of 6 passes and a start of 3 throws.
    for (std::size_t reached = 0; const auto& [start, end] : ranges) {
        require(start >= reached, ModelError::EntriesOverlap);
        reached = end;
    }
    return records;
}

TensorTable buildTensorTable(std::string_view text, std::size_t floatCount)
{
    TensorTable table;
    Ranges ranges;

    Tokens tokens(text);
    // Ends at the first thing that does not read as a number, the end of the text included; the
    // entries read so far must still cover all the weights.
    while (const auto id = tokens.number()) {
        require(*id >= 0 && *id <= largestId, ModelError::IdOutOfRange);
        TensorView view = readPlacement(tokens, tableErrors);
        require(fits(view, floatCount), ModelError::TableOutsideWeights);
        readShape(tokens, tableErrors, view);
        ranges.emplace(view.offset, view.offset + view.count);
        require(table.emplace(static_cast<std::uint32_t>(*id), std::move(view)).second, ModelError::DuplicateId);
    }
    // Without this, an empty table would pass the checks below when the float count is zero.
    require(!table.empty(), ModelError::EmptyManifest);

    std::size_t reached = 0;
    for (const auto& [start, end] : ranges) {
        // Equality refuses gaps as well as overlaps: after 0 to 60 the next tensor must start at
        // 60.
        require(start == reached, ModelError::TensorsDoNotTile);
        reached = end;
    }
    // The loop cannot notice floats left over after the last tensor.
    require(reached == floatCount, ModelError::TensorsEndEarly);
    return table;
}

} // namespace bt6::kitsense
