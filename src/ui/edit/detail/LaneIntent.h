#pragma once

#include "ui/edit/model/LaneHit.h"
#include "ui/edit/model/ViewMode.h"

#include <optional>
#include <vector>

namespace bt6::ui::edit::logic {

/// What a key means to a lane.
enum class Key { Left, Right, Up, Down, PrevHit, NextHit, Remove, Cancel };

struct KeyAction {
    Key key = Key::Right;
    bool coarse = false; ///< Ten steps at once.
    bool fine = false;   ///< One sample.
};

/// What the user asked for with a gesture or a key.
struct LaneIntent {
    enum class Kind {
        None,
        Select, ///< `hit`; with `alsoSeek`, `position`.
        ClearSelection,
        MoveHit, ///< `hit`, `deltaSamples`, `velocity`.
        AddHit,  ///< `position`.
        Nudge,   ///< `hit`, `deltaSamples` or `velocityDelta`, `gestureId`.
        Remove,
        Step,        ///< `step`.
        Seek,        ///< `position`.
        ToggleHit,   ///< `hit`.
        SelectRange, ///< `hits`.
        AddAtPlayhead,
    };

    Kind kind = Kind::None;
    HitKey hit;
    std::int64_t deltaSamples = 0;
    float velocityDelta = 0.0f;
    std::optional<float> velocity;
    std::int64_t position = 0;
    int step = 0;
    std::uint32_t gestureId = 0;
    bool alsoSeek = false;
    std::vector<HitKey> hits;
};

} // namespace bt6::ui::edit::logic
