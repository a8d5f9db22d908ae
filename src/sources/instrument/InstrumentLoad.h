#pragma once

#include "sources/instrument/Instrument.h"
#include "sources/names/PedalArticulations.h"

#include <optional>

namespace bt6::sources {

/// What the loaders of both file formats share: an instrument in the making, its notes, and the last steps.
class InstrumentLoad {
protected:
    using LoadCode = Instrument::LoadCode;

    struct Refusal {
        LoadCode code;
        std::string message;
    };

    /// Empty when a step went well.
    using Step = std::optional<Refusal>;

    InstrumentLoad(const std::string& path, int sampleRate, std::size_t sampleCount, std::vector<std::string> warnings);

    static Refusal mixedRatesAt(std::size_t sampleIndex);

    /// Decodes the heads and measures them. `explain` words why they stopped short.
    Step buildHeads(int nativeRate, std::uint64_t shortestHead, std::span<const std::uint64_t> headLengths,
                    const std::function<std::string()>& explain);

    Instrument::LoadResult conclude(Step outcome);

    std::unique_ptr<Instrument> instrument;
    std::vector<std::string> notes;
};

} // namespace bt6::sources
