#pragma once

#include "core/log/Trace.h"

#include <functional>

/// The diagnostic log. Recent lines are always kept in memory; they reach a file only once the user has made a folder
/// named "brontal" on the desktop. Not the audio thread: it locks and allocates.
namespace bt6::log {

/// A borrowed UTF-8 argument: a literal, a standard string or view, or a `juce::String`.
class Text {
public:
    Text() = default;
    Text(const std::convertible_to<std::string_view> auto& text) noexcept : view(text) {}

    template <typename String>
    requires requires(const String& text) { text.toRawUTF8(); }
    Text(const String& text) noexcept : view(text.toRawUTF8()) {}

    std::string_view view;
};

void write(Text text);

/// Writes a machine-readable line: `log::trace(0x0501, {lane, levelDb}, fileName)`.
void trace(std::uint16_t code, const diag::TraceArgs& args = {}, Text note = {});

/// Whether lines reach the file.
bool isEnabled();

/// The notable older lines, a marker and the newest lines, within 160 KiB.
std::string recentText();

/// Grows with every line that is not routine.
std::uint64_t notableLineCount();

/// The observer gets every finished line under the log's lock and must not write to the log.
/// Once this returns, the previous one is not being called. An empty function removes it.
/// A test seam: tests watch what is logged through it.
void setLineObserver(std::function<void(std::string_view line)> observer);

/// Deletes the logs that earlier versions left in the data folder, once for each process.
void removeLegacyLogs();

} // namespace bt6::log
