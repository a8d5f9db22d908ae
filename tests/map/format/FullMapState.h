#pragma once

#include "map/format/MapBlock.h"

namespace bt6::map {

/// Both maps with hits and edits, coverage and a fingerprint: every part of a saved map in use.
MapState fullState();

} // namespace bt6::map
