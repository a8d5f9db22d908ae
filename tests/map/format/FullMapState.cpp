/*
 * Builds a map state whose parts hold distinct values, so that one lost or misplaced in saving
 * shows when states are compared. The hits come from snareMap() and have to be set before the
 * edits, because appendEdit() anchors an edit against the hits already there.
 */
#include "map/format/FullMapState.h"

#include "map/hits/Maps.h"

namespace bt6::map {

using enum HitEditKind;

MapState fullState()
{
    MapState state;
    HitMap& track = state.trackMap;
    track = snareMap(
        {{1000, 0.5f, 0.6f, -3, 0.25f, 4, 0xABCD, 0, 0, 0, Hit::Flagged, 0.7f, 0.1f, 1200}, {.position = 9000}}, 48000);
    track.seed = -77;
    track.passOption = 5;
    track.timelineLength = 100000;
    track.laneEnabled[core::Lane::Crash] = false;
    track.profile() = {0.3f, 0.4f, 55.0f, 0.2f};
    track.appendEdit({.kind = Choice,
                      .lane = 1,
                      .position = 1000,
                      .fingerprint = 0x1122334455667788,
                      .value = 3,
                      .flags = HitEdit::FingerprintPending | HitEdit::WindowMatch,
                      .articulation = 2});
    // The payload puts sourceId in the upper half of this edit's eight fingerprint bytes, so the
    // fingerprint has to fit in 32 bits.
    track.appendEdit({.kind = Remove,
                      .lane = 1,
                      .position = 9000,
                      .fingerprint = 0x99,
                      .flags = HitEdit::Detached,
                      .sourceId = 12,
                      .sourceTime = 3.25});

    HitMap& kit = state.kitMap;
    kit = snareMap({{.position = 500, .onsetIndex = 0}}, 48000);
    kit.seed = track.seed;
    kit.timelineLength = track.timelineLength;
    kit.appendEdit({.kind = Add,
                    .lane = 2,
                    .position = 70,
                    .fingerprint = 0x3F000000,
                    .value = 480,
                    .amount = 1.0f,
                    .articulation = 1,
                    .openness = 0.5f});

    // These spans adjoin and end at the timeline length of 100000; the kit's span below is
    // open-ended.
    state.trackCoverage[1] = {{0, 50000, CoverageState::Analysed, 5}, {50000, 100000}};
    state.kitCoverage[5] = {{0, unknownLength, CoverageState::Stale}};
    state.fingerprint = {1024, 2048, {1, 2, 3}};
    return state;
}

} // namespace bt6::map
