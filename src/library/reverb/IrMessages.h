/*
 * Holds the text returned when the factory catalogue is empty.
 */
#pragma once

namespace bt6::reverb {

inline constexpr const char* noFactoryIrsMessage =
    "IR select: no factory IR directory (installed IR Files / Media/IR Files not found)";

} // namespace bt6::reverb
