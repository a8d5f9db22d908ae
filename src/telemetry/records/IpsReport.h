#pragma once

#include "telemetry/json/JsonNode.h"
#include "telemetry/records/CrashRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The operating system's ".ips" crash reports, and the questions the sweep and the crash event ask of any crash
/// report: whose it is, whether it may be taken for a session, and what crashed. Pure; any thread.
namespace bt6::telem {

struct IpsImage {
    std::string name, path, uuid, arch, bundleId;
    std::uint64_t base = 0, size = 0;
};

struct IpsFrame {
    std::int32_t imageIndex = -1;
    std::uint64_t imageOffset = 0;
    std::string symbol;
};

struct IpsThreadInfo {
    std::uint64_t id = 0;
    std::string name, queue;
};

/// A header document followed by a body document. Valid only when both were read.
struct IpsReport {
    bool valid = false;
    std::string procName, procPath, exceptionType, exceptionSignal, exceptionSubtype;
    std::int64_t pid = 0;
    std::int64_t launchMs = 0;
    std::int32_t faultingThread = -1;
    std::vector<IpsFrame> frames; ///< the crashed thread's, innermost first
    std::vector<IpsImage> images;
    JsonNode header, body;

    const IpsImage* imageAt(std::int64_t index) const noexcept
    {
        return index >= 0 && index < static_cast<std::int64_t>(images.size()) ? &images[static_cast<std::size_t>(index)]
                                                                              : nullptr;
    }
};

IpsReport parseIpsReport(std::string_view text);

/// "Brontal 6" or "brontal6" stands in the text, case and all.
bool mentionsProduct(std::string_view text);
bool isOwnImage(const IpsImage& image);

int countOwnFrames(const IpsReport& report);
int countOwnLastExceptionFrames(const IpsReport& report);

IpsThreadInfo crashedThreadInfo(const IpsReport& report);

/// "brontal-thread", "brontal-audio", "main-thread", "dispatch-queue", "unnamed", "unknown" or "other".
std::string classifyThreadName(const IpsThreadInfo& info, const std::vector<std::int64_t>& audioThreadIds,
                               const std::vector<std::int64_t>& ownThreadIds);

/// The module of the first frame outside the system's images, unless that is the crashed program after system
/// frames; empty when nothing is to blame.
std::string findBlamedModule(const IpsReport& report);

/// By the file's extension: a Windows error report, an ".ips" report, or another text report.
RecordIdentity readRecordIdentity(std::string_view fileName, std::string_view text, std::int64_t fileTimeMs);

/// Takes a candidate record file for one dead session. It refers to the sweep's list and identity, so it must not
/// outlive the sweep's call.
class RecordFilter {
public:
    RecordFilter(const std::string& sentRecords, const RecordIdentity& session) : sent(sentRecords), identity(session) {}

    /// Not sent before, of this session, and naming the product.
    bool acceptRecordFile(const juce::File& file, const juce::String& text) const;

private:
    const std::string& sent;
    const RecordIdentity& identity;
};

} // namespace bt6::telem
