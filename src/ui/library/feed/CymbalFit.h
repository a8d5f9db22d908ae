#pragma once

#include "library/index/IndexRecord.h"
#include "ui/widgets/sets/QubEntry.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// Ride and crash share one drum class in the index; names and folders tell them, effect cymbals and hi-hats apart.
namespace bt6::ui::library {

enum class CymbalKind : std::uint8_t { Unknown, Ride, Crash, Effect, HiHat };

/// By the words of a name: the first ride, crash or effect word decides; else a hat word gives a hi-hat, and a
/// cymbal bell (not a cow bell) a ride.
CymbalKind cymbalKindOfName(std::string_view name);

/// By the display name, else the file's stem, else the innermost folders up to one that names a drum.
CymbalKind cymbalKindOfRecord(std::string_view name, const lib::IndexRecord& record);

/// 0 (best) to 4 for an entry on a lane; every kind fits the lanes other than ride and crash.
int cymbalRank(int lane, CymbalKind kind, bool unclassified);

/// The first of the best-fitting rows that may load; none when no row may.
std::optional<QubEntry> chooseEntryForLane(const std::vector<QubEntry>& rows, int lane, const lib::IndexSnapshot& index,
                                           const std::set<std::string>& excludedPaths);

/// Whether a row on the ride or crash lane is some other kind of cymbal. False unless `test` is set.
bool isPoorCymbalFit(const QubEntry& row, int lane, const lib::IndexSnapshot& index, bool test);

} // namespace bt6::ui::library
