#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace bt6::test {

/// A minidump with a module list, and optionally an exception and the process's id and start.
struct MinidumpSpec {
    std::uint32_t timeStampSeconds = 1'797'466'000;
    std::vector<std::string> modules = {"C:\\Program Files\\Host\\host.exe"};
    bool withException = true;
    std::uint32_t processId = 0;
    std::uint32_t processCreateSeconds = 0;
    std::string extra; ///< bytes after the streams, such as a path that masking should find
};

std::string makeMinidump(const MinidumpSpec& spec);

/// A multipart body as a crash handler uploads it.
std::string multipartBody(const std::vector<std::pair<std::string, std::string>>& fields,
                          const std::vector<std::pair<std::string, std::string>>& files);

/// A crash database's "metadata" listing (path, state, uploaded) for each report, in the reports folder.
std::string crashDatabaseMetadata(const std::vector<std::tuple<std::string, std::int32_t, bool>>& reports);

/// A file with the bytes and the given last-write time.
juce::File writeFile(const juce::File& file, std::string_view bytes, std::int64_t lastWriteMs);

} // namespace bt6::test
