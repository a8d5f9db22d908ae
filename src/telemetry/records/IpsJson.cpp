/*
 * Turns a parsed report into what is sent: the exception node, the image list and a shortened copy
 * of the report text. The exception and the image list work from the frames and images that
 * parseIpsReport extracted, while the shortened text goes back to the raw JSON body, because the
 * extracted frames cover just the crashed thread. Frames name their image by index, and imageAt
 * answers null for an index outside the list, so a frame without a known image is still sent, but
 * with less detail.
 */
#include "telemetry/records/IpsJson.h"

#include "telemetry/Scrub.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace bt6::telem {
namespace {

constexpr std::size_t mostImages = 128;

// Body members copied whole; a member not named here is dropped. "threads" is absent because
// reducedIpsText writes its own filtered array under that key. "usedImages" has to stay complete
// and in order, since the imageIndex of the kept frames counts into it.
constexpr std::array<std::string_view, 18> keptBodyKeys = {
    "procName", "procPath", "parentProc", "osVersion", "captureTime", "procLaunch", "cpuType", "translated",
    "exception", "termination", "faultingThread", "usedImages", "bundleInfo", "legacyInfo", "asi", "ktriageinfo",
    "instructionByteStream", "lastExceptionBacktrace"};

std::string hexAddress(std::uint64_t value)
{
    // The longest result is "0x", 16 digits and the terminator, 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// Returns a reference into the image, so the image must outlive the result.
const std::string& imageText(const IpsImage& image)
{
    return image.path.empty() ? image.name : image.path;
}

JsonNode frameNode(const IpsReport& report, const IpsFrame& frame)
{
    const auto* image = report.imageAt(frame.imageIndex);
    auto node = JsonNode::makeObject();
    // A base of 0x100000000 and an offset of 0x1a4 give "0x1000001a4". Without an image the bare
    // offset stands in.
    node.set("instruction_addr", JsonNode::makeString(hexAddress((image ? image->base : 0) + frame.imageOffset)));
    if (image != nullptr) {
        node.set("package", JsonNode::makeString(scrubUserPaths(imageText(*image))));
        node.set("in_app", JsonNode::makeBool(isOwnImage(*image)));
    }
    if (!frame.symbol.empty())
        node.set("function", JsonNode::makeString(frame.symbol));
    return node;
}

bool hasOwnFrame(const IpsReport& report, const JsonNode& thread)
{
    if (!thread.isObject())
        return false;
    for (const auto& frame : thread.member("frames").items()) {
        const auto& index = frame.member("imageIndex");
        if (index.kind() != JsonNode::Kind::Number || index.text().empty())
            continue;
        if (const auto* image = report.imageAt(index.asInt64(-1)); image != nullptr && isOwnImage(*image))
            return true;
    }
    return false;
}

} // namespace

JsonNode buildIpsException(const IpsReport& report)
{
    auto frames = JsonNode::makeArray();
    // The report lists the innermost frame first and the event wants it last, hence the reverse
    // walk.
    for (auto frame = report.frames.rbegin(); frame != report.frames.rend(); ++frame)
        frames.append(frameNode(report, *frame));

    // Signal "SIGSEGV" and subtype "X" give "SIGSEGV / X"; if one is empty, the other stands
    // without a separator.
    auto value = report.exceptionSignal;
    if (!report.exceptionSubtype.empty())
        value += (value.empty() ? "" : " / ") + report.exceptionSubtype;

    auto mechanism = JsonNode::makeObject();
    mechanism.set("type", JsonNode::makeString("ips"));
    mechanism.set("handled", JsonNode::makeBool(false));
    auto stacktrace = JsonNode::makeObject();
    stacktrace.set("frames", std::move(frames));

    auto exception = JsonNode::makeObject();
    exception.set("type", JsonNode::makeString(report.exceptionType.empty() ? "crash" : report.exceptionType));
    exception.set("value", JsonNode::makeString(value));
    exception.set("mechanism", std::move(mechanism));
    exception.set("stacktrace", std::move(stacktrace));

    auto values = JsonNode::makeArray();
    values.append(std::move(exception));
    auto result = JsonNode::makeObject();
    result.set("values", std::move(values));
    return result;
}

JsonNode buildIpsDebugMeta(const IpsReport& report)
{
    // One flag per image, at the image's own index, so an image shared by many frames is listed
    // once and the report's order is kept.
    std::vector<bool> described(report.images.size(), false);
    // The null check also guards the cast: an index of -1 would otherwise become a huge position
    // in the vector.
    for (const auto& frame : report.frames)
        if (report.imageAt(frame.imageIndex) != nullptr)
            described[static_cast<std::size_t>(frame.imageIndex)] = true;
    for (std::size_t i = 0; i < report.images.size(); ++i)
        described[i] = described[i] || isOwnImage(report.images[i]);

    auto images = JsonNode::makeArray();
    // The limit counts images already appended, so skipped ones don't use it up.
    for (std::size_t i = 0; i < report.images.size() && images.items().size() < mostImages; ++i) {
        const auto& image = report.images[i];
        if (!described[i] || image.uuid.empty())
            continue;
        auto node = JsonNode::makeObject();
        node.set("type", JsonNode::makeString("macho"));
        node.set("debug_id", JsonNode::makeString(image.uuid));
        node.set("code_file", JsonNode::makeString(scrubUserPaths(imageText(image))));
        node.set("image_addr", JsonNode::makeString(hexAddress(image.base)));
        node.set("image_size", JsonNode::makeNumber(std::to_string(image.size)));
        if (!image.arch.empty())
            node.set("arch", JsonNode::makeString(image.arch));
        images.append(std::move(node));
    }
    auto result = JsonNode::makeObject();
    result.set("images", std::move(images));
    return result;
}

std::string reducedIpsText(const IpsReport& report)
{
    auto reduced = JsonNode::makeObject();
    for (const auto& [key, value] : report.body.members())
        if (std::find(keptBodyKeys.begin(), keptBodyKeys.end(), key) != keptBodyKeys.end())
            reduced.set(key, value.clone());

    auto threads = JsonNode::makeArray();
    const auto& allThreads = report.body.member("threads").items();
    // Keeps the faulting thread and threads that run through one of the product's images.
    for (std::size_t i = 0; i < allThreads.size(); ++i) {
        if (static_cast<std::int64_t>(i) != report.faultingThread && !hasOwnFrame(report, allThreads[i]))
            continue;
        auto kept = allThreads[i].clone();
        // Dropping threads shifts the rest, so each kept one carries its old position: if 0 and 7
        // are kept, the second still says 7 and can be compared with "faultingThread".
        kept.set("index", JsonNode::makeNumber(std::to_string(i)));
        threads.append(std::move(kept));
    }
    reduced.set("threads", std::move(threads));
    // Scrubbing runs over the finished text, so it covers paths in the header and in whichever
    // members were kept.
    return scrubUserPaths(report.header.toJson() + "\n" + reduced.toJson() + "\n");
}

} // namespace bt6::telem
