#pragma once

#include "map/session/MapStore.h"

// Changes that go through a whole store. `MapSession` makes them together with those of its other parts.

namespace bt6::map {

/// Carries both maps, their coverage and the candidates to another rate, and drops what cannot follow.
void changeRate(MapStore& store, int rate);

/// Puts a saved state in place of the maps, converted if the session is prepared for another rate.
void installMapState(MapStore& store, MapState state);

/// Takes a fingerprint saved from the rate the session ran at before, unless the store has one of its own already, or
/// this one is laid out otherwise than playback lays them out or lies out of reach. Returns whether it was taken.
bool installEarlierFingerprint(MapStore& store, SignalFingerprint fingerprint, int rate);

/// Both lanes must exist.
void swapTrackLanes(MapStore& store, int a, int b);

/// Leave the map without hits, edits or anything derived from them, and not analysed.
void clearTrackSide(MapStore& store);
void clearKitSide(MapStore& store);

/// Returns the number of records that were taken.
int installFeatureRecords(MapStore& store, std::vector<FeatureTrackRecord> records, bool kitOnly);

} // namespace bt6::map
