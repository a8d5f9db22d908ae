#pragma once

#include "core/Clock.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bt6::log {

/// A finished log line: the local time, two spaces, the text and a line feed.
std::string stampLine(std::int64_t wallMillis, std::string_view text);

/// The opt-in file "brontal/brontal.log" on the desktop. One thread at a time; failures drop the text silently.
class DiagLog {
public:
    DiagLog(std::function<std::string()> findDesktop, const core::Clock& clock);

    /// Looks for the opt-in folder at most every five seconds. Once true, it stays true.
    bool isEnabled();

    /// Writes with CRLF line ends, after moving a file of more than 10 MiB to "brontal.log.old".
    void append(std::string_view text);

private:
    void probeFolder();
    void writeToFile(std::string_view text) const;
    void rotateIfLarge() const;

    std::function<std::string()> desktopFolder;
    const core::Clock& time;
    std::optional<double> lastProbeMs;
    std::string logFile; ///< empty until enabled
};

} // namespace bt6::log
