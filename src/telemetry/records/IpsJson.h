#pragma once

#include "telemetry/records/IpsReport.h"

/// What an ".ips" report sends: the exception and image lists of the crash event, and a reduced, scrubbed copy of
/// the report. Only for valid reports. Pure; any thread.
namespace bt6::telem {

/// {"values": [one exception with the crashed thread's frames, outermost first]}.
JsonNode buildIpsException(const IpsReport& report);

/// {"images": [...]}: the images the crashed thread's frames use and the product's own, 128 at most.
JsonNode buildIpsDebugMeta(const IpsReport& report);

/// The header line and the body with only the known members and the threads that matter; ends with a line feed.
std::string reducedIpsText(const IpsReport& report);

} // namespace bt6::telem
