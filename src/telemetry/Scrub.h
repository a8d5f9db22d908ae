#pragma once

#include "core/text/UserPaths.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

/// What telemetry does to texts and bytes before it stores or sends them: account names out of paths, tag values
/// short and on one line, and the UTF-16LE strings of crash records as UTF-8. Pure; any thread.
namespace bt6::telem {

using core::scrubUserPaths;

/// `scrubUserPaths` of texts that may hold a home-folder path; other texts come back as they are.
juce::String scrubText(const juce::String& text);

/// Overwrites the account names of home-folder paths, 8-bit and UTF-16LE, with '_'. Returns how many.
int maskUserPathsInBytes(std::string& buffer);

/// Overwrites every occurrence of each text of 8 bytes or more, 8-bit and UTF-16LE, with '_'. Returns how many.
int maskTextsInBytes(std::string& buffer, const std::vector<std::string>& texts);

/// The bundle ("Drum.component", "Synth.vst3") or file name of a path.
std::string moduleNameFromPath(std::string_view path);

/// One line of at most 200 bytes, without paths or account names.
std::string cleanTagValue(std::string_view value);

/// The UTF-16LE text of `length` bytes at `offset`; empty when that range does not lie in the buffer.
std::string utf16leToUtf8(std::string_view buffer, std::size_t offset, std::size_t length);

/// The first `cap` bytes of the text's UTF-8 form, cut wherever that falls.
juce::MemoryBlock cappedUtf8Bytes(const juce::String& text, std::size_t cap);

/// Appends a code point as UTF-8; unpaired surrogates get their three-byte form.
void appendUtf8(std::string& out, std::uint32_t codePoint);

} // namespace bt6::telem
