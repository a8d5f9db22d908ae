#pragma once

#include "ui/edit/panels/VelocityMap.h"
#include "ui/edit/view/ViewContext.h"

namespace bt6::ui::edit {

/// The sample set that the rail's panels edit, and the part of it.
struct EditTarget {
    ViewMode mode = ViewMode::Kit;
    int lane = 0;
    int slot = -1;
    int layer = 0;
    int articulation = 1;
    const void* instrument = nullptr;

    static EditTarget of(const ViewContext&);
    bool operator==(const EditTarget&) const = default;
};

/// Flashes each played hit on the velocity map. The engine records what it plays only while this watches.
class HitPulse {
public:
    HitPulse(const ViewContext& viewContext, VelocityMap& velocityMap) : context(viewContext), map(velocityMap) {}

    void poll(double seconds);

    /// Stops watching until the next poll.
    void clear();

private:
    void flashIfNewer(const AuditionState&, double seconds);

    const ViewContext& context;
    VelocityMap& map;
    std::optional<EditTarget> watched;
};

} // namespace bt6::ui::edit
