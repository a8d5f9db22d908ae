#pragma once

#include "format/model/Qub6Model.h"

#include <map>
#include <optional>
#include <string>

// The small rules by which the editor writes its changes into a copy of the file model: a value that did not change
// keeps the form it had in the file (absent stays absent), its own extension keys stay in key order, and the
// groups, articulations and layers are checked and compacted before a file is written. Message thread.
namespace bt6::ui::qubedit::logic {

/// Extension keys of a sample entry that the editor owns.
inline constexpr std::uint64_t sortLockKey = 1003;
/// Extension key of a dynamics group that holds its level.
inline constexpr std::uint64_t groupLevelKey = 5;

void setIfChanged(std::optional<std::uint64_t>& field, std::uint64_t value, std::uint64_t fallback);
/// A NaN on either side counts as a change.
void setIfChanged(std::optional<double>& field, double value, double fallback);
void setIfChanged(std::optional<bool>& field, bool value);

std::optional<std::string> presentText(std::string text);

/// Removes every key-5 entry; returns how many.
std::size_t eraseGroupLevelKey(fmt::MetaEntries& extensions);
void sortExtensions(fmt::MetaEntries& extensions);

/// A locked sample carries key 1003 holding true; an unlocked one carries no key 1003.
void setSortLockKey(fmt::SmplEntry& entry, bool locked);

struct GroupCompaction {
    fmt::Qub6Model model;
    std::map<std::uint64_t, std::uint64_t> groupMap; ///< old group index to new
    std::uint64_t removedGroups = 0;
    std::uint64_t removedArticulations = 0;
    std::uint64_t removedLayers = 0;
};

/// Fails with "duplicate or missing group definition" when an id is zero or repeated or a sample names one that is
/// not defined; otherwise drops the definitions that no sample uses and numbers the groups 1, 2, 3 ...
fmt::Result<GroupCompaction> checkGroupDefinitions(const fmt::Qub6Model& model);

} // namespace bt6::ui::qubedit::logic
