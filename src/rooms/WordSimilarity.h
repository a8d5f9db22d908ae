#pragma once

#include "rooms/NameParsing.h"

namespace bt6::rooms {

/// Twice the longest common subsequence of the two word lists over the sum of their lengths; 0 when either is empty.
double orderedWordSimilarity(const Words& a, const Words& b);

} // namespace bt6::rooms
