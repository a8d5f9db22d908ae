#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace bt6::ui::qubedit::logic {
class QubEditModel;
}

namespace bt6::ui::qubedit {

/// The context menu of a sample chip: it acts on the selection when the clicked sample is part of one, else on the
/// sample alone. Message thread.
namespace chipmenu {

enum Item : int {
    deleteSamples = 1,
    mute = 2,
    solo = 3,
    editSample = 4,
    sortLock = 5,
    firstGroup = 100,
    firstRoomChannel = 400,
    firstArticulation = 65536,
};

/// The samples that a menu opened on `uid` acts on; empty when `uid` is not a sample of the set.
std::vector<std::uint64_t> targetsOf(const logic::QubEditModel& model, std::uint64_t uid);

/// The menu for the first of `targets`. `roomOrder` and `articulationOrder` are the strips' orders.
juce::PopupMenu build(const logic::QubEditModel& model, const std::vector<std::uint64_t>& targets,
                      const std::vector<std::int32_t>& roomOrder, const std::vector<std::int32_t>& articulationOrder);

} // namespace chipmenu

} // namespace bt6::ui::qubedit
