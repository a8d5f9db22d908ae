/*
 * Reads crash dumps in two steps that can be used apart: extractMinidump cuts a multipart upload
 * body into the dump and its form fields, and readMinidumpSummary walks a dump's stream directory
 * for modules, exception, process and time. Numbers in the dump are read through u32At, which
 * answers nothing when the bytes run out, so a truncated file ends in a summary that is not ok.
 * The form fields then supply the blame texts and the texts to mask.
 */
#include "telemetry/records/Minidump.h"

#include "telemetry/Scrub.h"

#include <algorithm>
#include <optional>

namespace bt6::telem {
namespace {

// Counts and lengths come from the file itself; these limits bound the loops and allocations that
// a damaged one could cause.
constexpr std::uint32_t mostStreams = 4096;
constexpr std::uint32_t mostModules = 8192;
constexpr std::uint32_t longestModuleName = 65536;
constexpr std::size_t directoryEntryBytes = 12;
constexpr std::size_t moduleRecordBytes = 108;
constexpr std::size_t moduleNameField = 20;
// Measured up to the line feed, so a carriage return counts too.
constexpr std::size_t shortestBoundaryLine = 8, longestBoundaryLine = 200;
constexpr int mostParts = 512;
constexpr std::size_t longestField = 4096;

enum StreamType : std::uint32_t { ModuleList = 4, Exception = 6, MiscInfo = 15 };
// Six 32-bit values: size, flags, process id and three times.
constexpr std::uint32_t miscInfoMinBytes = 24;
constexpr std::uint32_t hasProcessId = 1u << 0, hasProcessTimes = 1u << 1;

std::optional<std::uint32_t> u32At(std::string_view bytes, std::uint64_t at) noexcept
{
    // Testing the position first keeps the subtraction from wrapping. With 10 bytes, position 6
    // can be read and 7 can't.
    if (at > bytes.size() || bytes.size() - at < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    // Little-endian, built from the highest byte down: 01 02 00 00 gives 0x0201, 513.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
    return value;
}

// On false the summary may already hold some names; the caller discards it.
bool readModules(std::string_view bytes, std::uint32_t position, MinidumpSummary& summary)
{
    const auto count = u32At(bytes, position);
    if (!count || *count > mostModules)
        return false;
    for (std::uint32_t k = 0; k < *count; ++k) {
        // Records follow the 4-byte count. For a list at 1000, record 2 starts at 1000 + 4 + 216 =
        // 1220 and its name position is read at 1240. The 64-bit sum can't wrap as a 32-bit one
        // could.
        const std::uint64_t record = std::uint64_t{position} + 4 + moduleRecordBytes * k;
        const auto namePosition = u32At(bytes, record + moduleNameField);
        if (!namePosition)
            return false;
        const auto nameBytes = u32At(bytes, *namePosition);
        if (!nameBytes || *nameBytes > longestModuleName)
            return false;
        // The name is stored as a length in bytes, not characters, followed by the UTF-16 text.
        summary.modules.push_back(utf16leToUtf8(bytes, std::size_t{*namePosition} + 4, *nameBytes));
    }
    return true;
}

// Fields that describe the product or plug-in and so are not masked. The value of a field missing
// from this list goes to the mask texts, so adding a name here leaves its value readable in the
// dump.
const std::array<std::string_view, 15> describingFields = {
    "ProductName", "prod", "ver", "version", "BuildID", "Config", "format", "vendor", "report.creator_agent",
    "plat", "platform", "plugin.module", "plugin.id", "plugin.name", "plugin.version"};

} // namespace

MinidumpSummary readMinidumpSummary(std::string_view bytes)
{
    MinidumpSummary summary;
    if (bytes.size() < 4 || bytes.substr(0, 4) != "MDMP")
        return summary;
    const auto streamCount = u32At(bytes, 8);
    const auto directory = u32At(bytes, 12);
    const auto timeStamp = u32At(bytes, 20);
    if (!streamCount || *streamCount > mostStreams || !directory || !timeStamp)
        return summary;
    summary.timeStamp = *timeStamp;

    for (std::uint32_t index = 0; index < *streamCount; ++index) {
        const std::uint64_t entry = std::uint64_t{*directory} + directoryEntryBytes * index;
        const auto type = u32At(bytes, entry), size = u32At(bytes, entry + 4), position = u32At(bytes, entry + 8);
        // A directory that runs past the end voids the whole summary, including streams already
        // read.
        if (!type || !size || !position)
            return MinidumpSummary{};
        if (*type == ModuleList) {
            if (!readModules(bytes, *position, summary))
                return MinidumpSummary{};
        } else if (*type == Exception) {
            // The code sits 8 bytes into the stream. If it can't be read, the dump merely counts
            // as having no exception.
            if (const auto code = u32At(bytes, std::uint64_t{*position} + 8)) {
                summary.hasException = true;
                summary.exceptionCode = *code;
            }
        } else if (*type == MiscInfo && *size >= miscInfoMinBytes) {
            if (const auto flags = u32At(bytes, std::uint64_t{*position} + 4)) {
                // The flag bits say which values were filled in; without its bit a value is
                // ignored and the summary keeps its default.
                if (*flags & hasProcessId)
                    if (const auto pid = u32At(bytes, std::uint64_t{*position} + 8))
                        summary.processId = *pid;
                if (*flags & hasProcessTimes)
                    if (const auto created = u32At(bytes, std::uint64_t{*position} + 12))
                        summary.processCreateTime = *created;
            }
        }
    }
    summary.ok = true;
    return summary;
}

MultipartDump extractMinidump(std::string_view body)
{
    MultipartDump result;
    const auto firstLineEnd = body.find('\n');
    // The boundary is taken from the body's first line, so a body that doesn't open with a
    // plausible one is refused.
    if (body.empty() || firstLineEnd == std::string_view::npos || firstLineEnd < shortestBoundaryLine
        || firstLineEnd > longestBoundaryLine || body.substr(0, 2) != "--")
        return result;
    // Keeps the leading dashes, so it can be searched for as it stands: "--AbC\r\n" gives "--AbC".
    auto boundary = body.substr(0, firstLineEnd);
    if (!boundary.empty() && boundary.back() == '\r')
        boundary.remove_suffix(1);

    std::size_t at = firstLineEnd + 1;
    for (int partIndex = 0; partIndex < mostParts && at <= body.size(); ++partIndex) {
        const auto next = body.find(boundary, at);
        const auto partEnd = next == std::string_view::npos ? body.size() : next;
        auto part = body.substr(at, partEnd - at);
        // The line break before a boundary belongs to the boundary. Just one is removed, because
        // further ones may be the dump's own bytes.
        if (part.ends_with("\r\n"))
            part.remove_suffix(2);
        else if (part.ends_with("\n"))
            part.remove_suffix(1);

        std::size_t separator = part.find("\r\n\r\n"), separatorBytes = 4;
        if (separator == std::string_view::npos) {
            separator = part.find("\n\n");
            separatorBytes = 2;
        }
        if (separator != std::string_view::npos) {
            const auto headers = part.substr(0, separator);
            const auto nameAt = headers.find("name=\"");
            if (nameAt != std::string_view::npos) {
                const auto nameStart = nameAt + 6;
                const auto nameEnd = headers.find('"', nameStart);
                const auto name =
                    nameEnd == std::string_view::npos ? std::string_view{} : headers.substr(nameStart, nameEnd - nameStart);
                const bool hasFileName = headers.find("filename=\"") != std::string_view::npos;
                auto content = part.substr(separator + separatorBytes);
                // A dump is recognised by its first four bytes, whatever its headers say. The
                // first one is taken, but a part named "upload_file_minidump" replaces it.
                if (content.size() > 3 && content.substr(0, 4) == "MDMP") {
                    if (result.minidump.empty() || name == "upload_file_minidump")
                        result.minidump.assign(content);
                } else if (!hasFileName && content.size() <= longestField) {
                    while (!content.empty() && (content.back() == '\r' || content.back() == '\n'))
                        content.remove_suffix(1);
                    result.fields.emplace_back(std::string(name), std::string(content));
                }
            }
        }
        if (next == std::string_view::npos)
            break;
        at = next + boundary.size();
        // Two dashes after the boundary close the body.
        if (body.substr(at, 2) == "--")
            break;
        // Skips the rest of the boundary line, so the next part begins with its headers.
        if (at < body.size() && body[at] == '\r')
            ++at;
        if (at < body.size() && body[at] == '\n')
            ++at;
    }
    // Depends on the dump alone; fields may be filled even when this is false.
    result.ok = !result.minidump.empty();
    return result;
}

std::array<std::string, 4> readBlameTexts(const FormFields& fields)
{
    constexpr std::array<std::string_view, 4> names = {"plugin.module", "plugin.id", "plugin.name", "plugin.version"};
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first field of a name wins, and a missing one is treated as empty text. The order of
        // names is the order of FoundRecord::blame.
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == names[i]; });
        texts[i] = cleanTagValue(field == fields.end() ? std::string_view{} : std::string_view(field->second));
    }
    return texts;
}

std::vector<std::string> maskTextsOf(const FormFields& fields)
{
    std::vector<std::string> texts;
    for (const auto& [name, value] : fields)
        if (std::find(describingFields.begin(), describingFields.end(), name) == describingFields.end())
            texts.push_back(value);
    return texts;
}

// Tells whether the product was loaded, not whether it crashed. The search is case-sensitive, with
// the same two spellings as mentionsProduct.
bool listsProductModule(const MinidumpSummary& summary)
{
    return std::any_of(summary.modules.begin(), summary.modules.end(), [](const std::string& path) {
        return path.find("Brontal 6") != std::string::npos || path.find("brontal6") != std::string::npos;
    });
}

} // namespace bt6::telem
