/*
 * Reads ".ips" text into an IpsReport and answers from it whose crash it was and which module or
 * thread was involved. parseIpsReport fills the struct once; the later questions read it without
 * changing it and reach images through imageAt, with isOwnImage as the shared test for the
 * product's code. RecordFilter ties this together for a candidate file: it checks the sent list,
 * then the match with the session, then whether the product is involved.
 */
#include "telemetry/records/IpsReport.h"

#include "platform/PathText.h"
#include "telemetry/FileStamp.h"
#include "telemetry/Scrub.h"
#include "telemetry/sweep/SentRecords.h"

#include <algorithm>
#include <array>

namespace bt6::telem {
namespace {

constexpr std::string_view productBundleId = "com.corvanelabs.brontal6";
constexpr std::array<std::string_view, 4> ownThreadPrefixes = {"bt6-", "bt6 ", "BT6 ", "Brontal"};
constexpr std::array<std::string_view, 4> systemImagePrefixes = {"/usr/lib/", "/usr/libexec/", "/System/",
                                                                 "/Library/Apple/"};

bool endsWithFolded(std::string_view text, std::string_view suffix)
{
    // The size test comes first, as the subtraction would wrap for a text shorter than the suffix.
    return text.size() >= suffix.size() && fs::asciiLower(text.substr(text.size() - suffix.size())) == fs::asciiLower(suffix);
}

// Keeps the low 32 bits, so an index written as the unsigned 4294967295 becomes -1, which imageAt
// rejects.
std::int32_t low32(std::int64_t value) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

IpsImage readImage(const JsonNode& node)
{
    // The values follow the declaration order of IpsImage. Five of them are strings, so a swap
    // would compile and go unnoticed.
    return {node.member("name").asString(), node.member("path").asString(), node.member("uuid").asString(),
            node.member("arch").asString(), node.member("CFBundleIdentifier").asString(),
            node.member("base").asUInt64(), node.member("size").asUInt64()};
}

// Falls back to the first thread when the faulting one is unknown. The result refers into
// report.body, so the body must already be in place and the report must outlive it.
const JsonNode& crashedThread(const IpsReport& report)
{
    return report.body.member("threads").item(report.faultingThread < 0 ? 0 : static_cast<std::size_t>(report.faultingThread));
}

bool isSystemImage(std::string_view text)
{
    // "dyld" is compared whole, for an image that has a bare name and no path.
    return text == "dyld" || std::any_of(systemImagePrefixes.begin(), systemImagePrefixes.end(),
                                         [&](auto prefix) { return text.starts_with(prefix); });
}

bool contains(const std::vector<std::int64_t>& ids, std::uint64_t id)
{
    // The report's ids are unsigned and the lists' are signed; the cast lets both be compared as
    // the same bits.
    return std::find(ids.begin(), ids.end(), static_cast<std::int64_t>(id)) != ids.end();
}

} // namespace

IpsReport parseIpsReport(std::string_view text)
{
    JsonScanner scanner(text);
    auto header = scanner.scanValue();
    if (scanner.failed || !header.isObject())
        return {};
    // The body starts where the scanner stopped after the header.
    auto position = scanner.position;
    auto body = parseJsonValue(text, position);
    if (!body || !body->isObject())
        return {};

    IpsReport report;
    report.procName = body->member("procName").asString();
    report.procPath = body->member("procPath").asString();
    const auto& exception = body->member("exception");
    report.exceptionType = exception.member("type").asString();
    report.exceptionSignal = exception.member("signal").asString();
    report.exceptionSubtype = exception.member("subtype").asString();
    report.pid = body->member("pid").asInt64(0);
    report.launchMs = parseReportTime(body->member("procLaunch").asString());
    report.faultingThread = low32(body->member("faultingThread").asInt64(-1));
    for (const auto& image : body->member("usedImages").items())
        report.images.push_back(readImage(image));
    report.header = std::move(header);
    // Everything read through the local body has to come before this move. The frames come after
    // it, because crashedThread looks in report.body.
    report.body = std::move(*body);
    for (const auto& frame : crashedThread(report).member("frames").items())
        report.frames.push_back({low32(frame.member("imageIndex").asInt64(-1)), frame.member("imageOffset").asUInt64(),
                                 frame.member("symbol").asString()});
    // Set last, so each early return above hands back a report that is not valid.
    report.valid = true;
    return report;
}

bool mentionsProduct(std::string_view text)
{
    return text.find("Brontal 6") != std::string_view::npos || text.find("brontal6") != std::string_view::npos;
}

bool isOwnImage(const IpsImage& image)
{
    // The bundle id is compared as a prefix, so longer ids that begin with it count too.
    return mentionsProduct(image.path) || mentionsProduct(image.name) || image.bundleId.starts_with(productBundleId);
}

int countOwnFrames(const IpsReport& report)
{
    return static_cast<int>(std::count_if(report.frames.begin(), report.frames.end(), [&](const IpsFrame& frame) {
        const auto* image = report.imageAt(frame.imageIndex);
        return image != nullptr && isOwnImage(*image);
    }));
}

int countOwnLastExceptionFrames(const IpsReport& report)
{
    if (!report.body.isObject())
        return 0;
    int count = 0;
    // Read from the raw body, since report.frames holds just the crashed thread's frames.
    for (const auto& frame : report.body.member("lastExceptionBacktrace").items()) {
        const auto& index = frame.member("imageIndex");
        if (index.kind() != JsonNode::Kind::Number || index.text().empty())
            continue;
        const auto* image = report.imageAt(index.asInt64(-1));
        // Adds 1 or 0; the null test must stay in front of isOwnImage.
        count += image != nullptr && isOwnImage(*image);
    }
    return count;
}

IpsThreadInfo crashedThreadInfo(const IpsReport& report)
{
    const auto& thread = crashedThread(report);
    return {thread.member("id").asUInt64(), thread.member("name").asString(), thread.member("queue").asString()};
}

// The first matching rule wins, so the order matters: an id in both lists gives "brontal-thread",
// and a thread with one of the product's name prefixes keeps that label even on the main queue.
std::string classifyThreadName(const IpsThreadInfo& info, const std::vector<std::int64_t>& audioThreadIds,
                               const std::vector<std::int64_t>& ownThreadIds)
{
    if (std::any_of(ownThreadPrefixes.begin(), ownThreadPrefixes.end(),
                    [&](auto prefix) { return info.name.starts_with(prefix); }))
        return "brontal-thread";
    // An id of 0 means unknown and is not looked up.
    if (info.id != 0 && contains(ownThreadIds, info.id))
        return "brontal-thread";
    if (info.id != 0 && contains(audioThreadIds, info.id))
        return "brontal-audio";
    if (info.queue == "com.apple.main-thread")
        return "main-thread";
    if (info.id != 0 && info.name.empty())
        return info.queue.empty() ? "unnamed" : "dispatch-queue";
    // Reached with a queue too: no id, no name and a queue other than the main one still give
    // "unknown".
    if (info.id == 0 && info.name.empty())
        return "unknown";
    return "other";
}

// Walks outward from the innermost frame and decides at the first image outside the system's.
// Frames in /usr/lib/, then a plug-in, blame the plug-in; frames in /usr/lib/, then the host
// program, blame nothing; the host program with no system frame before it is blamed itself.
std::string findBlamedModule(const IpsReport& report)
{
    bool sawSystemFrame = false;
    for (const auto& frame : report.frames) {
        const auto* image = report.imageAt(frame.imageIndex);
        if (image == nullptr)
            continue;
        const auto& imageText = image->path.empty() ? image->name : image->path;
        if (isSystemImage(imageText)) {
            sawSystemFrame = true;
            continue;
        }
        // Compared by path when there is one, else by name. The test for an empty name stops a
        // nameless image from equalling an empty procName.
        const bool isHostProgram = image->path.empty() ? !image->name.empty() && image->name == report.procName
                                                       : image->path == report.procPath;
        if (sawSystemFrame && isHostProgram)
            return {};
        return cleanTagValue(moduleNameFromPath(imageText));
    }
    return {};
}

RecordIdentity readRecordIdentity(std::string_view fileName, std::string_view text, std::int64_t fileTimeMs)
{
    RecordIdentity identity;
    if (endsWithFolded(fileName, ".wer")) {
        std::tie(identity.pid, identity.launchMs) = readAppSessionGuid(text);
    } else if (endsWithFolded(fileName, ".ips")) {
        if (const auto report = parseIpsReport(text); report.valid) {
            identity.pid = report.pid;
            identity.launchMs = report.launchMs;
        }
    } else {
        // Other text reports yield just a process id here; the launch time stays 0, unknown.
        identity.pid = readProcessLinePid(text);
    }
    identity.timeMs = fileTimeMs;
    return identity;
}

bool RecordFilter::acceptRecordFile(const juce::File& file, const juce::String& text) const
{
    const auto fileName = file.getFileName().toStdString();
    // A Windows error report is stamped, and its sent key written, with the time of the folder that holds it.
    const auto stamped = endsWithFolded(fileName, ".wer") ? file.getParentDirectory() : file;
    // One time serves both the sent key and the match, so it must be the stamp the key was written
    // with; another stamp would make a sent record look new.
    const std::int64_t fileTimeMs = lastWriteMs(stamped);
    if (sentListContains(sent, recordKey(fileName, fileTimeMs)))
        return false;
    const auto bytes = text.toStdString();
    if (matchRecordToSession(readRecordIdentity(fileName, bytes, fileTimeMs), identity) == NoMatch)
        return false;
    // A readable ".ips" is judged by its image list alone, so the product's name elsewhere in the
    // text doesn't count. One that can't be parsed falls through to the text search.
    if (endsWithFolded(fileName, ".ips"))
        if (const auto report = parseIpsReport(bytes); report.valid)
            return std::any_of(report.images.begin(), report.images.end(), isOwnImage);
    return mentionsProduct(bytes);
}

} // namespace bt6::telem
