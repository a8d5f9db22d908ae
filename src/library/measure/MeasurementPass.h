#pragma once

#include "format/head/Phdm.h"
#include "library/measure/SampleAudio.h"

// The measurements that travel inside a set: one row for each articulation. Not the audio thread.
namespace bt6::lib {

using MeasurementRow = fmt::PhdmRow;

/// The kind of a row whose articulation has no sample that is long and loud enough.
inline constexpr std::uint8_t unmeasurableRowKind = 2;

using PrefixReader = std::function<Pa6(const fmt::SmplEntry&)>;

/// Measures up to two direct samples from each articulation's middle dynamics band.
fmt::Result<std::vector<MeasurementRow>> measureSamples(const fmt::Qub6Model& model, DrumType type,
                                                        const PrefixReader& readPrefix);

/// Replaces earlier measurements, and makes the new ones the model's last extra chunk.
fmt::Result<fmt::Unit> attachMeasurements(fmt::Qub6Model& model, std::span<const MeasurementRow> rows);
void detachMeasurements(fmt::Qub6Model& model);

/// Measures a set on disk and replaces its file in one step. A signed set loses its signature.
fmt::Result<fmt::Unit> rewriteWithMeasurements(const std::string& path, DrumType type);

} // namespace bt6::lib
