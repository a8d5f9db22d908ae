#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Readers of minidumps and of the multipart bodies in which crash handlers upload them. They never read outside
/// their input and never fail: damaged input gives `ok` false. Pure; any thread.
namespace bt6::telem {

/// The largest minidump that a report carries: 20 MiB.
inline constexpr std::int64_t largestMinidump = 20971520;

struct MinidumpSummary {
    bool ok = false;
    std::uint32_t timeStamp = 0; ///< seconds since 1970
    bool hasException = false;
    std::uint32_t exceptionCode = 0;
    std::vector<std::string> modules; ///< UTF-8 paths in file order
    std::uint32_t processId = 0;
    std::uint32_t processCreateTime = 0; ///< seconds since 1970
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct MultipartDump {
    bool ok = false;
    std::string minidump;
    FormFields fields; ///< the text fields in body order, duplicates kept
};

MinidumpSummary readMinidumpSummary(std::string_view bytes);
MultipartDump extractMinidump(std::string_view body);

/// "plugin.module", "plugin.id", "plugin.name" and "plugin.version", cleaned as tag values.
std::array<std::string, 4> readBlameTexts(const FormFields& fields);

/// The values of the fields that may hold user names, paths or notes, which are masked in the minidump.
std::vector<std::string> maskTextsOf(const FormFields& fields);

/// Some module path names the product.
bool listsProductModule(const MinidumpSummary& summary);

} // namespace bt6::telem
