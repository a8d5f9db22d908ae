#pragma once

#include "core/bytes/Bytes.h"
#include "params/lane/LaneSnapshot.h"

#include <optional>

/// How a favourite remembers the lane that played it: the lane's parameters and its articulation block, as bytes that
/// the favourites file keeps. Any thread.
namespace bt6::ui::editor {

/// Names longer than 255 bytes are cut.
fmt::Bytes encodeLaneSettings(const params::LaneSnapshot&);

/// Nothing for bytes that are not exactly one encoding.
std::optional<params::LaneSnapshot> decodeLaneSettings(fmt::ByteSpan);

/// The articulation that remembered settings select: their "art.sel", 1..16, or 1 without one.
int rememberedArticulation(const params::LaneSnapshot&);

} // namespace bt6::ui::editor
