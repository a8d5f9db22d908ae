#pragma once

#include "sources/legacy/LegacyQub.h"

namespace bt6::fmt {

/// For the layouts that store only levels: samples within the set's threshold of each other become one dynamics
/// group. Sets the samples' groups and takes, the group levels, and the threshold that was really used.
void deriveDynamicsGroups(LegacyQub& qub);

/// Numbers the takes of each group and articulation and builds the set's `selection` from them.
void buildSelection(LegacyQub& qub);

} // namespace bt6::fmt
