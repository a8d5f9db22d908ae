/*
 * Assigns each row a velocity band in three passes: find the loudest level of each articulation,
 * place the rows by their level relative to it, then let room samples follow their direct
 * partners. Placements keep the order of the rows, and the last pass relies on that to overwrite
 * by index.
 */
#include "import/DynamicsPlacement.h"

#include "sources/build/SetDraft.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bt6::lib::libimport {
namespace {

bool hasOwnLevel(const DynamicsRow& row)
{
    return !row.isRoom && row.analysis.isValid() && row.analysis.hasLevel;
}

int bandFor(double relativeDb, std::span<const int> boundaries)
{
    // With boundaries 40 and 80, a hit 6 dB down lands near 63.7 and goes in band 1. A value equal
    // to a boundary belongs to the band above.
    const double velocity = fmt::dynamicsScale * std::pow(10.0, relativeDb / 20.0);
    return static_cast<int>(std::ranges::count_if(boundaries, [&](int boundary) { return boundary <= velocity; }));
}

} // namespace

std::vector<Placement> placeDynamics(std::span<const DynamicsRow> rows, std::span<const int> boundaries)
{
    std::map<int, double> hardestDb;
    for (const DynamicsRow& row : rows) {
        if (hasOwnLevel(row)) {
            // Locked rows count here too, although they are not moved themselves.
            double& hardest = hardestDb.emplace(row.articulation, row.analysis.level).first->second;
            hardest = std::max(hardest, row.analysis.level);
        }
    }

    std::vector<Placement> placements;
    std::map<std::uint64_t, int> bandOfRoomSample;
    for (const DynamicsRow& row : rows) {
        const int band = hasOwnLevel(row) && !row.sortLock
                             ? bandFor(row.analysis.level - hardestDb[row.articulation], boundaries)
                             : row.bandPosition;
        placements.push_back({band, band != row.bandPosition});
        if (!row.isRoom)
            for (const std::uint64_t partner : row.roomPartners)
                bandOfRoomSample.emplace(partner, band);
    }

    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const auto paired = bandOfRoomSample.find(rows[i].uid);
            rows[i].isRoom && !rows[i].sortLock && paired != bandOfRoomSample.end())
            placements[i] = {paired->second, paired->second != rows[i].bandPosition};
    return placements;
}

} // namespace bt6::lib::libimport
