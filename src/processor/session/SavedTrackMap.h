#pragma once

#include "map/format/CurvePacker.h"
#include "processor/ProcessorContext.h"

namespace bt6 {

enum class SavePurpose {
    Host,
    AraDocument, ///< the document keeps the analysis curves itself
};

/// The track map's share of a saved state. What can be worked out again from a whole track is saved only by a plain
/// plug-in, which would have to hear the track again for it. Under the state lock, unless static.
class SavedTrackMap {
public:
    enum class Verdict {
        Usable,
        Absent,  ///< there is none, or a later version wrote it: the rest of the state stands without it
        Damaged, ///< so the whole state is not to be trusted
    };

    explicit SavedTrackMap(ProcessorContext& shared) : context(shared) {}

    static Verdict check(const state::SessionState& saved);

    /// Empties the members that `save` fills.
    static void strip(state::SessionState& session);

    void save(state::SessionState& session, SavePurpose purpose);

    /// True when the maps were replaced. The plan is not rebuilt.
    bool restore(const state::SessionState& saved, Verdict verdict);

private:
    state::CurveSet packCurveSet();
    void restoreCurveSet(const state::CurveSet& curves);

    ProcessorContext& context;
    map::MapSession& map = context.map;
    map::CurvePacker packer;
};

} // namespace bt6
